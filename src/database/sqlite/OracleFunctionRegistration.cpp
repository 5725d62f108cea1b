/*
 * Registers the plant's built-in SQL functions on one SQLite connection, each as a lambda that
 * hands its span of argument values to the matching engine function. The deterministic table goes
 * through one loop that also marks the character functions as text-only. TO_CHAR, TO_NUMBER,
 * TO_DATE and NEXT_DAY follow as non-deterministic registrations whose lambdas read the session's
 * language settings at every call, and TO_DATE also reads its clock. WM_CONCAT comes last as a
 * window aggregate that gets its state from a factory.
 */
#include "database/sqlite/OracleFunctionRegistration.h"

#include "database/engine/OracleFunctions.h"
#include "database/sqlite/SqliteFunctions.h"

#include <memory>
#include <string_view>

namespace pcr1::database::sqlite {

namespace {

// Adapts engine::WmConcat to the aggregate interface: step feeds it only the first argument, and
// inverse hands it no argument at all.
class WmConcatState final : public AggregateState {
public:
  void step(std::span<const Value> args) override { concat_.step(args[0]); }
  void inverse(std::span<const Value>) override { concat_.inverse(); }
  Value value() const override { return concat_.value(); }

private:
  engine::WmConcat concat_;
};

} // namespace

void registerOracleFunctions(sqlite3* db, const Session* session) {
  namespace e = engine;
  using Args = std::span<const Value>;
  // An arity of -1 marks a variadic entry (DECODE, COALESCE, INSTR, the REGEXP functions and
  // others), whose lambda passes the whole span; fixed arities index the arguments directly.
  struct Entry {
    const char* name;
    int arity;
    ScalarFunction fn;
  };
  // A name listed twice (TRUNC, LPAD, RPAD, LTRIM, RTRIM, TRIM, ROUND) is one registration per
  // arity, each calling its own engine overload.
  const Entry deterministic[] = {
      {"NVL", 2, [](Args a) { return e::nvl(a[0], a[1]); }},
      {"DECODE", -1, [](Args a) { return e::decode(a); }},
      {"TRUNC", 1, [](Args a) { return e::trunc(a[0]); }},
      {"TRUNC", 2, [](Args a) { return e::trunc(a[0], a[1]); }},
      {"MONTHS_BETWEEN", 2, [](Args a) { return e::monthsBetween(a[0], a[1]); }},
      {"ADD_MONTHS", 2, [](Args a) { return e::addMonths(a[0], a[1]); }},
      {"LPAD", 2, [](Args a) { return e::lpad(a[0], a[1]); }},
      {"LPAD", 3, [](Args a) { return e::lpad(a[0], a[1], a[2]); }},
      {"RPAD", 2, [](Args a) { return e::rpad(a[0], a[1]); }},
      {"RPAD", 3, [](Args a) { return e::rpad(a[0], a[1], a[2]); }},
      {"NVL2", 3, [](Args a) { return e::nvl2(a[0], a[1], a[2]); }},
      {"COALESCE", -1, [](Args a) { return e::coalesce(a); }},
      {"NULLIF", 2, [](Args a) { return e::nullif(a[0], a[1]); }},
      {"GREATEST", -1, [](Args a) { return e::greatest(a); }},
      {"LEAST", -1, [](Args a) { return e::least(a); }},
      {"CHR", 1, [](Args a) { return e::chr(a[0]); }},
      {"ASCII", 1, [](Args a) { return e::ascii(a[0]); }},
      {"CONCAT", 2, [](Args a) { return e::concat(a[0], a[1]); }},
      {"INITCAP", 1, [](Args a) { return e::initcap(a[0]); }},
      {"TRANSLATE", 3, [](Args a) { return e::translate(a[0], a[1], a[2]); }},
      {"INSTR", -1, [](Args a) { return e::instr(a); }},
      {"REPLACE", -1, [](Args a) { return e::replace(a); }},
      {"SUBSTR", -1, [](Args a) { return e::substr(a); }},
      {"LENGTH", 1, [](Args a) { return e::length(a[0]); }},
      {"LTRIM", 1, [](Args a) { return e::ltrim(a[0]); }},
      {"LTRIM", 2, [](Args a) { return e::ltrim(a[0], a[1]); }},
      {"RTRIM", 1, [](Args a) { return e::rtrim(a[0]); }},
      {"RTRIM", 2, [](Args a) { return e::rtrim(a[0], a[1]); }},
      {"TRIM", 1, [](Args a) { return e::trimBoth(a[0]); }},
      {"TRIM", 2, [](Args a) { return e::trimBoth(a[0], a[1]); }},
      {"REGEXP_LIKE", -1,
       [](Args a) {
         // regexpLike reports a NULL operand through the flag, so the result is SQL NULL rather
         // than false; otherwise SQLite, having no boolean type, gets 1 or 0.
         bool isNull = false;
         const bool like = e::regexpLike(a, isNull);
         return isNull ? Value() : Value(like ? 1LL : 0LL);
       }},
      {"REGEXP_SUBSTR", -1, [](Args a) { return e::regexpSubstr(a); }},
      {"REGEXP_INSTR", -1, [](Args a) { return e::regexpInstr(a); }},
      {"REGEXP_REPLACE", -1, [](Args a) { return e::regexpReplace(a); }},
      {"REGEXP_COUNT", -1, [](Args a) { return e::regexpCount(a); }},
      {"ROUND", 1, [](Args a) { return e::round(a[0]); }},
      {"ROUND", 2, [](Args a) { return e::round(a[0], a[1]); }},
      {"MOD", 2, [](Args a) { return e::mod(a[0], a[1]); }},
      {"REMAINDER", 2, [](Args a) { return e::remainder(a[0], a[1]); }},
      {"CEIL", 1, [](Args a) { return e::ceil(a[0]); }},
      {"FLOOR", 1, [](Args a) { return e::floor(a[0]); }},
      {"SIGN", 1, [](Args a) { return e::sign(a[0]); }},
      {"ABS", 1, [](Args a) { return e::abs(a[0]); }},
      {"POWER", 2, [](Args a) { return e::power(a[0], a[1]); }},
      {"SQRT", 1, [](Args a) { return e::sqrt(a[0]); }},
      {"LAST_DAY", 1, [](Args a) { return e::lastDay(a[0]); }},
  };
  // The character functions always give text, never a date, whatever the text reads like.
  const auto textResult = [](std::string_view name) {
    // A linear scan over thirteen names, run once per entry at registration; names not listed,
    // such as NVL, DECODE or TRUNC, get false.
    for (std::string_view text : {"LPAD", "RPAD", "CHR", "CONCAT", "INITCAP", "TRANSLATE", "REPLACE", "SUBSTR", "LTRIM",
                                  "RTRIM", "TRIM", "REGEXP_SUBSTR", "REGEXP_REPLACE"})
      if (name == text) return true;
    return false;
  };
  for (const Entry& f : deterministic) registerScalar(db, f.name, f.arity, f.fn, true, textResult(f.name));

  // TO_CHAR depends on the session's settings, which can change while the connection lives,
  // so SQLite must not keep its results (in an index or a folded constant).
  const ScalarFunction toChar = [session](Args a) {
    // The session pointer is read at each call, so a change to session->nls after registration
    // shows in the next result; with no session the default NlsSettings apply.
    return e::toChar(a, session != nullptr ? session->nls : NlsSettings());
  };
  for (int arity = 1; arity <= 3; ++arity) registerScalar(db, "TO_CHAR", arity, toChar, false, true);
  // A copy of the current settings per call, shared by TO_NUMBER, TO_DATE and NEXT_DAY.
  const auto nls = [session] { return session != nullptr ? session->nls : NlsSettings(); };
  const ScalarFunction toNumber = [nls](Args a) { return e::toNumber(a, nls()); };
  for (int arity = 1; arity <= 3; ++arity) registerScalar(db, "TO_NUMBER", arity, toNumber, false);
  const ScalarFunction toDate = [session, nls](Args a) {
    // TO_DATE also gets the current time, from the session's clock when there is a session and
    // from DateTime::now() otherwise.
    return e::toDate(a, nls(), session != nullptr ? session->clock() : DateTime::now());
  };
  for (int arity = 1; arity <= 3; ++arity) registerScalar(db, "TO_DATE", arity, toDate, false);
  registerScalar(
      db, "NEXT_DAY", 2, [nls](Args a) { return e::nextDay(a[0], a[1], nls()); }, false);

  // Every call of the factory makes a newly constructed state.
  registerWindowAggregate(db, "WM_CONCAT", 1, [] { return std::make_unique<WmConcatState>(); });
}

} // namespace pcr1::database::sqlite
