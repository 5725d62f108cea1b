// Label columns in "<<UNICODE NAME>>" placeholders hold UTF-16 as hexadecimal text, written by
// the plant's own tools or typed in by hand: any text. The conversion must always give valid
// UTF-8, and any text written out as UTF-16 hexadecimal must come back unchanged.

#include "labels/TemplateLabel.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The code points of valid UTF-8; nothing when the text is not valid UTF-8.
bool decodeUtf8(std::string_view s, std::vector<std::uint32_t>& out) {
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

void appendUnit(std::string& hex, std::uint32_t unit, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (const std::uint32_t byte : {unit & 0xFF, unit >> 8}) {
    hex += digits[byte >> 4];
    hex += digits[byte & 0xF];
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint32_t> ignored;
  check(decodeUtf8(pcr1::labels::HexParaUnicode(text), ignored));

  std::vector<std::uint32_t> codePoints;
  if (!decodeUtf8(text, codePoints)) return 0;
  std::string hex;
  for (const std::uint32_t cp : codePoints) {
    if (cp < 0x10000) {
      appendUnit(hex, cp, size % 2 == 0);
    } else {
      appendUnit(hex, 0xD800 + ((cp - 0x10000) >> 10), size % 2 == 0);
      appendUnit(hex, 0xDC00 + ((cp - 0x10000) & 0x3FF), size % 2 == 0);
    }
  }
  check(pcr1::labels::HexParaUnicode(hex) == text);
  return 0;
}
