/*
 * Runs a backend statement through the connection. Query gathers binds by name; open() drops any
 * earlier statement, prepares a new one, applies the binds, names the result columns and steps
 * onto the first row. next() steps on, and readRow copies the current row into row_, fixing each
 * column's type the first time a row is read. Transaction begins in its constructor and rolls back
 * in its destructor unless commit or rollback already ran.
 */
#include "database/Query.h"

#include "database/DatabaseError.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace pcr1::database {

namespace {
// Folds case byte by byte, so only single-byte letters compare without regard to case.
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}
} // namespace

Query::Query(Connection& connection, std::string sql) : connection_(connection), sql_(std::move(sql)) {}

Query::~Query() = default;

void Query::prepare() {
  // Prepares lazily and only once, so parameterNames can be asked before open().
  if (!stmt_) stmt_ = connection_.backend().prepare(sql_);
}

Query& Query::bind(std::string_view name, const Value& value) {
  // Binding a name again, in any letter case, replaces its value and keeps the first spelling and
  // position.
  auto it = std::find_if(binds_.begin(), binds_.end(), [&](const auto& b) { return equalsNoCase(b.first, name); });
  if (it != binds_.end())
    it->second = value;
  else
    binds_.emplace_back(std::string(name), value);
  return *this;
}

const std::vector<std::string>& Query::parameterNames() {
  prepare();
  return stmt_->parameterNames();
}

bool Query::hasParameter(std::string_view name) {
  const auto& names = parameterNames();
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return equalsNoCase(n, name); });
}

Value Query::parameter(std::string_view name) const {
  auto it = std::find_if(binds_.begin(), binds_.end(), [&](const auto& b) { return equalsNoCase(b.first, name); });
  return it == binds_.end() ? Value() : it->second;
}

Query& Query::open() {
  // A statement object is made again for every run: an earlier run's cursor never leaks into this one.
  stmt_.reset();
  prepare();
  for (const auto& [name, value] : binds_) stmt_->bind(name, value);
  names_.clear();
  types_.clear();
  const int n = stmt_->columnCount();
  for (int i = 0; i < n; ++i) {
    std::string name = stmt_->columnName(i);
    // Repeated result names are told apart the way the data layer always has: NAME, NAME_1, NAME_2 ...
    if (std::any_of(names_.begin(), names_.end(), [&](const std::string& x) { return equalsNoCase(x, name); })) {
      // Tries suffixes until one is free among the names already taken. Example: the columns ID,
      // ID, ID_1 become ID, ID_1 and ID_1_1.
      for (int k = 1;; ++k) {
        std::string candidate = fmt::format("{}_{}", name, k);
        if (std::none_of(names_.begin(), names_.end(),
                         [&](const std::string& x) { return equalsNoCase(x, candidate); })) {
          name = std::move(candidate);
          break;
        }
      }
    }
    names_.push_back(std::move(name));
  }
  opened_ = true;
  // opened_ is set before stepping, so field() works on an empty result and returns nulls.
  eof_ = !stmt_->step();
  // Types stay Unknown until readRow takes them from the backend at the first row read.
  types_.resize(names_.size(), FieldType::Unknown);
  readRow();
  return *this;
}

void Query::readRow() {
  // Clears the row to nulls on every call, so at eof each field reads as null.
  row_.assign(names_.size(), Value());
  if (eof_) return;
  for (int i = 0; i < fieldCount(); ++i) {
    const auto idx = static_cast<std::size_t>(i);
    if (types_[idx] == FieldType::Unknown) types_[idx] = stmt_->columnType(i);
    row_[idx] = stmt_->column(i);
  }
}

void Query::next() {
  if (eof_) return;
  eof_ = !stmt_->step();
  readRow();
}

// Steps through any rows so that the statement has finished before its change count is read.
std::int64_t Query::execSql() {
  open();
  while (!eof_) next();
  return stmt_->changes();
}

// Runs the statement again through open() and leaves the query at eof, so the row it was standing
// on is lost.
int Query::recordCount() {
  open();
  int n = 0;
  while (!eof_) {
    ++n;
    next();
  }
  return n;
}

// An out-of-range index raises std::out_of_range from at(), not DatabaseError.
FieldType Query::fieldType(int i) const { return types_.at(static_cast<std::size_t>(i)); }

int Query::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (equalsNoCase(names_[i], name)) return static_cast<int>(i);
  return -1;
}

bool Query::hasField(std::string_view name) const { return indexOf(name) >= 0; }

const Value& Query::field(int i) const {
  if (!opened_) throw DatabaseError("Query is not open");
  return row_.at(static_cast<std::size_t>(i));
}

const Value& Query::field(std::string_view name) const {
  const int i = indexOf(name);
  if (i < 0) throw DatabaseError(fmt::format("Field '{}' not found", name));
  return field(i);
}

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.rollback();
  } catch (...) {
    // A destructor must not throw; the engine has already given up the transaction.
  }
}

// open_ is cleared only after the commit returns, so a commit that throws is still rolled back by
// the destructor.
void Transaction::commit() {
  connection_.commit();
  open_ = false;
}

void Transaction::rollback() {
  // open_ is cleared first, so a rollback that throws is not tried again in the destructor.
  open_ = false;
  connection_.rollback();
}

} // namespace pcr1::database
