#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::traceability {

// How strings are escaped. The service's payloads escape every character outside a small safe
// set as \uXXXX; the slaughter schedule writes the characters up to U+00FF as they are.
enum class JsonEscapes {
  Service,
  Latin1Raw,
};

// Appends `text` (UTF-8) to `out` as a quoted JSON string. Bytes that are not valid UTF-8 are
// written as U+FFFD; characters above U+FFFF as surrogate pairs.
void AppendJsonString(std::string& out, std::string_view text, JsonEscapes escapes = JsonEscapes::Service);
std::string JsonString(std::string_view text, JsonEscapes escapes = JsonEscapes::Service);

// Writes compact JSON (no blanks or line breaks between tokens) in the order things are added.
class JsonWriter {
public:
  explicit JsonWriter(JsonEscapes escapes = JsonEscapes::Service) : escapes_(escapes) {}

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view value);
  JsonWriter& number(std::int64_t value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  // Text that already is JSON (an array built elsewhere), inserted as it stands.
  JsonWriter& raw(std::string_view json);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

private:
  void beforeValue();

  JsonEscapes escapes_;
  std::string out_;
  // Per open container: whether it already holds an element.
  std::vector<bool> hasElement_;
  bool afterKey_ = false;
};

} // namespace pcr1::traceability
