/*
 * Counts, cuts and changes the case of UTF-8 text by character. utf8SequenceLength is the single
 * rule the other functions step by: a valid lead byte with all its continuation bytes present is
 * one character, and any other byte counts as one character of its own. changeCase walks the text
 * that way, folds ASCII letters and two-byte C3 Latin-1 letters, and copies every other sequence
 * unchanged; the three case functions are its three modes. appendUtf8 goes the other way and
 * encodes one code point.
 */
#include "database/engine/Utf8Text.h"

namespace pcr1::database::engine {

// pos must be below text.size(). Lead bytes 0x80..0xC1, 0xF5..0xFF and ASCII keep length 1.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  // A sequence cut short by the end of the text, such as a lone C3 as the last byte, counts as one
  // byte.
  if (pos + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[pos + k]) & 0xC0) != 0x80) return 1;
  return length;
}

namespace {

// Latin-1 letters are U+00C0..U+00DE (upper) and U+00E0..U+00FE (lower), encoded C3 80..9E
// and C3 A0..BE; the multiplication and division signs sit at the same offset and are skipped.
std::string changeCase(std::string_view text, bool upper, bool capitalise) {
  std::string out;
  out.reserve(text.size());
  bool wordStart = true;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8SequenceLength(text, i);
    // In capitalise mode, upper is ignored: a letter that starts a word goes upper and every other
    // letter goes lower.
    const bool toUpper = capitalise ? wordStart : upper;
    const char c0 = text[i];
    // Only a single-byte character other than an ASCII letter or digit starts a new word, so
    // "TERÇA-FEIRA" becomes "Terça-Feira": Ç stays inside the word, and the F after '-' goes
    // upper.
    wordStart = length == 1 && !((c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || (c0 >= '0' && c0 <= '9'));
    if (length == 1) {
      char c = text[i];
      if (toUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!toUpper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      out.push_back(c);
    } else if (length == 2 && static_cast<unsigned char>(text[i]) == 0xC3) {
      auto second = static_cast<unsigned char>(text[i + 1]);
      // Taking 0x20 off the second byte turns a lower letter into its upper one, e.g. C3 A7 (ç)
      // becomes C3 87 (Ç); B7 is skipped because it is no letter.
      if (toUpper && second >= 0xA0 && second <= 0xBE && second != 0xB7)
        second = static_cast<unsigned char>(second - 0x20);
      if (!toUpper && second >= 0x80 && second <= 0x9E && second != 0x97)
        second = static_cast<unsigned char>(second + 0x20);
      out.push_back(text[i]);
      out.push_back(static_cast<char>(second));
    } else {
      // Any other multi-byte sequence, and any stray byte, is copied unchanged.
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

} // namespace

std::size_t utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += utf8SequenceLength(text, i)) ++count;
  return count;
}

std::string_view utf8Prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  // A count past the end gives the whole text, and the cut never splits a sequence.
  for (std::size_t n = 0; n < count && i < text.size(); ++n) i += utf8SequenceLength(text, i);
  return text.substr(0, i);
}

std::string utf8Upper(std::string_view text) { return changeCase(text, true, false); }
std::string utf8Lower(std::string_view text) { return changeCase(text, false, false); }
std::string utf8Capitalised(std::string_view text) { return changeCase(text, false, true); }

void appendUtf8(std::string& out, char32_t cp) {
  // Example: U+00E7 is below 0x800, so it becomes C0|0x03 = C3 and then 80|0x27 = A7.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

} // namespace pcr1::database::engine
