// The server database behind the engine seam: one libpq connection per module connection, each
// statement text prepared once on it (per set of parameter types) and reused.

#include "database/Backend.h"
#include "database/DatabaseError.h"
#include "database/PrazoConsulta.h"
#include "database/engine/PlantDialect.h"
#include "database/engine/SqlTokens.h"
#include "database/engine/Utf8Text.h"
#include "database/plant/server/DdlServidor.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/postgres/ListaDeSelecao.h"
#include "database/postgres/ParametrosNomeados.h"
#include "database/postgres/PgLink.h"
#include "database/postgres/TiposDoServidor.h"
#include "database/sqlite/ResultColumnName.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

namespace pcr1::database {

namespace {

using postgres::PgLink;

using namespace postgres::tipo;

// The plant's write lock: one key every station takes when a write transaction begins, so
// sequences computed inside it are never shared. It waits longer than a confirmation holds it
// (the traceability service is given at most 12 s) so a station waits instead of failing.
constexpr long long kChaveDeEscrita = 0x7063'7231'0001;

using Resultado = std::unique_ptr<PGresult, decltype(&PQclear)>;

bool contemSemCaixa(std::string_view texto, std::string_view palavra) {
  return std::search(texto.begin(), texto.end(), palavra.begin(), palavra.end(),
                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }) != texto.end();
}

// What the server is told each parameter is. Decimals go as numeric, never float8: compared with a
// numeric column, a float8 would turn the column into float8 and lose its index. A text goes as
// the plant's text columns are (varchar), so a function that takes two values of one type (NVL,
// DECODE, ...) takes a bind and a column together; an empty text is a null of that type, never
// one the server must guess. Only a value with no type at all is left to the statement.
Oid tipoDoParametro(const Value& v) {
  switch (v.type()) {
  case Value::Type::Null: return kDesconhecido;
  case Value::Type::Integer: return kInt8;
  case Value::Type::Float: return kNumeric;
  case Value::Type::DateTime: return kTimestamp;
  case Value::Type::Text: return kVarchar;
  }
  return kDesconhecido;
}

FieldType tipoDaColuna(Oid tipo, int modificador) {
  switch (tipo) {
  case kBool: return FieldType::Int8;
  case kInt2: return FieldType::Int16;
  case kInt4: return FieldType::Int32;
  case kInt8: return FieldType::Int64;
  case kFloat4:
  case kFloat8: return FieldType::Float;
  case kDate:
  case kTimestamp:
  case kTimestampTz: return FieldType::DateTime;
  case kNumeric: {
    if (modificador < 4) return FieldType::Unknown; // no declared scale: the value decides
    const int precisao = ((modificador - 4) >> 16) & 0xffff;
    const int escala = (modificador - 4) & 0xffff;
    if (escala != 0) return FieldType::Float;
    if (precisao <= 2) return FieldType::Int8;
    if (precisao <= 4) return FieldType::Int16;
    if (precisao <= 8) return FieldType::Int32;
    return FieldType::Int64;
  }
  case kBytea:
  case kBit:
  case kVarbit:
  case kVoid: // a routine that returns nothing
    return FieldType::Unknown;
  default: return FieldType::Text;
  }
}

// Whether a select item ends in the name the server gave its column (an alias, or a column).
bool terminaNoNome(std::string_view item, std::string_view nome) {
  const auto tokens = engine::tokenizeSql(item);
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    if (it->blank()) continue;
    if (it->kind == engine::TokenKind::Word) return engine::sameWord(it->text, nome);
    if (it->kind == engine::TokenKind::Quoted && it->text.size() >= 2)
      return it->text.substr(1, it->text.size() - 2) == nome;
    return false;
  }
  return false;
}

