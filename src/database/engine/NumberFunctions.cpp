// ROUND, MOD, REMAINDER, CEIL, FLOOR, SIGN, ABS, POWER and SQRT.

#include "database/engine/Arguments.h"
#include "database/engine/DecimalDigits.h"
#include "database/engine/OracleFunctions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace pcr1::database::engine {

namespace {

// The decimal reading of a number argument: an integer exactly, a double as its 15 digits.
std::optional<DecimalDigits> decimalArgument(const Value& v) {
  if (v.type() == Value::Type::Integer) return DecimalDigits::fromInteger(v.asInteger());
  const auto d = numberArgument(v);
  if (!d) return std::nullopt;
  // A double is read through its 15 significant digits, so 2.675 is rounded as the digits 2675 and
  // not as the binary value just below it.
  return DecimalDigits::fromDouble(*d);
}

Value fromDecimal(const DecimalDigits& d) { return numberValue(d.toDouble()); }

Value roundNumber(const Value& v, double places) {
  const auto d = decimalArgument(v);
  if (!d) return {};
  DecimalDigits r = *d;
  // Places are truncated toward zero and clamped to -100..100 before the int cast, so ROUND(x,
  // 2.9) uses 2 and a huge count cannot overflow the cast.
  r.round(static_cast<int>(std::fmax(-100, std::fmin(100, std::trunc(places)))));
  return fromDecimal(r);
}

} // namespace

// Whole finite values below 9e15 in magnitude become integers (3.0 -> 3). Other values are cut to
// 15 significant digits, so 0.1 + 0.2 comes back as 0.3. Infinities and NaN pass through as they
// are.
Value numberValue(double v) {
  if (!std::isfinite(v)) return Value(v);
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15) return Value(static_cast<long long>(v));
  return Value(DecimalDigits::fromDouble(v).toDouble());
}

Value round(const Value& v) {
  if (isNullLike(v)) return {};
  if (auto d = asDate(v)) return Value(roundDate(*d, "DD"));
  return roundNumber(v, 0);
}

Value round(const Value& v, const Value& unitOrDigits) {
  if (isNullLike(v) || isNullLike(unitOrDigits)) return {};
  if (auto d = asDate(v)) return Value(roundDate(*d, textArgument(unitOrDigits)));
  const auto places = numberArgument(unitOrDigits);
  return roundNumber(v, *places);
}

Value mod(const Value& a, const Value& b) {
  if (isNullLike(a) || isNullLike(b)) return {};
  if (a.type() == Value::Type::Integer && b.type() == Value::Type::Integer) {
    const long long x = a.asInteger(), y = b.asInteger();
    if (y == 0) return a;
    // A divisor of -1 always leaves 0. Returning it directly avoids INT64_MIN % -1, which
    // overflows.
    if (y == -1) return Value(0LL);
    // % truncates toward zero, so the result takes the sign of a: MOD(-7, 3) is -1.
    return Value(x % y);
  }
  const double x = *numberArgument(a), y = *numberArgument(b);
  if (y == 0) return numberValue(x);
  // a - b * TRUNC(a / b), on the decimal values.
  const double quotient = DecimalDigits::fromDouble(x / y).toDouble();
  return numberValue(x - y * std::trunc(quotient));
}

Value remainder(const Value& a, const Value& b) {
  if (isNullLike(a) || isNullLike(b)) return {};
  const double x = *numberArgument(a), y = *numberArgument(b);
  if (y == 0) raise("ORA-01476: divisor is equal to zero");
  // std::remainder rounds the quotient to nearest with ties to even, so REMAINDER(7, 2) is 7 - 2*4
  // = -1.
  return numberValue(std::remainder(x, y));
}

Value ceil(const Value& v) {
  if (isNullLike(v)) return {};
  if (v.type() == Value::Type::Integer) return v;
  // Takes the ceiling of the 15-digit reading, so 1.0000000000000002 gives 1 rather than 2.
  return numberValue(std::ceil(DecimalDigits::fromDouble(*numberArgument(v)).toDouble()));
}

Value floor(const Value& v) {
  if (isNullLike(v)) return {};
  if (v.type() == Value::Type::Integer) return v;
  return numberValue(std::floor(DecimalDigits::fromDouble(*numberArgument(v)).toDouble()));
}

Value sign(const Value& v) {
  if (isNullLike(v)) return {};
  const double d = *numberArgument(v);
  return Value(static_cast<long long>(d > 0 ? 1 : d < 0 ? -1 : 0));
}

Value abs(const Value& v) {
  if (isNullLike(v)) return {};
  // INT64_MIN has no positive int64 counterpart, so it takes the double path instead of llabs.
  if (v.type() == Value::Type::Integer && v.asInteger() != INT64_MIN) return Value(std::llabs(v.asInteger()));
  return numberValue(std::fabs(*numberArgument(v)));
}

Value power(const Value& base, const Value& exponent) {
  if (isNullLike(base) || isNullLike(exponent)) return {};
  const double b = *numberArgument(base), e = *numberArgument(exponent);
  if (b < 0 && e != std::trunc(e)) raise("ORA-01428: argument '" + plainNumberText(base) + "' is out of range");
  return numberValue(std::pow(b, e));
}

Value sqrt(const Value& v) {
  if (isNullLike(v)) return {};
  const double d = *numberArgument(v);
  if (d < 0) raise("ORA-01428: argument '" + plainNumberText(v) + "' is out of range");
  return numberValue(std::sqrt(d));
}

} // namespace pcr1::database::engine
