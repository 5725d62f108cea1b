#include "traceability/JsonReading.h"

namespace pcr1::traceability {

namespace {

// Replies are flat objects. A reply nested deeper than this is not one the client reads: writing
// a deeply nested member back as text recurses once per level and would exhaust the stack.
constexpr int kMaxDepth = 64;

bool nestingWithinLimit(std::string_view text) {
  int depth = 0;
  bool inString = false, escape = false;
  for (const char c : text) {
    if (inString) {
      if (escape)
        escape = false;
      else if (c == '\\')
        escape = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

} // namespace

std::optional<nlohmann::json> ParseJsonObject(std::string_view text) {
  if (!nestingWithinLimit(text)) return std::nullopt;
  nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

std::string JsonValueAsText(const nlohmann::json& value) {
  switch (value.type()) {
  case nlohmann::json::value_t::string: return value.get<std::string>();
  case nlohmann::json::value_t::null:
  case nlohmann::json::value_t::discarded: return {};
  default: return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

std::optional<std::string> JsonMemberText(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  return JsonValueAsText(*it);
}

} // namespace pcr1::traceability
