// Label columns in "<<UNICODE NAME>>" placeholders hold UTF-16 as hexadecimal text, written by
// the plant's own tools or typed in by hand: any text. The conversion must always give valid
// UTF-8, and any text written out as UTF-16 hexadecimal must come back unchanged.

#include "labels/TemplateLabel.h"

#include "StrictUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzsupport::decodeUtf8;

void check(bool condition) {
  if (!condition) std::abort();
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
