#pragma once

// How the built-ins read their arguments: the implicit conversions of the plant's engine,
// narrowed to the forms our statements pass.

#include "database/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace pcr1::database::engine {

// A DateTime value, or a text in the storage form. Nothing for a null or empty text; raises
// ORA-01861 for anything else.
std::optional<DateTime> dateArgument(const Value& v);
// A date when the value is one (DateTime, or text in the storage form); nothing otherwise.
std::optional<DateTime> asDate(const Value& v);
// A number, or a text that reads as one. Nothing for a null or empty text; raises ORA-01722
// for anything else.
std::optional<double> numberArgument(const Value& v);
// The text of a value as the engine converts it: numbers in their plain TO_CHAR form, dates
// in the storage form.
std::string textArgument(const Value& v);

// Raises DatabaseError with the engine's text.
[[noreturn]] void raise(std::string_view oraText);

} // namespace pcr1::database::engine
