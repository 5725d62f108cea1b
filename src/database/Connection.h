#pragma once

#include "database/Backend.h"
#include "database/Session.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pcr1::database {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// The module's one database connection. Holds the login handed over by the host, opens the
// plant database, checks the login, and prepares the session after every connect: enables the
// role with the configured role password, sets the language settings and sets the session's
// company from the "DEFAULT COMPANY" parameter.
class Connection {
public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void setDatabase(std::string database) { database_ = std::move(database); }
  void setUserName(std::string user) { userName_ = std::move(user); }
  void setPassword(std::string password) { password_ = std::move(password); }
  // The role password; when never set, it is read from the settings file at open.
  void setRolePassword(std::string password) { rolePassword_ = std::move(password); }
  void setParam(const std::string& name, std::string value) { params_[name] = std::move(value); }
  std::string param(const std::string& name) const;
  const std::string& database() const { return database_; }
  const std::string& userName() const { return userName_; }

  // Connects and runs the session set-up; on any failure the connection stays closed.
  void open();
  // For the plant's own tools (pcr1-plantdb): opens the plant with no station login and no
  // role, as whoever runs the tool can (the folder's files, or the server login libpq finds), and
  // sets the session's language and company 0 as a station's session has them.
  void openForTools();
  void close();
  bool isOpen() const { return backend_ != nullptr; }

  // Transactions: begin() takes the write lock at once so two stations never interleave.
  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;
  // Before the open transaction is reported outside: on the plant folder its pages are written
  // and the space its commit still needs is held, so that commit cannot fail for want of space.
  // Fails (the transaction left open, to be rolled back) when the disk cannot take them. From
  // then on writeSurvivingRollback() writes after the transaction, whatever its fate.
  void sealForCommit();
  // Runs `work` once the current transaction has ended (committed or rolled back), or at once
  // when none is open: for writes that must survive the transaction's fate.
  void afterTransaction(std::function<void(Connection&)> work);
  // Runs `work` now, inside the current transaction when one is open; should that transaction be
  // rolled back, runs it again afterwards so its row survives. A committed transaction pays no
  // commit of its own for it. A failure of `work` inside the transaction does not fail it: `work`
  // runs again after the commit or the rollback, and a failure there is noted
  // (AnotaEscritaPerdida), never thrown.
  void writeSurvivingRollback(std::function<void(Connection&)> work);
  // Runs `work` now, outside any transaction; when it fails, keeps it and runs it again after
  // every later transaction until it is written (the oldest kept are dropped past a bound, with
  // a word). Returns whether it was written now.
  bool writeWhenPossible(std::function<void(Connection&)> work);

  // The staging table's rows as this session holds them: a new session made after a lost one is
  // given them back. Rows written inside a transaction go with its fate.
  void lembraClausulaIn(int chave, const Value& dados) { clausulaIn_.emplace_back(chave, dados); }
  void esqueceClausulaIn(int chave) {
    std::erase_if(clausulaIn_, [chave](const auto& l) { return l.first == chave; });
  }

  Session& session() { return session_; }
  const Session& session() const { return session_; }
  ConnectionBackend& backend();

private:
  // Opens the engine, checks the login and the role and sets the session up for `empresa`; the
  // connection's engine is left as it was when anything fails.
  std::unique_ptr<ConnectionBackend> conecta(double empresa);
  void reconecta();
  void afterConnect(const std::string& rolePassword, double empresa);
  void runDeferred();
  void runRedo();
  void runKept();
  void resetSession();

  std::string database_, userName_, password_;
  std::optional<std::string> rolePassword_;
  std::map<std::string, std::string, CaseInsensitiveLess> params_;
  Session session_;
  std::unique_ptr<ConnectionBackend> backend_;
  bool transacaoAberta_ = false;
  bool selada_ = false;
  std::vector<std::function<void(Connection&)>> guardadas_;
  std::vector<std::pair<int, Value>> clausulaIn_, clausulaInAntesDaTransacao_;
  std::vector<std::function<void(Connection&)>> deferred_;
  std::vector<std::function<void(Connection&)>> redoOnRollback_;
  std::vector<std::function<void(Connection&)>> deferredAfterCommit_;
};

} // namespace pcr1::database
