#pragma once

// A strict UTF-8 reader for the fuzz targets' own checks: shortest forms only, no surrogates,
// nothing above U+10FFFF. Independent of the code under test on purpose.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// The code points of the text; false (with `out` partly filled) when it is not valid UTF-8.
inline bool decodeUtf8(std::string_view s, std::vector<std::uint32_t>& out) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += n;
  }
  return true;
}

inline bool validUtf8(std::string_view s) {
  std::vector<std::uint32_t> ignored;
  return decodeUtf8(s, ignored);
}

} // namespace fuzzsupport
