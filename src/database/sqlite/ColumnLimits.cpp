/*
 * Parses declared column types into limits and enforces them through temporary triggers.
 * installColumnLimits keeps only the columns with a text length or a numeric precision. It
 * registers PCR1_LIMITES_COLUNA with the limits list as its user data, then makes one insert
 * trigger and one update trigger per table. Each trigger passes the table's position in the list
 * first, then that table's columns in list order, and checkRow relies on that order to pair each
 * argument with its limit.
 */
#include "database/sqlite/ColumnLimits.h"

#include "database/DatabaseError.h"
#include "database/Value.h"
#include "database/engine/Utf8Text.h"
#include "database/sqlite/SqliteFunctions.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>

#include <fmt/format.h>

namespace pcr1::database::sqlite {

namespace {

// Doubles each embedded quote, so a"b becomes "a""b".
std::string quoted(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    // The lead byte and all its continuation bytes must lie inside the string; i + extra equal to
    // the size means the last byte is missing.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Lead bytes from 0xC2 up already rule out overlong two-byte forms. Here, overlong three- and
    // four-byte forms, surrogates and values above U+10FFFF are refused: E0 80 80 decodes to 0 and
    // fails.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string columnText(const TableLimits& t, const ColumnLimit& c) {
  return fmt::format("{}.{}.{}", quoted(t.schema), quoted(t.table), quoted(c.name));
}

void checkText(const TableLimits& t, const ColumnLimit& c, const Value& v) {
  const std::string text = v.asText();
  if (text.find('\0') != std::string::npos)
    throw DatabaseError(fmt::format("value not allowed for column {}: it contains a NUL character", columnText(t, c)));
  if (!validUtf8(text))
    throw DatabaseError(fmt::format("value not allowed for column {}: it is not valid UTF-8 text", columnText(t, c)));
  // A BYTE column counts bytes and any other counts with engine::utf8Length; 'é' is 2 bytes, so it
  // fails VARCHAR2(1 BYTE).
  const std::size_t actual = c.bytes ? text.size() : engine::utf8Length(text);
  if (actual > static_cast<std::size_t>(c.length))
    throw DatabaseError(fmt::format("ORA-12899: value too large for column {} (actual: {}, maximum: {})",
                                    columnText(t, c), actual, c.length));
}

void checkNumber(const ColumnLimit& c, const Value& v) {
  double number = 0;
  if (v.isNumber()) {
    number = v.asFloat();
  } else {
    const std::string text = v.asText();
    if (text.empty()) return; // the engine's empty text is a null
    if (!parseNumber(text, number)) throw DatabaseError("ORA-01722: invalid number");
  }
  if (c.precision <= 0 || !std::isfinite(number)) return;
  // Stored rounded to the scale, the value may have at most `precision` digits.
  const long double units = std::round(std::fabs(static_cast<long double>(number)) * std::pow(10.0L, c.scale));
  if (units >= std::pow(10.0L, c.precision))
    throw DatabaseError("ORA-01438: value larger than specified precision allowed for this column");
}

void checkRow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The user data is the vector given at registration. Argument 0 indexes it, and arguments 1..n
  // follow that table's columns in order.
  const auto* limits = static_cast<const ColumnLimits*>(sqlite3_user_data(ctx));
  try {
    const auto index = static_cast<std::size_t>(sqlite3_value_int64(argv[0]));
    const TableLimits& table = limits->at(index);
    for (int i = 1; i < argc; ++i) {
      if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
      const ColumnLimit& column = table.columns.at(static_cast<std::size_t>(i - 1));
      const Value v = fromSqlite(argv[i]);
      if (column.kind == ColumnLimit::Kind::Text)
        checkText(table, column, v);
      else
        checkNumber(column, v);
    }
    sqlite3_result_null(ctx);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

} // namespace

// Uppercases the declaration and drops spaces and tabs, so "varchar2(30 byte)" reads as base
// VARCHAR2, length 30, in bytes. On false, `out` may already be partly written.
bool limitOfDeclaration(std::string_view declared, ColumnLimit& out) {
  std::string t;
  for (const char c : declared)
    if (c != ' ' && c != '\t') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto open = t.find('(');
  const auto close = t.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const std::string base = t.substr(0, open);
  std::string inside = t.substr(open + 1, close - open - 1);
  auto readInt = [](const std::string& s, std::size_t& i, int& value) {
    bool negative = false;
    if (i < s.size() && s[i] == '-') {
      negative = true;
      ++i;
    }
    const std::size_t start = i;
    value = 0;
    // Digits stop being taken once the value reaches 100000, so int cannot overflow; any unread
    // digits then fail the BYTE test or are ignored.
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0 && value < 100'000)
      value = value * 10 + (s[i++] - '0');
    if (negative) value = -value;
    return i > start;
  };
  std::size_t i = 0;
  if (base == "VARCHAR2" || base == "VARCHAR" || base == "NVARCHAR2" || base == "CHAR" || base == "NCHAR") {
    if (!readInt(inside, i, out.length) || out.length <= 0) return false;
    out.kind = ColumnLimit::Kind::Text;
    out.bytes = inside.substr(i) == "BYTE";
    return true;
  }
  if (base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL") {
    out.kind = ColumnLimit::Kind::Number;
    // NUMBER(*,s) takes precision 38.
    if (i < inside.size() && inside[i] == '*') {
      out.precision = 38;
      ++i;
    } else if (!readInt(inside, i, out.precision) || out.precision <= 0) {
      return false;
    }
    out.scale = 0;
    if (i < inside.size() && inside[i] == ',') {
      ++i;
      if (!readInt(inside, i, out.scale)) return false;
    }
    // A negative scale is accepted, and anything after the scale is ignored.
    return true;
  }
  return false;
}

void installColumnLimits(sqlite3* db, ColumnLimits& limits, std::span<const std::string_view> schemas) {
  limits.clear();
  for (const auto schema : schemas) {
    // Leaves out SQLite's own sqlite_ tables; the underscore is escaped because LIKE treats it as
    // a wildcard.
    const auto tables =
        queryRows(db, fmt::format("SELECT name FROM {}.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                  "'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                  quoted(schema)));
    for (const auto& tableRow : tables) {
      TableLimits table{std::string(schema), tableRow.at(0).asText(), {}};
      const auto columns = queryRows(db, fmt::format("PRAGMA {}.table_info({})", quoted(schema), quoted(table.table)));
      for (const auto& col : columns) {
        ColumnLimit limit;
        limit.name = col.at(1).asText();
        if (limitOfDeclaration(col.at(2).asText(), limit)) table.columns.push_back(std::move(limit));
      }
      // A table with no limited column gets no entry and no triggers.
      if (!table.columns.empty()) limits.push_back(std::move(table));
    }
  }
  if (sqlite3_create_function_v2(db, "PCR1_LIMITES_COLUNA", -1, SQLITE_UTF8, &limits, checkRow, nullptr, nullptr,
                                 nullptr) != SQLITE_OK)
    throw DatabaseError(fmt::format("registering PCR1_LIMITES_COLUNA: {}", sqlite3_errmsg(db)));

  std::string ddl;
  for (std::size_t t = 0; t < limits.size(); ++t) {
    const TableLimits& table = limits[t];
    const std::string target = quoted(table.schema) + "." + quoted(table.table);
    std::string inserted, updated, updatedColumns;
    for (const ColumnLimit& c : table.columns) {
      const std::string col = quoted(c.name);
      inserted += ", NEW." + col;
      // An update checks only what it changes: a row kept from before stays updatable.
      updated += fmt::format(", CASE WHEN NEW.{0} IS OLD.{0} THEN NULL ELSE NEW.{0} END", col);
      updatedColumns += (updatedColumns.empty() ? "" : ", ") + col;
    }
    // Schema and table are joined with underscores, then quoted whole with an _i or _u suffix.
    const std::string name = fmt::format("pcr1_limites_{}_{}", table.schema, table.table);
    ddl += fmt::format("CREATE TEMP TRIGGER {0} BEFORE INSERT ON {1} BEGIN SELECT PCR1_LIMITES_COLUNA({2}{3}); END;\n"
                       "CREATE TEMP TRIGGER {4} BEFORE UPDATE OF {5} ON {1} BEGIN "
                       "SELECT PCR1_LIMITES_COLUNA({2}{6}); END;\n",
                       quoted(name + "_i"), target, t, inserted, quoted(name + "_u"), updatedColumns, updated);
  }
  char* err = nullptr;
  // Every trigger is made in one sqlite3_exec. The error string is preferred when given, and it is
  // freed before the throw.
  if (sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string msg = err != nullptr ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    throw DatabaseError("creating the column limits: " + msg);
  }
}

} // namespace pcr1::database::sqlite
