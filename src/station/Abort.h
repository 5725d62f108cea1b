#pragma once

#include <stdexcept>

namespace pcr1::station {

// A silent cancellation: the operator has already been told why (by a notice), so the event
// ends without an error box.
class Abort : public std::runtime_error {
public:
  Abort() : std::runtime_error("Operation aborted") {}
};

} // namespace pcr1::station
