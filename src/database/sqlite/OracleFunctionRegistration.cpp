#include "database/sqlite/OracleFunctionRegistration.h"

#include "database/engine/OracleFunctions.h"
#include "database/sqlite/SqliteFunctions.h"

#include <memory>
#include <string_view>

namespace pcr1::database::sqlite {

namespace {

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
  struct Entry {
    const char* name;
    int arity;
    ScalarFunction fn;
  };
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
  };
  // LPAD and RPAD always give text, never a date, whatever the text reads like.
  for (const Entry& f : deterministic)
    registerScalar(db, f.name, f.arity, f.fn, true, std::string_view(f.name).ends_with("PAD"));

  // TO_CHAR depends on the session's settings, which can change while the connection lives,
  // so SQLite must not keep its results (in an index or a folded constant).
  const ScalarFunction toChar = [session](Args a) {
    return e::toChar(a, session != nullptr ? session->nls : NlsSettings());
  };
  for (int arity = 1; arity <= 3; ++arity) registerScalar(db, "TO_CHAR", arity, toChar, false, true);

  registerWindowAggregate(db, "WM_CONCAT", 1, [] { return std::make_unique<WmConcatState>(); });
}

} // namespace pcr1::database::sqlite
