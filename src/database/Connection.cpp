#include "database/Connection.h"

#include "database/DatabaseError.h"
#include "database/EscritaPerdida.h"
#include "database/PasswordHash.h"
#include "database/Query.h"
#include "database/Settings.h"
#include "database/SharedHelpers.h"

#include <algorithm>
#include <cctype>

namespace pcr1::database {

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The company code as the session set-up reads it: the module writes decimals with a comma,
// and anything that is not such a number (an empty text included) counts as company 0.
double companyOf(const std::string& text) {
  std::string s = text;
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  s = s.substr(b, s.find_last_not_of(' ') - b + 1);
  if (s.find('.') != std::string::npos) return 0;
  std::replace(s.begin(), s.end(), ',', '.');
  double v = 0;
  return parseNumber(s, v) ? v : 0;
}

constexpr const char* kRole = "VORTA_USER";

} // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::toupper(x) < std::toupper(y);
  });
}

Connection::Connection() = default;

Connection::~Connection() {
  try {
    close();
  } catch (...) {
  }
}

std::string Connection::param(const std::string& name) const {
  const auto it = params_.find(name);
  return it == params_.end() ? std::string() : it->second;
}

void Connection::open() {
  close();
  resetSession();
  try {
    backend_ = conecta(companyOf(param("DEFAULT COMPANY")));
  } catch (...) {
    resetSession();
    throw;
  }
}

void Connection::openForTools() {
  close();
  resetSession();
  try {
    const Settings settings = Settings::load();
    backend_ = openBackend(settings.resolveDatabase(database_), Credenciais{{}, {}, settings.databaseCaFile}, session_);
    Query(*this, "SELECT SET_NLS_PARAMETERS()").open();
    Query(*this, "SELECT SET_EMPRESA(0)").open();
  } catch (...) {
    backend_.reset();
    resetSession();
    throw;
  }
}

std::unique_ptr<ConnectionBackend> Connection::conecta(double empresa) {
  const Settings settings = Settings::load();
  const std::string database = settings.resolveDatabase(database_);
  auto backend =
      openBackend(database, Credenciais{userName_, password_, settings.databaseCaFile, settings.servidor}, session_);
  // The statements below run on the new engine before it is the connection's own.
  std::swap(backend, backend_);
  try {
    // A server database authenticated the login itself; the embedded plant checks its own.
    if (!backend_->loginDoServidor()) {
      Query login(*this, "SELECT PASSWORD_HASH FROM VORTA.DB_USER WHERE USER_NAME = :USER_NAME");
      login.bindText("USER_NAME", upper(userName_)).open();
      if (login.eof() || !verifyPassword(password_, login.field(0).asText()))
        throw DatabaseError("ORA-01017: usuário ou senha inválidos; acesso negado");
    }
    session_.userName = upper(userName_);
    if (!rolePassword_ && !settings.rolePassword)
      throw DatabaseError("A senha do papel VORTA_USER não está configurada: informe role_password na seção "
                          "[database] do arquivo pcr1.conf.");
    afterConnect(rolePassword_ ? *rolePassword_ : *settings.rolePassword, empresa);
  } catch (...) {
    std::swap(backend, backend_);
    throw;
  }
  std::swap(backend, backend_);
  return backend;
}

void Connection::resetSession() {
  // The server clock is the engine's, not the session's: it survives a reconnect.
  auto clock = std::move(session_.clock);
  session_ = Session{};
  session_.clock = std::move(clock);
}

void Connection::afterConnect(const std::string& rolePassword, double empresa) {
  // The role is checked against the plant's stored hash; the password never enters a statement.
  {
    Query role(*this, "SELECT PASSWORD_HASH FROM VORTA.DB_ROLE WHERE ROLE_NAME = :ROLE_NAME");
    role.bindText("ROLE_NAME", kRole).open();
    if (role.eof() || !verifyPassword(rolePassword, role.field(0).asText()))
      throw DatabaseError("ORA-01979: senha ausente ou inválida para o papel 'VORTA_USER'");
  }
  backend_->habilitaPapel(kRole);
  Query(*this, "SELECT SET_NLS_PARAMETERS()").open();
  Query setEmpresa(*this, "SELECT SET_EMPRESA(:empresa)");
  setEmpresa.bindFloat("empresa", empresa).open();
  session_.empresa = empresa;
}

void Connection::close() {
  transacaoAberta_ = false;
  if (!backend_) return;
  try {
    if (backend_->inTransaction()) backend_->rollback();
  } catch (...) {
  }
  // The logs of a transaction cut short by closing are still written, then the engine goes.
  runRedo();
  runDeferred();
  backend_.reset();
}

ConnectionBackend& Connection::backend() {
  if (!backend_) throw DatabaseError("Connection is closed");
  if (backend_->perdida()) {
    // A transaction the server lost is not carried on in another session: whatever it wrote is
    // gone, and what follows would commit on its own. It must be rolled back first.
    if (transacaoAberta_)
      throw DatabaseError("Conexão com o servidor de banco de dados perdida: a transação foi desfeita.");
    reconecta();
  }
  return *backend_;
}

void Connection::reconecta() {
  // The session comes back as the station left it: company, language settings and the lists of
  // the staging table.
  auto novo = conecta(session_.empresa);
  backend_ = std::move(novo);
  for (const auto& [chave, dados] : clausulaIn_) GravaLinhaClausulaIn(*this, chave, dados);
}

