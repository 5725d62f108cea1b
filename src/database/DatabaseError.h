#pragma once

#include <stdexcept>
#include <string>

namespace pcr1::database {

// Any failure of the database layer; what() carries the engine's or the layer's text, which
// the station shows as its technical message.
class DatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace pcr1::database
