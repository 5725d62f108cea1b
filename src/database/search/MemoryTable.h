#pragma once

// A search result copied into memory, as the dialogs' grids show it: the column names and every
// row, a current row, and values that can be changed in place (the selection column).

#include "database/Connection.h"
#include "database/Value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pcr1::database::search {

class MemoryTable {
public:
  using Binds = std::vector<std::pair<std::string, Value>>;

  // Runs the statement and copies its result; on failure the table is left closed and empty.
  void open(Connection& connection, const std::string& sql, const Binds& binds = {});
  void close();
  bool active() const { return active_; }

  int fieldCount() const { return static_cast<int>(names_.size()); }
  const std::string& fieldName(int i) const { return names_.at(static_cast<std::size_t>(i)); }
  const std::vector<std::string>& fieldNames() const { return names_; }
  // Position of a column by name, compared without regard to case; -1 when there is none.
  int indexOf(std::string_view name) const;

  int recordCount() const { return static_cast<int>(rows_.size()); }
  const Value& value(int row, int column) const;
  void setValue(int row, int column, Value v);

  // The current row: 0 after opening, -1 while the table is empty.
  int current() const { return current_; }
  void setCurrent(int row);

private:
  std::vector<std::string> names_;
  std::vector<std::vector<Value>> rows_;
  int current_ = -1;
  bool active_ = false;
};

// A field's text as the grid shows it and the multi-select dialog answers it: empty for null,
// dates as dd/mm/yyyy with the time only when there is one.
std::string textoCampo(const Value& v);

} // namespace pcr1::database::search
