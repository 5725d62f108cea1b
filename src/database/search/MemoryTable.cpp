/*
 * Copies a query's whole result into vectors of column names and rows, so the dialogs can reread,
 * mark and move through it without keeping the query open. open replaces any earlier result. value
 * and setValue check both indexes and raise DatabaseError outside them. setCurrent keeps the
 * current row within the rows.
 */
#include "database/search/MemoryTable.h"

#include "database/DatabaseError.h"
#include "database/Query.h"

#include <algorithm>
#include <cctype>

namespace pcr1::database::search {

void MemoryTable::open(Connection& connection, const std::string& sql, const Binds& binds) {
  // Closing first, and assigning the members only after every row was read, leaves the table
  // closed and empty when binding, opening or reading raises.
  close();
  Query q(connection, sql);
  for (const auto& [name, value] : binds) q.bind(name, value);
  q.open();
  std::vector<std::string> names;
  for (int i = 0; i < q.fieldCount(); ++i) names.push_back(q.fieldName(i));
  std::vector<std::vector<Value>> rows;
  for (; !q.eof(); q.next()) {
    std::vector<Value> row;
    row.reserve(names.size());
    for (int i = 0; i < q.fieldCount(); ++i) row.push_back(q.field(i));
    rows.push_back(std::move(row));
  }
  names_ = std::move(names);
  rows_ = std::move(rows);
  current_ = rows_.empty() ? -1 : 0;
  active_ = true;
}

void MemoryTable::close() {
  names_.clear();
  rows_.clear();
  current_ = -1;
  active_ = false;
}

int MemoryTable::indexOf(std::string_view name) const {
  const auto same = [name](const std::string& n) {
    return n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
             return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
  };
  const auto it = std::find_if(names_.begin(), names_.end(), same);
  return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

const Value& MemoryTable::value(int row, int column) const {
  if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
    throw DatabaseError("Posição fora do resultado da pesquisa.");
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void MemoryTable::setValue(int row, int column, Value v) {
  if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
    throw DatabaseError("Posição fora do resultado da pesquisa.");
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(v);
}

std::string textoCampo(const Value& v) {
  if (v.isNull()) return {};
  if (v.type() == Value::Type::DateTime) {
    const DateTime d = v.asDateTime();
    // A value equal to its own date part, that is with no time of day, prints as the date alone;
    // any other value prints the date and the time.
    return d == d.date() ? d.toBr() : d.toBrDateTime();
  }
  return v.asText();
}

void MemoryTable::setCurrent(int row) {
  if (rows_.empty()) return;
  // With 5 rows, setCurrent(9) gives 4 and setCurrent(-3) gives 0; an empty table keeps -1 through
  // the return above.
  current_ = std::clamp(row, 0, recordCount() - 1);
}

} // namespace pcr1::database::search
