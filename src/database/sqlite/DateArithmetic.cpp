/*
 * Gives SQLite the plant engine's meaning for +, -, || and a zero divisor, and adds a LISTAGG
 * aggregate. rewriteDateArithmetic turns each chain of +, - and || in a query or data change into
 * nested calls to PCR1_MAIS, PCR1_MENOS and PCR1_CONCAT. registerDateArithmetic must register
 * these on the connection before the rewritten text runs. They shift ISO date texts by days,
 * subtract dates into days, and otherwise give SQLite's own numeric result.
 */
#include "database/sqlite/DateArithmetic.h"

#include "database/DatabaseError.h"
#include "database/DateTime.h"
#include "database/engine/OperatorChains.h"
#include "database/sqlite/SqliteFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pcr1::database::sqlite {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Only a text of at least 19 characters that parseIso accepts counts as a date; numbers and short
// texts fall through to plain arithmetic.
std::optional<DateTime> dateOf(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                              static_cast<std::size_t>(sqlite3_value_bytes(v)));
  if (text.size() < 19) return std::nullopt;
  return DateTime::parseIso(text);
}

void resultDate(sqlite3_context* ctx, DateTime d) {
  // The engine's dates hold whole seconds.
  const std::int64_t ms = d.milliseconds();
  // Rounds half away from zero: 1499 ms gives 1000 and 1500 gives 2000, while -1500 gives -2000,
  // since the division truncates toward zero.
  const std::int64_t rounded = (ms >= 0 ? ms + 500 : ms - 500) / 1000 * 1000;
  const std::string text = DateTime::fromMilliseconds(rounded).toIso();
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
  // A whole value below 9e15 returns as an integer, so 2 days reads 2 rather than 2.0; 9e15 stays
  // under 2^53, below which doubles hold every integer.
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
  else
    sqlite3_result_double(ctx, v);
}

// What SQLite's own operator gives for two values that are not dates.
void numeric(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool minus) {
  if (sqlite3_value_numeric_type(a) == SQLITE_INTEGER && sqlite3_value_numeric_type(b) == SQLITE_INTEGER) {
    const sqlite3_int64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    sqlite3_int64 r = 0;
    // Integers add or subtract exactly; on overflow the result falls back to doubles.
    if (!(minus ? __builtin_sub_overflow(x, y, &r) : __builtin_add_overflow(x, y, &r))) {
      sqlite3_result_int64(ctx, r);
      return;
    }
  }
  const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
  sqlite3_result_double(ctx, minus ? x - y : x + y);
}

bool isNumber(sqlite3_value* v) {
  const int type = sqlite3_value_numeric_type(v);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// 1.5 days gives 129600000 ms, and 1/24 gives 3600000.
std::int64_t daysInMs(double days) { return static_cast<std::int64_t>(std::llround(days * kMsPerDay)); }

void plus(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto a = dateOf(argv[0]), b = dateOf(argv[1]);
  // A number on either side shifts the date by that many days. Any other pair, such as a date and
  // a non-numeric text, is plain addition.
  if (a && b) {
    sqlite3_result_error(ctx, "ORA-00975: date + date not allowed", -1);
  } else if (a && isNumber(argv[1])) {
    resultDate(ctx, a->addMilliseconds(daysInMs(sqlite3_value_double(argv[1]))));
  } else if (b && isNumber(argv[0])) {
    resultDate(ctx, b->addMilliseconds(daysInMs(sqlite3_value_double(argv[0]))));
  } else {
    numeric(ctx, argv[0], argv[1], false);
  }
}

void minus(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto a = dateOf(argv[0]), b = dateOf(argv[1]);
  if (a && b) {
    // Times within the day give fractions: 12:00 minus 00:00 of the same day gives 0.5.
    resultNumber(ctx, static_cast<double>(a->milliseconds() - b->milliseconds()) / kMsPerDay);
  } else if (a && isNumber(argv[1])) {
    resultDate(ctx, a->addMilliseconds(-daysInMs(sqlite3_value_double(argv[1]))));
  } else if (b) {
    sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", -1);
  } else {
    numeric(ctx, argv[0], argv[1], true);
  }
}

// Text joined the plant's way: NULL joins as nothing, and nothing joined is NULL.
void concat(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::string out;
  for (int i = 0; i < 2; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])),
               static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
  }
  // The result is tested rather than the inputs, so '' || '' is NULL too.
  if (out.empty())
    sqlite3_result_null(ctx);
  else
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// The right side of a division: the plant's engine refuses a zero divisor where SQLite would
// quietly give NULL.
void divisor(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Anything that reads as numeric zero, the text '0' included, is refused; every other value,
  // NULL included, passes through unchanged.
  if (isNumber(argv[0]) && sqlite3_value_double(argv[0]) == 0.0) {
    sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
    return;
  }
  sqlite3_result_value(ctx, argv[0]);
}

// LISTAGG(value, separator) WITHIN GROUP (ORDER BY keys) as PCR1_LISTAGG(value, separator,
// directions, keys...): directions holds one letter per key, A or D. NULL values are left out;
// NULL keys sort last going up and first going down, as on the plant's engine.
struct ListaggRow {
  std::string value;
  std::vector<sqlite3_value*> keys;
};

struct ListaggState {
  std::vector<ListaggRow> rows;
  std::string separator, directions;
  bool separatorSet = false;
  ~ListaggState() {
    for (auto& r : rows)
      for (auto* k : r.keys) sqlite3_value_free(k);
  }
};