// A select item with its parameters (:NAME as written, $n as numbered) all written "?", so an
// item the translation left alone compares equal to its numbered form.
std::string semParametros(std::string_view item) {
  std::string out;
  for (const auto& t : engine::tokenizeSql(item)) {
    const bool numerado = t.kind == engine::TokenKind::Word && t.text.size() > 1 && t.text[0] == '$' &&
                          std::all_of(t.text.begin() + 1, t.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    out += t.kind == engine::TokenKind::Parameter || numerado ? std::string_view("?") : t.text;
  }
  return out;
}

struct Preparado {
  std::string nome;
  std::vector<std::string> colunas;
  std::vector<FieldType> tipos;
};

// A statement text as the server runs it: the plant dialect translated, the parameters numbered.
struct Traduzido {
  postgres::TextoNumerado texto;
  bool usaSysdate = false, defineEmpresa = false;
};

// Statement texts whose translation is kept per connection (see the embedded engine's).
constexpr std::size_t kMaxTraducoes = 4096;

struct Servidor {
  PgLink link;
  Session* sessao;
  std::unordered_map<std::string, std::shared_ptr<Preparado>> preparados;
  std::unordered_map<std::string, std::shared_ptr<const Traduzido>> traducoes;

  std::shared_ptr<const Traduzido> traduz(std::string_view sql) {
    const std::string chave(sql);
    if (auto it = traducoes.find(chave); it != traducoes.end()) return it->second;
    if (traducoes.size() >= kMaxTraducoes) traducoes.clear();
    auto t = std::make_shared<Traduzido>();
    const std::string texto = engine::translatePlantSql(sql, engine::TargetEngine::Server);
    t->texto = postgres::numeraParametros(texto);
    t->usaSysdate = contemSemCaixa(texto, "SYSDATE");
    t->defineEmpresa = contemSemCaixa(texto, "SET_EMPRESA");
    traducoes.emplace(chave, t);
    return t;
  }
  int proximo = 0;
  bool perdida = false;

  Servidor(PgLink l, Session* s) : link(std::move(l)), sessao(s) {}

  std::string ultimoEstado; // SQLSTATE of the last failure

  [[noreturn]] void falha(const PGresult* r) {
    const char* estado = r != nullptr ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    ultimoEstado = estado != nullptr ? estado : "";
    if (PQstatus(link.get()) != CONNECTION_OK) perdida = true;
    postgres::falhaDoServidor(link.get(), r);
  }

  void verificaAberta() const {
    if (perdida) throw DatabaseError("Conexão com o servidor de banco de dados perdida.");
  }

  Resultado executa(const char* sql) {
    verificaAberta();
    Resultado r(PQexec(link.get(), sql), &PQclear);
    const auto estado = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) falha(r.get());
    return r;
  }

  // Runs one statement (never several) with its parameters sent as text.
  void executaUm(const std::string& sql, std::span<const Value> valores = {}) {
    verificaAberta();
    const postgres::TextosDosParametros textos(valores);
    Resultado r(
        PQexecParams(link.get(), sql.c_str(), textos.quantos(), nullptr, textos.ponteiros(), nullptr, nullptr, 0),
        &PQclear);
    const auto estado = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) falha(r.get());
  }

  std::shared_ptr<Preparado> prepara(const std::string& sql, const std::vector<Oid>& tipos,
                                     const std::string& original) {
    std::string chave(tipos.size() * sizeof(Oid) + 1 + sql.size(), '\0');
    if (!tipos.empty()) std::memcpy(chave.data(), tipos.data(), tipos.size() * sizeof(Oid));
    std::memcpy(chave.data() + tipos.size() * sizeof(Oid) + 1, sql.data(), sql.size());
    if (auto it = preparados.find(chave); it != preparados.end()) return it->second;
    verificaAberta();
    auto p = std::make_shared<Preparado>();
    p->nome = fmt::format("pcr1_{}", ++proximo);
    Resultado r(PQprepare(link.get(), p->nome.c_str(), sql.c_str(), static_cast<int>(tipos.size()), tipos.data()),
                &PQclear);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) falha(r.get());
    Resultado d(PQdescribePrepared(link.get(), p->nome.c_str()), &PQclear);
    if (!d || PQresultStatus(d.get()) != PGRES_COMMAND_OK) falha(d.get());
    const int n = PQnfields(d.get());
    std::vector<std::string> itens, traduzidos;
    bool listas = false;
    for (int c = 0; c < n; ++c) {
      std::string nome = PQfname(d.get(), c);
      if (!listas) {
        itens = postgres::itensDaListaDeSelecao(original);
        if (sql != original) traduzidos = postgres::itensDaListaDeSelecao(sql);
        listas = true;
      }
      const auto i = static_cast<std::size_t>(c);
      const bool escritos = static_cast<int>(itens.size()) == n;
      // An expression without a name is named as the user wrote it, also when the translation
      // made it a call the server would name after its function.
      const bool traduzido = escritos && traduzidos.size() == itens.size() &&
                             semParametros(traduzidos[i]) != semParametros(itens[i]) &&
                             !terminaNoNome(traduzidos[i], nome);
      if (escritos && (nome == "?column?" || traduzido)) nome = engine::utf8Upper(itens[i]);
      p->colunas.push_back(sqlite::resultColumnName(nome, original));
      p->tipos.push_back(tipoDaColuna(PQftype(d.get(), c), PQfmod(d.get(), c)));
    }
    preparados.emplace(std::move(chave), p);
    return p;
  }
};

class PostgresStatement final : public StatementBackend {
public:
  PostgresStatement(std::shared_ptr<Servidor> servidor, std::string_view sql)
      : servidor_(std::move(servidor)), original_(sql), traduzido_(servidor_->traduz(sql)), texto_(traduzido_->texto),
        valores_(texto_.nomes.size()), usaSysdate_(traduzido_->usaSysdate), defineEmpresa_(traduzido_->defineEmpresa) {
    servidor_->verificaAberta();
  }

