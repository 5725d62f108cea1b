#pragma once

#include "database/FieldType.h"
#include "database/Query.h"
#include "database/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace pcr1::traceability {

// The rows of one result held in memory with a cursor that can go to the first, next and last
// row, as the service operations walk their data sets. Columns are found without regard to
// case; at the end (or in a set without rows) every field reads as null.
class ResultSet {
public:
  ResultSet() = default;
  ResultSet(std::vector<std::string> names, std::vector<database::FieldType> types,
            std::vector<std::vector<database::Value>> rows);
  // Runs the statement and reads all its rows; the cursor stands on the first.
  static ResultSet read(database::Query& query);

  bool eof() const { return row_ >= rows_.size(); }
  bool isEmpty() const { return rows_.empty(); }
  int recordCount() const { return static_cast<int>(rows_.size()); }
  void first() { row_ = 0; }
  void next() {
    if (!eof()) ++row_;
  }
  void last() { row_ = rows_.empty() ? 0 : rows_.size() - 1; }

  int fieldCount() const { return static_cast<int>(names_.size()); }
  const std::string& fieldName(int i) const { return names_.at(static_cast<std::size_t>(i)); }
  database::FieldType fieldType(int i) const { return types_.at(static_cast<std::size_t>(i)); }
  // -1 when there is no such column.
  int fieldIndex(std::string_view name) const;
  bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }
  const database::Value& field(int i) const;
  // Raises "Field 'NAME' not found" when there is no such column.
  const database::Value& field(std::string_view name) const;

private:
  std::vector<std::string> names_;
  std::vector<database::FieldType> types_;
  std::vector<std::vector<database::Value>> rows_;
  std::size_t row_ = 0;
};

} // namespace pcr1::traceability
