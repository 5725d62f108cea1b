/*
 * Validates a login name and returns it in upper case, throwing DatabaseError when it breaks the
 * rule.
 */
#include "database/plant/LoginName.h"

#include "database/DatabaseError.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace pcr1::database::plant {

std::string loginName(std::string_view name) {
  // Length counts bytes, and each byte is tested as unsigned char, so a UTF-8 accented letter
  // fails under the default C locale; "op_1" becomes "OP_1" and "1op" is refused.
  const bool valid =
      !name.empty() && name.size() <= 30 && std::isalpha(static_cast<unsigned char>(name.front())) != 0 &&
      std::all_of(name.begin(), name.end(),
                  [](unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '$' || c == '#'; });
  if (!valid)
    throw DatabaseError(fmt::format("invalid user name '{}': use up to 30 letters, digits, _, $ or #, starting with "
                                    "a letter",
                                    name));
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

} // namespace pcr1::database::plant
