#pragma once

// The engine seam of the data-access layer. Only Connection and Query talk to it; a backend
// (SQLite today) implements it, and nothing above this folder sees the engine.

#include "database/FieldType.h"
#include "database/SessaoServidor.h"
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
  // Before a transaction is reported outside (and so must not fail at its commit any more):
  // writes what the commit would write where the engine can, and holds the space the commit still
  // needs. Fails when that cannot be done, the transaction still open and unreported. Returns
  // whether the engine did so; from then on nothing more should be written in the transaction.
  virtual bool sealForCommit() { return false; }

  // Whether the engine itself authenticated the login (a server database); the embedded plant
  // checks its logins against VORTA.DB_USER instead.
  virtual bool loginDoServidor() const { return false; }
  // After the role password was checked: takes on the role's privileges where the engine keeps
  // them (the server), nothing on the embedded plant.
  virtual void habilitaPapel(const std::string& /*papel*/) {}
  // Whether the engine is gone (a server restarted, a network cut, a session ended by an
  // administrator): the connection must be made again before anything else runs.
  virtual bool perdida() const { return false; }
};

// The login the engine is opened with; the embedded plant reads no part of it.
struct Credenciais {
  std::string usuario, senha;
  std::string caFile;    // [database] ca_file
  SessaoServidor sessao; // [server]
};

// Opens the plant database named by `database` for `session`: a plant folder, or a server
// address (postgresql://...). Fails with a clear message, creating nothing, when the folder or a
// schema file is missing or the server refuses.
std::unique_ptr<ConnectionBackend> openBackend(const std::string& database, const Credenciais& credenciais,
                                               Session& session);
std::unique_ptr<ConnectionBackend> openSqliteBackend(const std::string& database, Session& session);
std::unique_ptr<ConnectionBackend> openPostgresBackend(const std::string& address, const Credenciais& credenciais,
                                                       Session& session);

} // namespace pcr1::database