  // Asking for the names is how a caller checks a statement before running it (a stored
  // layout's must be one query): the server is shown the text once, typed as it can infer.
  const std::vector<std::string>& parameterNames() const override {
    if (!conferido_) {
      try {
        servidor_->prepara(texto_.sql, std::vector<Oid>(valores_.size(), kDesconhecido), original_);
      } catch (const DatabaseError&) {
        // Only a text that is not one statement fails here; what the binds' types decide (an
        // overloaded routine, a parameter used as two types) is the run's to say. Inside a
        // transaction the failure has spoilt it, so the run could only say that: this message
        // is the one that tells what is wrong.
        if (servidor_->ultimoEstado == "42601" || PQtransactionStatus(servidor_->link.get()) == PQTRANS_INERROR) throw;
      }
      conferido_ = true;
    }
    return texto_.nomes;
  }

  void bind(std::string_view nome, const Value& valor) override {
    bool achou = false;
    for (std::size_t i = 0; i < texto_.nomes.size(); ++i) {
      const std::string& n = texto_.nomes[i];
      if (n.size() != nome.size() || !std::equal(n.begin(), n.end(), nome.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
          }))
        continue;
      valores_[i] = valor;
      achou = true;
    }
    if (!achou) throw DatabaseError(fmt::format("Parameter '{}' not found", nome));
  }

  bool step() override {
    if (!resultado_) executa();
    ++linha_;
    return linha_ < PQntuples(resultado_.get());
  }

  int columnCount() const override { return static_cast<int>(preparado().colunas.size()); }
  std::string columnName(int c) const override { return preparado().colunas.at(static_cast<std::size_t>(c)); }

  FieldType columnType(int c) const override {
    const FieldType declarado = preparado().tipos.at(static_cast<std::size_t>(c));
    if (declarado != FieldType::Unknown || !resultado_ || linha_ >= PQntuples(resultado_.get())) return declarado;
    const Value v = column(c);
    if (v.type() == Value::Type::Integer) return FieldType::Int64;
    if (v.type() == Value::Type::Float) return FieldType::Float;
    return FieldType::Unknown;
  }

  Value column(int c) const override { return postgres::valorDoResultado(resultado_.get(), linha_, c); }

  std::int64_t changes() const override { return changes_; }

private:
  const Preparado& preparado() const {
    if (!preparado_) {
      std::vector<Oid> tipos;
      tipos.reserve(valores_.size());
      for (const auto& v : valores_) tipos.push_back(tipoDoParametro(v));
      preparado_ = servidor_->prepara(texto_.sql, tipos, original_);
    }
    return *preparado_;
  }

  void executa() {
    const Preparado& p = preparado();
    Servidor& s = *servidor_;
    // A test that replaced the session's clock gives the server its time.
    if (usaSysdate_ && !s.sessao->relogioDoSistemaEmUso()) {
      const Value agora[] = {Value(s.sessao->clock())};
      s.executaUm("SELECT set_config('pcr1.agora', $1, false)", agora);
    }
    const auto prazo = PrazoConsulta::restante();
    if (prazo) s.executaUm(fmt::format("SET statement_timeout = {}", prazo->count()));

    const postgres::TextosDosParametros textos(valores_);
    resultado_.reset(
        PQexecPrepared(s.link.get(), p.nome.c_str(), textos.quantos(), textos.ponteiros(), nullptr, nullptr, 0));
    const auto estado = resultado_ ? PQresultStatus(resultado_.get()) : PGRES_FATAL_ERROR;
    if (prazo && PQstatus(s.link.get()) == CONNECTION_OK && PQtransactionStatus(s.link.get()) != PQTRANS_INERROR) {
      Resultado volta(PQexec(s.link.get(), "RESET statement_timeout"), &PQclear); // the session's own
    }
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) {
      const Resultado falhou = std::move(resultado_);
      resultado_.reset(PQmakeEmptyPGresult(nullptr, PGRES_EMPTY_QUERY));
      if (prazo && PrazoConsulta::esgotado()) throw DatabaseError("Comando interrompido: o prazo terminou.");
      // A sequence the plant lacks is said as the plant's engine says it (callers look for it).
      const char* estadoSql = falhou ? PQresultErrorField(falhou.get(), PG_DIAG_SQLSTATE) : nullptr;
      if (estadoSql != nullptr && std::string_view(estadoSql) == "42P01" && contemSemCaixa(original_, "NEXTVAL"))
        throw DatabaseError("ORA-02289: sequence does not exist");
      s.falha(falhou.get());
    }
    const char* alteradas = PQcmdTuples(resultado_.get());
    changes_ = alteradas != nullptr && *alteradas != '\0' ? std::stoll(alteradas) : 0;
    if (defineEmpresa_) lembraEmpresa();
  }

  // The company lives on the server; the module keeps a copy so a new connection can be given it.
  void lembraEmpresa() {
    Resultado r(PQexec(servidor_->link.get(), "SELECT pcr1.GET_EMPRESA()::text"), &PQclear);
    if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1 && PQgetisnull(r.get(), 0, 0) == 0)
      servidor_->sessao->empresa = std::strtod(PQgetvalue(r.get(), 0, 0), nullptr);
  }

  std::shared_ptr<Servidor> servidor_;
  std::string original_;
  std::shared_ptr<const Traduzido> traduzido_;
  const postgres::TextoNumerado& texto_;
  std::vector<Value> valores_;
  mutable std::shared_ptr<Preparado> preparado_;
  mutable bool conferido_ = false;
  Resultado resultado_{nullptr, &PQclear};
  int linha_ = -1;
  std::int64_t changes_ = 0;
  bool usaSysdate_, defineEmpresa_;
};

