#pragma once

#include <string>

namespace pcr1::station {

// The plant's blanks: every character up to the space, control characters included.
inline std::string semBrancos(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// The staging key of the genders allowed for the entered age band.
inline constexpr int kChaveGeneros = 10;

} // namespace pcr1::station
