// The host hands over its login text as Windows-1252 bytes: "NAME=value" lines that plant IT
// writes by hand. Any bytes must read as UTF-8 text whose values are single lines, and every
// byte must survive the way back to the code page (the five bytes it leaves undefined as "?").

#include "host/ConnectionText.h"

#include "StrictUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzzsupport::validUtf8;

void check(bool condition) {
  if (!condition) std::abort();
}

bool undefinedInCodePage(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pcr1::host::ConnectionText;
  const std::string_view ansi(reinterpret_cast<const char*>(data), size);

  const ConnectionText text = ConnectionText::fromAnsi(ansi);
  for (const char* name : {"SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY", "server name", ""}) {
    const std::string value = text.value(name);
    check(value.find_first_of("\r\n") == std::string::npos);
    check(validUtf8(value));
  }

  const std::string utf8 = pcr1::host::ansiToUtf8(ansi);
  check(validUtf8(utf8));
  std::string back;
  check(pcr1::host::utf8ToAnsi(utf8, back));
  std::string expected(ansi);
  for (char& c : expected)
    if (undefinedInCodePage(static_cast<unsigned char>(c))) c = '?';
  check(back == expected);

  // The same bytes taken as UTF-8: converted only when they are UTF-8.
  std::string ignored;
  check(pcr1::host::utf8ToAnsi(ansi, ignored) == validUtf8(ansi));
  return 0;
}