class PostgresConnection final : public ConnectionBackend {
public:
  explicit PostgresConnection(std::shared_ptr<Servidor> servidor) : servidor_(std::move(servidor)) {}

  std::unique_ptr<StatementBackend> prepare(std::string_view sql) override {
    return std::make_unique<PostgresStatement>(servidor_, sql);
  }

  void execute(std::string_view sql) override { servidor_->executa(std::string(sql).c_str()); }

  void begin() override {
    // Read committed whatever the database's default: every statement after the lock sees the
    // rows the previous holder committed (a snapshot taken before the lock was granted would not,
    // and two stations would take the same sequence).
    servidor_->executa("BEGIN ISOLATION LEVEL READ COMMITTED");
    try {
      // The wait is the session's lock_timeout ([server] of pcr1.conf).
      servidor_->executa(fmt::format("SELECT pg_advisory_xact_lock({})", kChaveDeEscrita).c_str());
    } catch (...) {
      rollback();
      throw;
    }
  }

  void commit() override {
    if (PQtransactionStatus(servidor_->link.get()) == PQTRANS_IDLE)
      throw DatabaseError("Não há transação aberta para confirmar.");
    // A transaction in which a statement failed cannot commit: the server would answer a COMMIT
    // with a rollback and no error, and the caller would take it for a commit.
    if (PQtransactionStatus(servidor_->link.get()) == PQTRANS_INERROR) {
      rollback();
      throw DatabaseError("A transação foi desfeita: um comando dela falhou no servidor.");
    }
    Resultado r = servidor_->executa("COMMIT");
    if (std::string_view(PQcmdStatus(r.get())) != "COMMIT")
      throw DatabaseError("A transação foi desfeita pelo servidor de banco de dados.");
  }

  void rollback() override {
    if (servidor_->perdida || PQstatus(servidor_->link.get()) != CONNECTION_OK) return; // the server undid it
    if (inTransaction()) servidor_->executa("ROLLBACK");
  }

  bool inTransaction() const override {
    if (servidor_->perdida) return false;
    const auto estado = PQtransactionStatus(servidor_->link.get());
    return estado == PQTRANS_INTRANS || estado == PQTRANS_INERROR || estado == PQTRANS_ACTIVE;
  }

  bool loginDoServidor() const override { return true; }

  void habilitaPapel(const std::string& papel) override {
    const bool nome = !papel.empty() && std::all_of(papel.begin(), papel.end(),
                                                    [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
    if (!nome) throw DatabaseError("Papel inválido");
    servidor_->executa(fmt::format("SET ROLE {}", papel).c_str());
    // Made under the role, which then owns it; each session keeps its own lists.
    servidor_->executa(plant::clausulaInServidor().c_str());
  }

  bool perdida() const override {
    if (!servidor_->perdida && PQstatus(servidor_->link.get()) != CONNECTION_OK) servidor_->perdida = true;
    return servidor_->perdida;
  }

private:
  std::shared_ptr<Servidor> servidor_;
};

} // namespace

std::unique_ptr<ConnectionBackend> openPostgresBackend(const std::string& address, const Credenciais& credenciais,
                                                       Session& session) {
  auto servidor = std::make_shared<Servidor>(
      // The server folds the plant's unquoted login names to lower case, as it made them.
      PgLink(address, postgres::Login{credenciais.usuario.empty() ? std::string()
                                                                  : plant::nomeDoLoginServidor(credenciais.usuario),
                                      credenciais.senha, credenciais.caFile, credenciais.sessao}),
      &session);
  return std::make_unique<PostgresConnection>(std::move(servidor));
}

} // namespace pcr1::database
