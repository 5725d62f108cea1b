/*
 * Adapts C++ functions over Values to SQLite's C callbacks, and runs statements from inside them.
 * Registration puts the function or factory on the heap as SQLite user data, and SQLite frees it
 * through the destroy callback. The trampolines convert the arguments with fromSqlite, call the
 * C++ code and write the result back with toSqlite; an exception becomes the statement's error.
 * Aggregate state is a pointer kept in SQLite's per-group aggregate context: it is created at the
 * first step and deleted at final. queryRows and RoutineStatements bind positional parameters and
 * collect every row; RoutineStatements also keeps one prepared statement per SQL text.
 */
#include "database/sqlite/SqliteFunctions.h"

#include "database/DatabaseError.h"

#include <sqlite3.h>

#include <memory>

namespace pcr1::database::sqlite {

namespace {

// Converts in order, so argv[i] becomes args[i].
std::vector<Value> argsOf(int argc, sqlite3_value** argv) {
  std::vector<Value> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(fromSqlite(argv[i]));
  return args;
}

// Subtype of a function's text result that must not be read as a date ('T').
constexpr unsigned kTextSubtype = 84;

// The holder becomes SQLite's user data at registration, and destroyScalar deletes it.
struct ScalarHolder {
  ScalarFunction fn;
  bool textResult;
};

void scalarTrampoline(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* holder = static_cast<ScalarHolder*>(sqlite3_user_data(ctx));
  try {
    const Value result = holder->fn(argsOf(argc, argv));
    toSqlite(ctx, result);
    // The subtype is set only for Text results, so a null or number result from a textResult
    // function stays unmarked.
    if (holder->textResult && result.type() == Value::Type::Text) sqlite3_result_subtype(ctx, kTextSubtype);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void destroyScalar(void* p) { delete static_cast<ScalarHolder*>(p); }

// SQLite zero-fills the aggregate context when it first allocates it, so state starts null and is
// made lazily in stateOf.
struct AggregateSlot {
  AggregateState* state;
};

AggregateState* stateOf(sqlite3_context* ctx, bool create) {
  // With size 0, SQLite allocates nothing and returns null when no step has run yet for this
  // group.
  auto* slot = static_cast<AggregateSlot*>(sqlite3_aggregate_context(ctx, create ? sizeof(AggregateSlot) : 0));
  if (slot == nullptr) return nullptr;
  if (slot->state == nullptr && create) {
    auto* factory = static_cast<AggregateFactory*>(sqlite3_user_data(ctx));
    // release hands ownership to the slot; aggFinal deletes it.
    slot->state = (*factory)().release();
  }
  return slot->state;
}

void aggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    stateOf(ctx, true)->step(argsOf(argc, argv));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void aggInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    stateOf(ctx, true)->inverse(argsOf(argc, argv));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void aggValue(sqlite3_context* ctx) {
  // Creating the state here means a frame with no rows yet still answers with an empty state's
  // value. Null is possible only if the context could not be allocated.
  AggregateState* s = stateOf(ctx, true);
  toSqlite(ctx, s != nullptr ? s->value() : Value());
}

void aggFinal(sqlite3_context* ctx) {
  auto* slot = static_cast<AggregateSlot*>(sqlite3_aggregate_context(ctx, 0));
  if (slot == nullptr || slot->state == nullptr) {
    // No row in the group: let the factory's empty state answer.
    auto* factory = static_cast<AggregateFactory*>(sqlite3_user_data(ctx));
    // The factory's temporary state is destroyed right after value() returns.
    toSqlite(ctx, (*factory)()->value());
    return;
  }
  toSqlite(ctx, slot->state->value());
  // SQLite frees the context memory itself, but the state it points to has to be deleted here.
  delete slot->state;
  slot->state = nullptr;
}

void destroyFactory(void* p) { delete static_cast<AggregateFactory*>(p); }

// Throws a DatabaseError made of `what` followed by SQLite's latest error message on the
// connection.
void check(sqlite3* db, int rc, const std::string& what) {
  if (rc != SQLITE_OK) throw DatabaseError(what + ": " + sqlite3_errmsg(db));
}

} // namespace

void registerScalar(sqlite3* db, const std::string& name, int nArgs, ScalarFunction fn, bool deterministic,
                    bool textResult) {
  auto* holder = new ScalarHolder{std::move(fn), textResult};
  int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
#ifdef SQLITE_RESULT_SUBTYPE
  // The flag is added only when the SQLite header defines it.
  if (textResult) flags |= SQLITE_RESULT_SUBTYPE;
#endif
  check(db,
        sqlite3_create_function_v2(db, name.c_str(), nArgs, flags, holder, scalarTrampoline, nullptr, nullptr,
                                   destroyScalar),
        "registering " + name);
}

void registerWindowAggregate(sqlite3* db, const std::string& name, int nArgs, AggregateFactory factory) {
  auto* holder = new AggregateFactory(std::move(factory));
  check(db,
        sqlite3_create_window_function(db, name.c_str(), nArgs, SQLITE_UTF8, holder, aggStep, aggFinal, aggValue,
                                       aggInverse, destroyFactory),
        "registering " + name);
}

bool isDateText(sqlite3_value* v) {
  // 19 bytes is exactly the length of "YYYY-MM-DD HH:MM:SS". A value carrying kTextSubtype came
  // from a textResult function and stays text.
  if (sqlite3_value_type(v) != SQLITE_TEXT || sqlite3_value_bytes(v) != 19 || sqlite3_value_subtype(v) == kTextSubtype)
    return false;
  const std::string_view t(reinterpret_cast<const char*>(sqlite3_value_text(v)), 19);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const bool digit = t[i] >= '0' && t[i] <= '9';
    // Positions 4 and 7 must be '-', position 10 a space, and positions 13 and 16 ':'; the other
    // 14 positions must be digits. parseIso then checks the field ranges.
    const char separator = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '\0';
    if (separator != '\0' ? t[i] != separator : !digit) return false;
  }
  return DateTime::parseIso(t).has_value();
}

Value fromSqlite(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
  case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_value_int64(v)));
  case SQLITE_FLOAT: return Value(sqlite3_value_double(v));
  case SQLITE_TEXT:
  case SQLITE_BLOB:
    // Blobs are read as text too. The text is fetched before its byte count so the length matches
    // that text, and embedded NUL bytes are kept.
    return Value(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             static_cast<std::size_t>(sqlite3_value_bytes(v))));
  default: return Value();
  }
}

