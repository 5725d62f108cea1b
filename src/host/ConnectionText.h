#pragma once

#include <string>
#include <string_view>

namespace pcr1::host {

// The login text the host hands over: lines "NAME=value" in the host's ANSI code page
// (Windows-1252). Names are compared without regard to case, the first line with a name wins,
// the value is everything after the first "=", and a missing name reads as empty.
class ConnectionText {
public:
  // From the host's bytes (Windows-1252); kept as UTF-8 inside.
  static ConnectionText fromAnsi(std::string_view ansi);
  // From text that is already UTF-8.
  static ConnectionText fromUtf8(std::string_view utf8);

  std::string value(std::string_view name) const;

private:
  std::string text_;
};

// Windows-1252 to UTF-8 (the five codes that code page leaves undefined map to U+FFFD).
std::string ansiToUtf8(std::string_view ansi);
// UTF-8 to Windows-1252; characters outside the code page become "?". Nothing when the input
// is not valid UTF-8.
bool utf8ToAnsi(std::string_view utf8, std::string& out);

} // namespace pcr1::host
