/*
 * Turns Values into the argument forms the built-ins read, treating empty text like a null. Values
 * that cannot take the form raise the engine's errors as DatabaseError.
 */
#include "database/engine/Arguments.h"

#include "database/DatabaseError.h"
#include "database/engine/OracleFunctions.h"

#include <string>

namespace pcr1::database::engine {

void raise(std::string_view oraText) { throw DatabaseError(std::string(oraText)); }

// Only an empty string counts; a text of spaces is a value.
bool isNullLike(const Value& v) {
  const std::string* text = v.textIf();
  return v.isNull() || (text != nullptr && text->empty());
}

std::optional<DateTime> asDate(const Value& v) {
  if (v.type() == Value::Type::DateTime) return v.asDateTime();
  // Only the ISO storage form is read; parseBr is not tried, unlike in asDateTime.
  if (const std::string* text = v.textIf()) return DateTime::parseIso(*text);
  return std::nullopt;
}

std::optional<DateTime> dateArgument(const Value& v) {
  if (isNullLike(v)) return std::nullopt;
  if (auto d = asDate(v)) return d;
  raise("ORA-01861: literal does not match format string");
}

std::optional<double> numberArgument(const Value& v) {
  if (isNullLike(v)) return std::nullopt;
  // Text must parse as a number, so "12,5" raises ORA-01722.
  if (v.isNumber()) return v.asFloat();
  double d = 0;
  if (const std::string* text = v.textIf(); text != nullptr && parseNumber(*text, d)) return d;
  raise("ORA-01722: invalid number");
}

std::string textArgument(const Value& v) {
  if (v.isNumber()) return plainNumberText(v);
  return v.asText();
}

} // namespace pcr1::database::engine
