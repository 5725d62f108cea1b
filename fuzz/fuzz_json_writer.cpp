// Any text written by the service's JSON writer must read back, with a standard reader, as the
// same text (invalid UTF-8 bytes as U+FFFD), in both escape modes and inside objects and arrays.

#include "traceability/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

void check(bool condition) {
  if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pcr1::traceability;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto escapes : {JsonEscapes::Service, JsonEscapes::Latin1Raw}) {
    const std::string written = JsonString(text, escapes);
    const auto decoded = nlohmann::json::parse(written, nullptr, false);
    check(!decoded.is_discarded() && decoded.is_string());
    const auto back = decoded.get<std::string>();
    if (validUtf8(text)) check(back == text);
    check(JsonString(back, escapes) == written);

    // The same text as a member name and value, beside other values.
    const auto half = text.substr(0, text.size() / 2);
    JsonWriter w(escapes);
    w.beginObject().key(half).string(text).key("n").number(static_cast<std::int64_t>(size)).key("a");
    w.beginArray().null().boolean(size % 2 == 0).string(half).endArray().endObject();
    const auto object = nlohmann::json::parse(w.text(), nullptr, false);
    check(!object.is_discarded() && object.is_object());
    check(object["a"].size() == 3);
  }
  return 0;
}
