#pragma once

#include "database/DateTime.h"

#include <compare>
#include <cstdint>
#include <string>
#include <variant>

namespace pcr1::database {

// One value crossing the database boundary. A null is a value of its own: two nulls are
// equal and a null sorts below every other value.
class Value {
public:
  enum class Type { Null, Integer, Float, Text, DateTime };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : data_(static_cast<std::int64_t>(v)) {}
  Value(long v) : data_(static_cast<std::int64_t>(v)) {}
  Value(long long v) : data_(static_cast<std::int64_t>(v)) {}
  Value(double v) : data_(v) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(const char* v) : data_(std::string(v)) {}
  Value(std::string_view v) : data_(std::string(v)) {}
  Value(DateTime v) : data_(v) {}

  Type type() const { return static_cast<Type>(data_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const { return type() == Type::Integer || type() == Type::Float; }

  // Conversions follow the engine: text that reads as a number converts, a null gives the
  // empty value of the type. asText of a whole float has no decimals; dates give the
  // storage form. Unconvertible values raise DatabaseError.
  std::int64_t asInteger() const;
  double asFloat() const;
  std::string asText() const;
  DateTime asDateTime() const;

  // For the caller's type tests: exact stored alternatives.
  const std::string* textIf() const { return std::get_if<std::string>(&data_); }

  friend bool operator==(const Value& a, const Value& b);
  friend std::partial_ordering operator<=>(const Value& a, const Value& b);

private:
  std::variant<std::monostate, std::int64_t, double, std::string, DateTime> data_;
};

// Reads a whole decimal text ("12", "-3", "12.50", "1e3") as a number; nothing for other text.
bool parseNumber(std::string_view text, double& out);
// The shortest text that reads back as the same double, without exponent for plant-sized
// numbers and without a trailing ".0".
std::string formatNumber(double v);

} // namespace pcr1::database
