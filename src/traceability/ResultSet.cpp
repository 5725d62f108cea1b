/*
 * Holds a query's rows in memory and answers field lookups, by name or by index, for the row under
 * the cursor. read fills it once from a Query, and after that no call here goes back to the query.
 */
#include "traceability/ResultSet.h"

#include "database/DatabaseError.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace pcr1::traceability {

using database::Value;

namespace {

// An ASCII case-insensitive comparison, so "Peso" and "PESO" name the same column.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// One shared null value, returned for every field read past the last row.
const Value& nullValue() {
  static const Value null;
  return null;
}

} // namespace

ResultSet::ResultSet(std::vector<std::string> names, std::vector<database::FieldType> types,
                     std::vector<std::vector<Value>> rows)
    : names_(std::move(names)), types_(std::move(types)), rows_(std::move(rows)) {
  // Types are padded with Unknown, or cut, so there is exactly one per name.
  types_.resize(names_.size(), database::FieldType::Unknown);
}

ResultSet ResultSet::read(database::Query& query) {
  query.open();
  std::vector<std::vector<Value>> rows;
  std::vector<database::FieldType> types(static_cast<std::size_t>(query.fieldCount()), database::FieldType::Unknown);
  while (!query.eof()) {
    std::vector<Value> row;
    row.reserve(types.size());
    for (int i = 0; i < query.fieldCount(); ++i) {
      row.push_back(query.field(i));
      auto& type = types[static_cast<std::size_t>(i)];
      // A column's type comes from the first row that reports one; with no rows every type stays
      // Unknown.
      if (type == database::FieldType::Unknown) type = query.fieldType(i);
    }
    rows.push_back(std::move(row));
    query.next();
  }
  std::vector<std::string> names;
  // Names are read after the rows, from the same open query.
  for (int i = 0; i < query.fieldCount(); ++i) names.push_back(query.fieldName(i));
  return ResultSet(std::move(names), std::move(types), std::move(rows));
}

int ResultSet::fieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (sameName(names_[i], name)) return static_cast<int>(i);
  return -1;
}

const Value& ResultSet::field(int i) const {
  if (eof()) return nullValue();
  // An index out of range throws std::out_of_range from at().
  return rows_[row_].at(static_cast<std::size_t>(i));
}

const Value& ResultSet::field(std::string_view name) const {
  const int i = fieldIndex(name);
  if (i < 0) throw database::DatabaseError(fmt::format("Field '{}' not found", name));
  return field(i);
}

} // namespace pcr1::traceability
