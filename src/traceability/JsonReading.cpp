#include "traceability/JsonReading.h"

namespace pcr1::traceability {

std::optional<nlohmann::json> ParseJsonObject(std::string_view text) {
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