// What SQLite keeps per group: zeroed memory, so the state itself lives on the heap.
struct ListaggSlot {
  ListaggState* state;
};

ListaggState* listaggState(sqlite3_context* ctx, bool create) {
  // With create false before any row was added, SQLite returns null, so an empty group never
  // allocates.
  auto* slot = static_cast<ListaggSlot*>(sqlite3_aggregate_context(ctx, create ? sizeof(ListaggSlot) : 0));
  if (slot == nullptr) return nullptr;
  if (slot->state == nullptr && create) slot->state = new ListaggState();
  return slot->state;
}

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  ListaggState* state = listaggState(ctx, true);
  if (state == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  // The separator and directions are taken from the first row only.
  if (!state->separatorSet) {
    state->separatorSet = true;
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL)
      state->separator = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (argc > 2 && sqlite3_value_type(argv[2]) == SQLITE_TEXT)
      state->directions = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  ListaggRow row{std::string(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                             static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))),
                 {}};
  // Keys are duplicated because argument values last only for this call; ListaggState's destructor
  // frees them.
  for (int i = 3; i < argc; ++i) row.keys.push_back(sqlite3_value_dup(argv[i]));
  state->rows.push_back(std::move(row));
}

int compareKeys(sqlite3_value* a, sqlite3_value* b) {
  const bool nullA = sqlite3_value_type(a) == SQLITE_NULL, nullB = sqlite3_value_type(b) == SQLITE_NULL;
  // NULL ranks above every value, so flipping the sign for D puts it first.
  if (nullA || nullB) return nullA == nullB ? 0 : nullA ? 1 : -1;
  if (isNumber(a) && isNumber(b)) {
    const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const std::string_view x(reinterpret_cast<const char*>(sqlite3_value_text(a)),
                           static_cast<std::size_t>(sqlite3_value_bytes(a)));
  const std::string_view y(reinterpret_cast<const char*>(sqlite3_value_text(b)),
                           static_cast<std::size_t>(sqlite3_value_bytes(b)));
  // A number beside a text, or two texts, compare bytewise as text, without collation.
  return x.compare(y) < 0 ? -1 : x == y ? 0 : 1;
}

void listaggFinal(sqlite3_context* ctx) {
  // Owning the state here frees it and its keys when the final step returns.
  std::unique_ptr<ListaggState> state(listaggState(ctx, false));
  if (!state || state->rows.empty()) {
    sqlite3_result_null(ctx);
    return;
  }
  const std::string& directions = state->directions;
  // With directions "D", keys 1, 3 and NULL sort as NULL, 3, 1. Rows with equal keys keep the
  // order they arrived in.
  std::stable_sort(state->rows.begin(), state->rows.end(), [&](const ListaggRow& a, const ListaggRow& b) {
    for (std::size_t k = 0; k < a.keys.size() && k < b.keys.size(); ++k) {
      const bool down = k < directions.size() && directions[k] == 'D';
      int c = compareKeys(a.keys[k], b.keys[k]);
      if (down) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });
  std::string out;
  for (std::size_t i = 0; i < state->rows.size(); ++i) {
    if (i > 0) out += state->separator;
    out += state->rows[i].value;
  }
  if (out.empty())
    sqlite3_result_null(ctx);
  else
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string rewriteDateArithmetic(std::string_view sql) {
  // A statement without any +, - or | cannot change, so it is returned before tokenizing.
  if (sql.find_first_of("+-|") == std::string_view::npos) return std::string(sql);
  const auto tokens = engine::tokenizeSql(sql);
  if (!engine::isQueryOrDataChange(tokens)) return std::string(sql);
  bool changed = false;
  std::string out = engine::rewriteOperatorChains(
      tokens, {.additive = true, .concatenation = true},
      [](const std::vector<std::string>& operands, const std::vector<std::string_view>& operators) {
        // Calls nest left to right around parenthesised operands: a + b - c becomes
        // PCR1_MENOS(PCR1_MAIS((a), (b)), (c)).
        std::string chain = "(" + operands.front() + ")";
        for (std::size_t k = 0; k < operators.size(); ++k) {
          const std::string right = "(" + operands[k + 1] + ")";
          const std::string_view op = operators[k];
          const char* call = op == "+" ? "PCR1_MAIS(" : op == "-" ? "PCR1_MENOS(" : "PCR1_CONCAT(";
          chain = call + chain + ", " + right + ")";
        }
        return chain;
      },
      changed);
  return changed ? out : std::string(sql);
}

void registerDateArithmetic(sqlite3* db) {
  // Deterministic and innocuous flags let the functions appear in indexes, triggers and views.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (sqlite3_create_function_v2(db, "PCR1_MAIS", 2, flags, nullptr, plus, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(db, "PCR1_MENOS", 2, flags, nullptr, minus, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(db, "PCR1_CONCAT", 2, flags, nullptr, concat, nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_create_function_v2(db, "PCR1_DIVISOR", 1, flags, nullptr, divisor, nullptr, nullptr, nullptr) !=
          SQLITE_OK ||
      sqlite3_create_function_v2(db, "PCR1_LISTAGG", -1, flags, nullptr, nullptr, listaggStep, listaggFinal, nullptr) !=
          SQLITE_OK)
    throw DatabaseError(std::string("registering the date arithmetic: ") + sqlite3_errmsg(db));
}

} // namespace pcr1::database::sqlite
