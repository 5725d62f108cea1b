#pragma once

// The bounds the plant's engine puts on what a column holds, kept by the embedded engine too:
// a text longer than its VARCHAR2/CHAR column, a number beyond its NUMBER(p,s) precision, a
// non-numeric text in a NUMBER column, and a bounded text with an embedded NUL or invalid
// UTF-8 are refused with the engine's message, so no row holds what the plant's server never
// would. Kept by temporary triggers made from the declared types when the connection opens:
// plant folders made by any version are covered without changing their files.

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace pcr1::database::sqlite {

struct ColumnLimit {
  enum class Kind { Text, Number };
  std::string name;
  Kind kind = Kind::Text;
  int length = 0;     // Text: the declared length
  bool bytes = false; // Text: declared "n BYTE" (else characters)
  int precision = 0;  // Number: 0 = unconstrained
  int scale = 0;
};

struct TableLimits {
  std::string schema, table;
  std::vector<ColumnLimit> columns;
};

using ColumnLimits = std::vector<TableLimits>;

// The limit a declared type sets, if any ("VARCHAR2(30)", "CHAR(1 CHAR)", "NUMBER(12,2)").
bool limitOfDeclaration(std::string_view declared, ColumnLimit& out);

// Reads every table of the schemas and makes its triggers. `limits` must outlive the connection.
void installColumnLimits(sqlite3* db, ColumnLimits& limits, std::span<const std::string_view> schemas);

} // namespace pcr1::database::sqlite
