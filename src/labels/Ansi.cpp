/*
 * Converts text between UTF-8 and Windows-1252 both ways through one table for bytes 0x80..0x9F;
 * outside that range the page's bytes equal their code points. UTF-8 is decoded to code points and
 * mapped one by one, and code-page bytes are encoded as one to three UTF-8 bytes.
 */
#include "labels/Ansi.h"

#include <array>
#include <cstdint>

namespace pcr1::labels {

namespace {

// Code points of 0x80..0x9F in Windows-1252 (0 = unassigned).
constexpr std::array<std::uint16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char paraAnsi(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  // U+0080..U+009F match no table entry and so also become '?'.
  return '?';
}

} // namespace

std::string utf8ParaAnsi(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Lead bytes C2..DF, E0..EF and F0..F4 open 2-, 3- and 4-byte sequences; any other byte is
    // taken alone.
    const int extra = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
    if (extra == 0) {
      out += b < 0x80 ? static_cast<char>(b) : paraAnsi(b);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits; e.g. E2 82 AC gives 0x2, then 0x82, then 0x20AC, which
    // paraAnsi turns into byte 0x80.
    std::uint32_t cp = b & (0x3F >> extra);
    bool valid = i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // A truncated or broken sequence emits only its lead byte and resumes at the next byte.
    if (!valid) {
      out += paraAnsi(b);
      ++i;
      continue;
    }
    out += paraAnsi(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string ansiParaUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (const char ch : ansi) {
    const auto b = static_cast<unsigned char>(ch);
    std::uint32_t cp = b;
    // Every code point here is at most 0x20AC, so three UTF-8 bytes always suffice.
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) cp = kHigh[b - 0x80];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

} // namespace pcr1::labels
