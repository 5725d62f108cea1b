#pragma once

// Glue for engine functions registered on a SQLite connection. The logic of a function lives
// in plain C++ over Values (engine/), so another engine can reuse it; this file only adapts it.

#include "database/Value.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;
struct sqlite3_stmt;

namespace pcr1::database::sqlite {

using ScalarFunction = std::function<Value(std::span<const Value> args)>;

// Registers `name` (plain, case-insensitive in SQL) taking nArgs arguments (-1 = any number).
// An exception thrown by fn becomes the statement's error with the exception's text.
// Deterministic functions let SQLite use them in indexes and constant folding.
// A text result (textResult) is marked so that a result column holding it stays text even when
// it reads like a stored date (TO_CHAR(d, 'YYYY-MM-DD HH24:MI:SS')).
void registerScalar(sqlite3* db, const std::string& name, int nArgs, ScalarFunction fn, bool deterministic,
                    bool textResult = false);

// A text value in the storage form of a date ("YYYY-MM-DD HH:MM:SS") not marked as a text
// result: how a computed column or a parameter read back is known to be a date.
bool isDateText(sqlite3_value* v);

// Aggregate usable with OVER (a window function): an accumulator of values made per group.
struct AggregateState {
  virtual ~AggregateState() = default;
  virtual void step(std::span<const Value> args) = 0;
  virtual void inverse(std::span<const Value> args) = 0; // remove the oldest step's row
  virtual Value value() const = 0;
};
using AggregateFactory = std::function<std::unique_ptr<AggregateState>()>;
void registerWindowAggregate(sqlite3* db, const std::string& name, int nArgs, AggregateFactory factory);

Value fromSqlite(sqlite3_value* v);
void toSqlite(sqlite3_context* ctx, const Value& v);

// Runs one statement on the raw connection (for routines that read the plant from inside a
// statement). Parameters are positional (?1, ?2 ...). Returns every row.
std::vector<std::vector<Value>> queryRows(sqlite3* db, const std::string& sql, std::span<const Value> params = {});

// The statements of the routines that read the plant from inside a statement, prepared once per
// connection: a routine runs for every row that calls it, and parsing its statement each time
// cost more than running it. Must be destroyed before the connection is closed.
class RoutineStatements {
public:
  explicit RoutineStatements(sqlite3* db) : db_(db) {}
  ~RoutineStatements();
  RoutineStatements(const RoutineStatements&) = delete;
  RoutineStatements& operator=(const RoutineStatements&) = delete;

  // As queryRows. A statement still running (a routine called again from inside its own
  // statement) is not reused: that call gets a statement of its own.
  std::vector<std::vector<Value>> rows(const std::string& sql, std::span<const Value> params = {});
  sqlite3* db() const { return db_; }

private:
  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
};

// Runs through the connection's kept statements when there are any, else as queryRows.
inline std::vector<std::vector<Value>> queryRows(sqlite3* db, RoutineStatements* kept, const std::string& sql,
                                                 std::span<const Value> params = {}) {
  return kept != nullptr ? kept->rows(sql, params) : queryRows(db, sql, params);
}

} // namespace pcr1::database::sqlite
