/*
 * Gives a result column the case the plant's engine would. The name is kept unchanged when
 * upper-casing leaves it as it is or when it appears double-quoted in the statement; otherwise it
 * is upper-cased.
 */
#include "database/sqlite/ResultColumnName.h"

#include "database/engine/Utf8Text.h"

namespace pcr1::database::sqlite {

namespace {

// True when `"name"` occurs in the statement outside string literals and comments.
bool writtenQuoted(std::string_view name, std::string_view sql) {
  // Skips single-quoted literals and both comment styles whole; one left open runs to the end, so
  // the search stops with false.
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'') {
      const auto end = sql.find('\'', i + 1);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const auto end = sql.find('\n', i);
      if (end == std::string_view::npos) return false;
      i = end + 1;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const auto end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
    } else if (c == '"') {
      // A doubled quote inside a quoted name stands for one quote.
      std::string quoted;
      std::size_t j = i + 1;
      for (; j < sql.size(); ++j) {
        if (sql[j] != '"') {
          quoted += sql[j];
        } else if (j + 1 < sql.size() && sql[j + 1] == '"') {
          quoted += '"';
          ++j;
        } else {
          break;
        }
      }
      // An exact, case-sensitive match anywhere in the text, so "brinco" quoted in a WHERE also
      // keeps the alias brinco lower case.
      if (quoted == name) return true;
      i = j + 1;
    } else {
      ++i;
    }
  }
  return false;
}

} // namespace

std::string resultColumnName(std::string_view name, std::string_view sql) {
  std::string upper = engine::utf8Upper(name);
  if (upper == name || writtenQuoted(name, sql)) return std::string(name);
  return upper;
}

} // namespace pcr1::database::sqlite
