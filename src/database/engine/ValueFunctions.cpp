// NVL, NVL2, DECODE, COALESCE, NULLIF, GREATEST, LEAST, LPAD and RPAD.

#include "database/engine/Arguments.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <cmath>
#include <cstdint>

namespace pcr1::database::engine {

namespace {

// An empty text result is a null, as the statements written for the plant expect.
Value orNull(const Value& v) { return isNullLike(v) ? Value() : v; }

enum class CompareKind { Number, Text, Date };

CompareKind kindOf(const Value& v) {
  if (v.isNumber()) return CompareKind::Number;
  if (v.type() == Value::Type::DateTime) return CompareKind::Date;
  return CompareKind::Text;
}

std::optional<double> readNumber(const Value& v) {
  if (v.isNumber()) return v.asFloat();
  double d = 0;
  if (const std::string* text = v.textIf(); text != nullptr && parseNumber(*text, d)) return d;
  return std::nullopt;
}

bool matches(const Value& expr, const Value& search, CompareKind kind) {
  const bool exprNull = isNullLike(expr);
  const bool searchNull = isNullLike(search);
  if (exprNull || searchNull) return exprNull && searchNull;
  switch (kind) {
  case CompareKind::Number: {
    if (expr.type() == Value::Type::Integer && search.type() == Value::Type::Integer)
      return expr.asInteger() == search.asInteger();
    const auto a = readNumber(expr);
    const auto b = readNumber(search);
    return a && b && *a == *b;
  }
  case CompareKind::Date: {
    const auto a = asDate(expr);
    const auto b = asDate(search);
    return a && b && *a == *b;
  }
  case CompareKind::Text: return textArgument(expr) == textArgument(search);
  }
  return false;
}

// A numeric text chosen where the first result is a number comes back as a number, so that
// the result compares with numbers in the calling statement as it would in the plant.
Value inKindOfFirstResult(const Value& chosen, const Value& firstResult) {
  if (!firstResult.isNumber() || chosen.textIf() == nullptr) return chosen;
  double d = 0;
  if (!parseNumber(*chosen.textIf(), d)) return chosen;
  if (d == std::trunc(d) && std::fabs(d) < 9.0e15) return Value(static_cast<long long>(d));
  return Value(d);
}

// Widths beyond the longest text the engine handles are clamped rather than allocated.
constexpr double kMaxPadWidth = 32767;

Value pad(const Value& text, const Value& width, const Value& padding, bool left) {
  if (isNullLike(text) || isNullLike(padding)) return {};
  const auto w = numberArgument(width);
  if (!w) return {};
  const double whole = std::trunc(std::fmin(*w, kMaxPadWidth));
  if (whole < 1) return {};
  const auto target = static_cast<std::size_t>(whole);
  const std::string s = textArgument(text);
  const std::size_t length = utf8Length(s);
  if (length >= target) return Value(std::string(utf8Prefix(s, target)));

  const std::string p = textArgument(padding);
  const std::size_t padLength = utf8Length(p);
  const std::size_t missing = target - length;
  std::string fill;
  for (std::size_t have = 0; have < missing; have += padLength) fill += p;
  fill.resize(utf8Prefix(fill, missing).size());
  return Value(left ? fill + s : s + fill);
}

} // namespace

Value nvl(const Value& a, const Value& b) { return isNullLike(a) ? orNull(b) : a; }

Value decode(std::span<const Value> args) {
  if (args.size() < 3) raise("ORA-00938: not enough arguments for function");
  const Value& expr = args[0];
  const std::size_t pairs = (args.size() - 1) / 2;

  CompareKind kind = CompareKind::Text;
  for (std::size_t i = 0; i < pairs; ++i) {
    if (!isNullLike(args[1 + 2 * i])) {
      kind = kindOf(args[1 + 2 * i]);
      break;
    }
  }

  const Value* chosen = nullptr;
  for (std::size_t i = 0; i < pairs && chosen == nullptr; ++i)
    if (matches(expr, args[1 + 2 * i], kind)) chosen = &args[2 + 2 * i];
  if (chosen == nullptr && (args.size() - 1) % 2 == 1) chosen = &args.back();
  if (chosen == nullptr) return {};
  return orNull(inKindOfFirstResult(*chosen, args[2]));
}

Value nvl2(const Value& test, const Value& ifNotNull, const Value& ifNull) {
  return orNull(isNullLike(test) ? ifNull : ifNotNull);
}

Value coalesce(std::span<const Value> args) {
  for (const Value& a : args)
    if (!isNullLike(a)) return a;
  return {};
}

Value nullif(const Value& a, const Value& b) {
  if (isNullLike(a)) return {};
  if (isNullLike(b)) return a;
  return matches(a, b, kindOf(a)) ? Value() : a;
}

namespace {

// -1, 0 or 1 comparing b with a in a's kind; numbers numerically, dates as dates, texts by
// their bytes (the plant's binary sort).
int compareInKindOf(const Value& a, const Value& b) {
  switch (kindOf(a)) {
  case CompareKind::Number: {
    const double x = *numberArgument(a), y = *numberArgument(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  case CompareKind::Date: {
    const auto x = dateArgument(a), y = dateArgument(b);
    return *x < *y ? -1 : *x > *y ? 1 : 0;
  }
  case CompareKind::Text: {
    const int c = textArgument(a).compare(textArgument(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  }
  return 0;
}

// The result takes the kind of the first argument, as the plant's engine converts the rest.
Value extreme(std::span<const Value> args, int wanted) {
  if (args.empty()) raise("ORA-00938: not enough arguments for function");
  for (const Value& a : args)
    if (isNullLike(a)) return {};
  const Value* best = &args[0];
  for (const Value& a : args.subspan(1))
    if (compareInKindOf(*best, a) == -wanted) best = &a;
  if (kindOf(args[0]) == CompareKind::Number && !best->isNumber()) return Value(*numberArgument(*best));
  if (kindOf(args[0]) == CompareKind::Text && best->isNumber()) return Value(textArgument(*best));
  return *best;
}

} // namespace

Value greatest(std::span<const Value> args) { return extreme(args, 1); }
Value least(std::span<const Value> args) { return extreme(args, -1); }

Value lpad(const Value& text, const Value& width, const Value& padding) { return pad(text, width, padding, true); }
Value rpad(const Value& text, const Value& width, const Value& padding) { return pad(text, width, padding, false); }

} // namespace pcr1::database::engine