void Connection::begin() {
  backend().begin();
  transacaoAberta_ = true;
  selada_ = false;
  clausulaInAntesDaTransacao_ = clausulaIn_;
}

void Connection::commit() {
  // A transaction the server lost fails here and stays open until rolled back: taken first,
  // before the flag goes, backend() would otherwise reconnect and send the COMMIT to a new
  // session, which answers it as a success with nothing written.
  ConnectionBackend& engine = backend();
  // The flag goes whatever the outcome: a failed commit leaves nothing open on the engine.
  transacaoAberta_ = false;
  selada_ = false;
  try {
    engine.commit();
  } catch (...) {
    // An engine that took the transaction back itself (a full disk at COMMIT, a file replaced)
    // gets the rollback's bookkeeping: the logs written inside it are written again.
    bool aberta = true;
    try {
      aberta = !engine.perdida() && engine.inTransaction();
    } catch (...) {
      aberta = false;
    }
    if (!aberta) {
      transacaoAberta_ = true;
      try {
        rollback();
      } catch (...) {
        // The commit's own failure is the one to tell.
      }
    }
    throw;
  }
  redoOnRollback_.clear();
  for (auto& work : deferredAfterCommit_) deferred_.push_back(std::move(work));
  deferredAfterCommit_.clear();
  runDeferred();
}

void Connection::rollback() {
  if (transacaoAberta_) clausulaIn_ = clausulaInAntesDaTransacao_;
  transacaoAberta_ = false;
  selada_ = false;
  if (!backend_) throw DatabaseError("Connection is closed");
  // A lost server has already undone the transaction; the logs below reconnect to be written.
  if (!backend_->perdida()) backend_->rollback();
  deferredAfterCommit_.clear();
  runRedo();
  runDeferred();
}

void Connection::writeSurvivingRollback(std::function<void(Connection&)> work) {
  if (!inTransaction()) {
    work(*this);
    return;
  }
  // A sealed transaction takes no more pages: the row follows it, committed or rolled back.
  if (selada_) {
    deferredAfterCommit_.push_back(work);
    redoOnRollback_.push_back(std::move(work));
    return;
  }
  // Undone alone when it fails: a server database would otherwise refuse every later statement
  // of the transaction.
  try {
    backend().execute("SAVEPOINT PCR1_ESCRITA");
    work(*this);
    backend().execute("RELEASE SAVEPOINT PCR1_ESCRITA");
  } catch (...) {
    try {
      if (backend_ && !backend_->perdida() && backend_->inTransaction())
        backend_->execute("ROLLBACK TO SAVEPOINT PCR1_ESCRITA");
    } catch (...) {
      // The transaction's own fate decides now; the row is kept below either way.
    }
    // The row is written again whatever the transaction's fate: after a rollback with the others,
    // after a commit on its own (where a second failure is said, never swallowed).
    deferredAfterCommit_.push_back(work);
  }
  redoOnRollback_.push_back(std::move(work));
}

void Connection::sealForCommit() { selada_ = inTransaction() && backend().sealForCommit(); }

bool Connection::writeWhenPossible(std::function<void(Connection&)> work) {
  if (!inTransaction()) {
    try {
      work(*this);
      return true;
    } catch (const std::exception& e) {
      AnotaEscritaPerdida(std::string(e.what()) + " (guardado: nova tentativa após a próxima gravação)");
    }
  }
  constexpr std::size_t kMaximoGuardadas = 64;
  if (guardadas_.size() >= kMaximoGuardadas) {
    guardadas_.erase(guardadas_.begin());
    AnotaEscritaPerdida("Uma gravação guardada para nova tentativa foi descartada (limite de guardadas atingido).");
  }
  guardadas_.push_back(std::move(work));
  return false;
}

void Connection::runKept() {
  auto pending = std::move(guardadas_);
  guardadas_.clear();
  for (auto& work : pending) {
    try {
      work(*this);
    } catch (const std::exception&) {
      // Said once when it was kept; it waits for the next transaction's end.
      guardadas_.push_back(std::move(work));
    }
  }
}

void Connection::runRedo() {
  auto pending = std::move(redoOnRollback_);
  redoOnRollback_.clear();
  if (!backend_) return;
  for (auto& work : pending) {
    try {
      work(*this);
    } catch (const std::exception& e) {
      AnotaEscritaPerdida(e.what());
    }
  }
}

bool Connection::inTransaction() const {
  return backend_ && (backend_->perdida() ? transacaoAberta_ : backend_->inTransaction());
}

void Connection::afterTransaction(std::function<void(Connection&)> work) {
  if (inTransaction())
    deferred_.push_back(std::move(work));
  else
    work(*this);
}

void Connection::runDeferred() {
  auto pending = std::move(deferred_);
  deferred_.clear();
  if (!backend_) return; // closed: nothing can be written any more
  runKept();
  for (auto& work : pending) {
    try {
      work(*this);
    } catch (const std::exception& e) {
      // Deferred writes are logs; their failure must not turn a finished transaction into a
      // failed one, nor go unsaid.
      AnotaEscritaPerdida(e.what());
    }
  }
}

} // namespace pcr1::database
