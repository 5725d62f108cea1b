/*
 * Maps a declared SQL column type to a FieldType, then reshapes a stored value to fit that type.
 * fieldTypeOfDeclaration upper-cases the declaration and drops its spaces before matching exact
 * names and prefixes. Numeric declarations with a precision are sized into the narrowest integer
 * kind. valueForField applies that result to each value read, and leaves nulls and values that
 * fail to convert as they were.
 */
#include "database/sqlite/SqliteColumnType.h"

#include <cctype>
#include <cmath>
#include <string>

namespace pcr1::database::sqlite {

FieldType fieldTypeOfDeclaration(const char* declared) {
  if (declared == nullptr) return FieldType::Unknown;
  // Spaces are removed, so "number ( 12 , 2 )" becomes "NUMBER(12,2)" and "varchar2(60)" matches
  // the VARCHAR prefix below.
  std::string t;
  for (const char* p = declared; *p != '\0'; ++p)
    if (*p != ' ') t += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  if (t.empty()) return FieldType::Unknown;
  // rfind starting at position 0 is a prefix test: it returns 0 only when t starts with the word.
  if (t == "DATE" || t.rfind("TIMESTAMP", 0) == 0) return FieldType::DateTime;
  if (t.rfind("VARCHAR", 0) == 0 || t.rfind("CHAR", 0) == 0 || t.rfind("NVARCHAR", 0) == 0 || t == "CLOB" ||
      t == "NCLOB" || t == "TEXT" || t == "LONG")
    return FieldType::Text;
  if (t == "INTEGER" || t == "INT" || t == "BIGINT") return FieldType::Int64;
  if (t == "REAL" || t == "FLOAT" || t == "DOUBLE" || t == "BINARY_DOUBLE") return FieldType::Float;
  if (t.rfind("NUMBER", 0) == 0 || t.rfind("NUMERIC", 0) == 0 || t.rfind("DECIMAL", 0) == 0) {
    const auto open = t.find('(');
    if (open == std::string::npos) return FieldType::Float; // unconstrained NUMBER
    int precision = 0, scale = 0;
    std::size_t i = open + 1;
    // A '*' in the precision slot is skipped without adding digits, so precision stays 0.
    if (i < t.size() && t[i] == '*') ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) != 0)
      precision = precision * 10 + (t[i++] - '0');
    if (i < t.size() && t[i] == ',') {
      ++i;
      bool negative = false;
      if (i < t.size() && t[i] == '-') {
        negative = true;
        ++i;
      }
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) != 0) scale = scale * 10 + (t[i++] - '0');
      // A negative scale such as "NUMBER(5,-2)" stays below 1, so the integer kind is chosen by
      // precision alone.
      if (negative) scale = -scale;
    }
    // Any positive scale means fractional digits. "NUMBER(12,2)" gives Float, while "NUMBER(10)"
    // has scale 0 and precision 10 and gives Int64, and "NUMBER(3)" gives Int16.
    if (scale >= 1) return FieldType::Float;
    if (precision <= 2) return FieldType::Int8;
    if (precision <= 4) return FieldType::Int16;
    if (precision <= 8) return FieldType::Int32;
    return FieldType::Int64;
  }
  return FieldType::Unknown;
}

Value valueForField(const Value& stored, FieldType type) {
  if (stored.isNull()) return stored;
  try {
    switch (type) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
      if (stored.type() == Value::Type::Integer) return stored;
      // A stored float with a fraction is kept as a float so the fraction is not lost: 3.5 stays
      // 3.5, while 3.0 becomes the integer 3.
      if (stored.type() == Value::Type::Float && stored.asFloat() != std::trunc(stored.asFloat())) return stored;
      return Value(static_cast<long long>(stored.asInteger()));
    case FieldType::Float: return stored.type() == Value::Type::Float ? stored : Value(stored.asFloat());
    case FieldType::Text: return stored.type() == Value::Type::Text ? stored : Value(stored.asText());
    // Date-times are always rebuilt, even from a value that is already a date-time.
    case FieldType::DateTime: return Value(stored.asDateTime());
    case FieldType::Unknown: return stored;
    }
  } catch (const std::exception&) {
  }
  // Reached when an as* conversion throws; the stored value is returned unchanged.
  return stored;
}

} // namespace pcr1::database::sqlite
