/*
 * Implements Value's conversions and ordering, plus the number-text helpers they share.
 * parseNumber is the one rule for reading text as a number, used by asInteger, asFloat and the
 * mixed-kind comparison; formatNumber gives asText of floats. The ordering puts nulls first,
 * compares values of the same kind directly and converts mixed kinds. operator== is defined
 * through that ordering.
 */
#include "database/Value.h"

#include "database/DatabaseError.h"
#include "database/ExcertoDaEntrada.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace pcr1::database {

bool parseNumber(std::string_view text, double& out) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) return false;
  std::string s(text.substr(b, e - b));
  if (s.front() == '+') s.erase(0, 1);
  const char* first = s.data();
  const char* last = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last && std::isfinite(out);
}

std::string formatNumber(double v) {
  // Whole values below 1e15 print through int64, so they avoid exponent form: 3.0 gives "3" and
  // -0.0 gives "0". Other values take fmt's shortest round-trip form.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<std::int64_t>(v));
  return fmt::format("{}", v);
}

std::int64_t Value::asInteger() const {
  switch (type()) {
  case Type::Null: return 0;
  case Type::Integer: return std::get<std::int64_t>(data_);
  case Type::Float: {
    // Beyond 64 bits (or NaN) there is no integer to give; the cast would be undefined.
    const double d = std::trunc(std::get<double>(data_));
    // The test is negated so NaN, for which every comparison is false, also throws. 9.2e18 stays
    // just under the int64 limit of about 9.22e18.
    if (!(std::fabs(d) < 9.2e18))
      throw DatabaseError(fmt::format("'{}' is not a valid integer value", formatNumber(d)));
    return static_cast<std::int64_t>(d);
  }
  // Text is parsed and then truncated toward zero: "12.9" gives 12, "-3.7" gives -3. The range
  // error quotes the text through ExcertoDaEntrada.
  case Type::Text: {
    double d = 0;
    if (!parseNumber(std::get<std::string>(data_), d))
      throw DatabaseError(fmt::format("'{}' is not a valid integer value", std::get<std::string>(data_)));
    d = std::trunc(d);
    if (!(std::fabs(d) < 9.2e18))
      throw DatabaseError(
          fmt::format("'{}' is not a valid integer value", ExcertoDaEntrada(std::get<std::string>(data_))));
    return static_cast<std::int64_t>(d);
  }
  case Type::DateTime: break;
  }
  // Only DateTime gets here, through the break above.
  throw DatabaseError("Could not convert a date-time value to an integer");
}

double Value::asFloat() const {
  switch (type()) {
  case Type::Null: return 0;
  case Type::Integer: return static_cast<double>(std::get<std::int64_t>(data_));
  case Type::Float: return std::get<double>(data_);
  case Type::Text: {
    double d = 0;
    if (!parseNumber(std::get<std::string>(data_), d))
      throw DatabaseError(fmt::format("'{}' is not a valid floating point value", std::get<std::string>(data_)));
    return d;
  }
  // Unlike asInteger, a date converts here, to the day count of toDays.
  case Type::DateTime: return std::get<DateTime>(data_).toDays();
  }
  return 0;
}

std::string Value::asText() const {
  switch (type()) {
  case Type::Null: return {};
  case Type::Integer: return std::to_string(std::get<std::int64_t>(data_));
  case Type::Float: return formatNumber(std::get<double>(data_));
  case Type::Text: return std::get<std::string>(data_);
  case Type::DateTime: return std::get<DateTime>(data_).toIso();
  }
  return {};
}

DateTime Value::asDateTime() const {
  switch (type()) {
  // A null gives day 0 of DateTime's scale, not an error.
  case Type::Null: return DateTime::fromDays(0);
  case Type::Integer:
  case Type::Float: return DateTime::fromDays(asFloat());
  case Type::Text: {
    const std::string& s = std::get<std::string>(data_);
    // The ISO storage form is tried before the Brazilian one, so a text valid in both reads as
    // ISO.
    if (auto d = DateTime::parseIso(s)) return *d;
    if (auto d = DateTime::parseBr(s)) return *d;
    throw DatabaseError(fmt::format("'{}' is not a valid date and time", s));
  }
  case Type::DateTime: return std::get<DateTime>(data_);
  }
  return {};
}

// Equality follows the ordering: two nulls are equal, and 1 equals 1.0 and "1". A NaN float is
// unordered and so unequal to itself.
bool operator==(const Value& a, const Value& b) { return (a <=> b) == std::partial_ordering::equivalent; }

std::partial_ordering operator<=>(const Value& a, const Value& b) {
  using T = Value::Type;
  // With a null on either side only nullness counts. The bool comparison puts a null below any
  // value and makes two nulls equal.
  if (a.isNull() || b.isNull()) return !a.isNull() <=> !b.isNull();
  if (a.isNumber() && b.isNumber()) {
    // Two integers compare exactly. A float on either side sends both through double, which loses
    // precision above 2^53.
    if (a.type() == T::Integer && b.type() == T::Integer)
      return std::get<std::int64_t>(a.data_) <=> std::get<std::int64_t>(b.data_);
    return a.asFloat() <=> b.asFloat();
  }
  if (a.type() == T::DateTime && b.type() == T::DateTime)
    return std::get<DateTime>(a.data_) <=> std::get<DateTime>(b.data_);
  // Two texts compare by bytes even when both read as numbers, so "10" sorts before "9".
  if (a.type() == T::Text && b.type() == T::Text)
    return std::get<std::string>(a.data_) <=> std::get<std::string>(b.data_);
  // Mixed kinds: compare as the engine would after conversion, falling back to the text.
  if (a.type() == T::DateTime || b.type() == T::DateTime) {
    // The other side converts to a date: a number as days, a text only if it parses. A failed
    // parse is swallowed and text order decides.
    try {
      return a.asDateTime() <=> b.asDateTime();
    } catch (const DatabaseError&) {
    }
  } else {
    double x = 0, y = 0;
    // Both sides compare as numbers when both texts parse, so 10 against " 9 " is greater.
    // Otherwise they compare as text, so 10 against "abc" compares "10" with "abc".
    if (parseNumber(a.asText(), x) && parseNumber(b.asText(), y)) return x <=> y;
  }
  return a.asText() <=> b.asText();
}

} // namespace pcr1::database
