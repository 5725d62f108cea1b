#pragma once

#include <string>
#include <string_view>

namespace pcr1::database::plant {

// A login name as the plant keeps it: up to 30 letters, digits, _, $ or #, starting with a
// letter, in upper case. Throws DatabaseError for anything else, so a name can never carry
// more than a name into the places that show, compare or quote it.
std::string loginName(std::string_view name);

} // namespace pcr1::database::plant