void toSqlite(sqlite3_context* ctx, const Value& v) {
  switch (v.type()) {
  case Value::Type::Null: sqlite3_result_null(ctx); break;
  case Value::Type::Integer: sqlite3_result_int64(ctx, v.asInteger()); break;
  case Value::Type::Float: sqlite3_result_double(ctx, v.asFloat()); break;
  case Value::Type::Text:
  case Value::Type::DateTime: {
    const std::string s = v.asText();
    // SQLITE_TRANSIENT makes SQLite copy s before the local string is destroyed. DateTime results
    // go out as their text form.
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    break;
  }
  }
}

namespace {

// Binds the positional parameters and steps the statement to its end.
std::vector<std::vector<Value>> runToEnd(sqlite3* db, sqlite3_stmt* raw, std::span<const Value> params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const Value& p = params[i];
    // SQLite parameter indexes start at 1, so params[0] binds to ?1.
    const int idx = static_cast<int>(i + 1);
    switch (p.type()) {
    case Value::Type::Null: sqlite3_bind_null(raw, idx); break;
    case Value::Type::Integer: sqlite3_bind_int64(raw, idx, p.asInteger()); break;
    case Value::Type::Float: sqlite3_bind_double(raw, idx, p.asFloat()); break;
    // Text and DateTime parameters are both bound as their text.
    default: {
      const std::string s = p.asText();
      sqlite3_bind_text(raw, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    }
  }
  std::vector<std::vector<Value>> rows;
  const int n = sqlite3_column_count(raw);
  for (;;) {
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) break;
    // Any other step result throws with the connection's message. Resetting the statement is left
    // to the caller.
    if (rc != SQLITE_ROW) throw DatabaseError(sqlite3_errmsg(db));
    std::vector<Value> row;
    row.reserve(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) row.push_back(fromSqlite(sqlite3_column_value(raw, c)));
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace

std::vector<std::vector<Value>> queryRows(sqlite3* db, const std::string& sql, std::span<const Value> params) {
  sqlite3_stmt* raw = nullptr;
  check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr), "preparing statement");
  // Finalizes the statement on every exit, including when runToEnd throws.
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  return runToEnd(db, raw, params);
}

RoutineStatements::~RoutineStatements() {
  // Every kept statement has to be finalized before the connection closes.
  for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
}

std::vector<std::vector<Value>> RoutineStatements::rows(const std::string& sql, std::span<const Value> params) {
  auto it = prepared_.find(sql);
  // A busy statement is mid-step in an outer call of the same SQL. Binding or resetting it would
  // disturb that outer call, so this call runs a one-off statement through queryRows instead.
  if (it != prepared_.end() && sqlite3_stmt_busy(it->second) != 0) return queryRows(db_, sql, params);
  if (it == prepared_.end()) {
    sqlite3_stmt* raw = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused.
    check(db_, sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr),
          "preparing statement");
    it = prepared_.emplace(sql, raw).first;
  }
  sqlite3_stmt* raw = it->second;
  // Ready for the next call whatever happens, and holding no read of the plant meanwhile.
  struct Reset {
    sqlite3_stmt* s;
    // This runs even when runToEnd throws, so the next call finds the statement reset and unbound.
    ~Reset() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{raw};
  return runToEnd(db_, raw, params);
}

} // namespace pcr1::database::sqlite
