#pragma once

// The engine seam of the data-access layer. Only Connection and Query talk to it; a backend
// (SQLite today) implements it, and nothing above this folder sees the engine.

#include "database/FieldType.h"
#include "database/Session.h"
#include "database/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database {

class StatementBackend {
public:
  virtual ~StatementBackend() = default;
  // Distinct parameter names without the colon, in order of first appearance.
  virtual const std::vector<std::string>& parameterNames() const = 0;
  // Binds every occurrence of the parameter; the name is compared without regard to case.
  virtual void bind(std::string_view name, const Value& value) = 0;
  virtual bool step() = 0; // true while there is a row
  virtual int columnCount() const = 0;
  virtual std::string columnName(int column) const = 0;
  virtual FieldType columnType(int column) const = 0;
  virtual Value column(int column) const = 0;
  virtual std::int64_t changes() const = 0;
};

class ConnectionBackend {
public:
  virtual ~ConnectionBackend() = default;
  virtual std::unique_ptr<StatementBackend> prepare(std::string_view sql) = 0;
  virtual void execute(std::string_view sql) = 0; // one or more statements, no parameters
  virtual void begin() = 0;                       // waits for the write lock (writers serialise)
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;
};

// Opens the plant database named by `database` (a folder) for `session`. Fails with a clear
// message, creating nothing, when the folder or a schema file is missing.
std::unique_ptr<ConnectionBackend> openBackend(const std::string& database, Session& session);

} // namespace pcr1::database
