/*
 * Changes letter case in UTF-8 text one byte or byte pair at a time. ASCII bytes and well-formed
 * two-byte sequences are decoded, passed through upperOf or lowerOf and written back, and any
 * other byte is copied unchanged. Both maps move a letter only to a partner that encodes in the
 * same number of bytes, so the output stays valid where the input was.
 */
#include "database/engine/LetterCase.h"

namespace pcr1::database::engine {

namespace {

char32_t upperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  // Latin-1 à..þ sit 0x20 above À..Þ. 0xF7 (÷) has no partner, and ÿ is handled below because its
  // capital lies outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
  case 0xFF: return 0x178;
  case 0x153: return 0x152;
  case 0x161: return 0x160;
  case 0x17E: return 0x17D;
  default: return c;
  }
}

char32_t lowerOf(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  switch (c) {
  case 0x178: return 0xFF;
  case 0x152: return 0x153;
  case 0x160: return 0x161;
  case 0x17D: return 0x17E;
  default: return c;
  }
}

// Every letter that changes is below U+0800: one byte (ASCII) or two in UTF-8, and its partner
// too. Longer sequences are copied as they are.
template <typename Map> std::string changeCase(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(map(lead)));
      continue;
    }
    const bool twoBytes =
        lead >= 0xC2 && lead <= 0xDF && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
    if (!twoBytes) {
      out.push_back(text[i]);
      continue;
    }
    const char32_t c =
        map(static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
    // Re-encodes the mapped code point as two bytes: é (C3 A9, U+E9) maps to U+C9 and is written
    // as C3 89.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    ++i;
  }
  return out;
}

} // namespace

std::string upperCodePage(std::string_view text) { return changeCase(text, upperOf); }
std::string lowerCodePage(std::string_view text) { return changeCase(text, lowerOf); }

} // namespace pcr1::database::engine
