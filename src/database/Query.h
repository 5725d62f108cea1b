#pragma once

#include "database/Connection.h"
#include "database/FieldType.h"
#include "database/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database {

// One statement made for one call: parameters bound by name (":NAME", compared without regard
// to case), rows read forwards. Released with the object on every path.
class Query {
public:
  Query(Connection& connection, std::string sql);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Typed binds, as the callers' parameter types say.
  Query& bind(std::string_view name, const Value& value);
  Query& bindFloat(std::string_view name, double v) { return bind(name, Value(v)); }
  Query& bindInteger(std::string_view name, std::int64_t v) { return bind(name, Value(static_cast<long long>(v))); }
  Query& bindText(std::string_view name, std::string v) { return bind(name, Value(std::move(v))); }
  Query& bindDate(std::string_view name, DateTime v) { return bind(name, Value(v)); }
  Query& bindNull(std::string_view name) { return bind(name, Value()); }

  const std::vector<std::string>& parameterNames();
  bool hasParameter(std::string_view name);
  // The value bound to a parameter (null when never bound).
  Value parameter(std::string_view name) const;

  // Runs the statement and stands on the first row (eof() when there is none).
  Query& open();
  bool eof() const { return eof_; }
  void next();
  // Runs a statement that returns no rows; the number of rows it changed.
  std::int64_t execSql();
  // Opens and reads every row; returns the row count.
  int recordCount();

  int fieldCount() const { return static_cast<int>(names_.size()); }
  // Result names: a name repeated within one result gets "_1", "_2" ... appended.
  const std::string& fieldName(int i) const { return names_.at(static_cast<std::size_t>(i)); }
  FieldType fieldType(int i) const;
  bool hasField(std::string_view name) const;
  const Value& field(int i) const;
  // Raises "Field 'NAME' not found" when the result has no such column.
  const Value& field(std::string_view name) const;

  const std::string& sql() const { return sql_; }

private:
  void prepare();
  void readRow();
  int indexOf(std::string_view name) const;

  Connection& connection_;
  std::string sql_;
  std::unique_ptr<StatementBackend> stmt_;
  std::vector<std::pair<std::string, Value>> binds_;
  std::vector<std::string> names_;
  std::vector<FieldType> types_;
  std::vector<Value> row_;
  bool eof_ = true;
  bool opened_ = false;
};

// Rolls back in the destructor unless committed; never throws from it.
class Transaction {
public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();
  void rollback();

private:
  Connection& connection_;
  bool open_ = true;
};

} // namespace pcr1::database
