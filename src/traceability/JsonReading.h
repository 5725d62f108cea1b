#pragma once

// Reading the service's replies (nlohmann/json): what the client needs is "is it an object" and
// "this member as text".

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace pcr1::traceability {

// The text parsed as a JSON object; nothing when it is not JSON, not an object, or nested more
// than 64 levels deep.
std::optional<nlohmann::json> ParseJsonObject(std::string_view text);

// A JSON value as text: a string's contents, numbers and literals as written, null as empty,
// objects and arrays as compact JSON.
std::string JsonValueAsText(const nlohmann::json& value);

// The member's value as text; nothing when the object has no such member.
std::optional<std::string> JsonMemberText(const nlohmann::json& object, const char* name);

} // namespace pcr1::traceability
