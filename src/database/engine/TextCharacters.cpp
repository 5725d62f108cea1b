/*
 * Splits UTF-8 text into per-character byte views and decodes the code point of the first
 * character. Both take each character's byte length from utf8SequenceLength.
 */
#include "database/engine/TextCharacters.h"

#include "database/engine/Utf8Text.h"

namespace pcr1::database::engine {

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8SequenceLength(text, i);
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

char32_t firstCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t length = utf8SequenceLength(text, 0);
  const auto lead = static_cast<unsigned char>(text[0]);
  if (length == 1) return lead;
  // The lead byte keeps 5, 4 or 3 payload bits by sequence length, and each continuation byte adds
  // six more. For C3 A9: 0x03 << 6 | 0x29 = 0xE9.
  char32_t point = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[k]) & 0x3F);
  return point;
}

} // namespace pcr1::database::engine
