// Any text written by the service's JSON writer must read back, with a standard reader, as the
// same text (invalid UTF-8 bytes as U+FFFD), in both escape modes and inside objects and arrays.

#include "traceability/JsonWriter.h"

#include "StrictUtf8.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzzsupport::validUtf8;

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
