#include "database/postgres/PgLink.h"

#include "database/DatabaseError.h"
#include "database/ExcertoDaEntrada.h"
#include "database/postgres/EnderecoServidor.h"
#include "database/postgres/TiposDoServidor.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>

#include <fmt/format.h>

namespace pcr1::database::postgres {

namespace {

using namespace tipo;

// A server that does not answer is given up on in this time, so the station says so instead
// of hanging on a cut network.
constexpr const char* kConnectTimeoutSeconds = "5";

using Resultado = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string semQuebraFinal(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// What the plant's engine would say for the conditions the station and its tests tell apart.
std::string textoOracle(const std::string& estado, const std::string& mensagem) {
  if (estado == "23505") return "ORA-00001: unique constraint violated: " + mensagem;
  if (estado == "22001") return "ORA-12899: value too large for column: " + mensagem;
  if (estado == "22003") return "ORA-01438: value larger than specified precision allowed for this column";
  if (estado == "22P02" && mensagem.find("numeric") != std::string::npos) return "ORA-01722: invalid number";
  if (estado == "23502") return "ORA-01400: cannot insert NULL: " + mensagem;
  return mensagem;
}

// The bounded waits and ended sessions, as the operator is told them.
const char* textoDaEspera(std::string_view estado, std::string_view mensagem) {
  if (estado == "57014")
    return mensagem.find("statement timeout") != std::string_view::npos
               ? "Tempo esgotado: o servidor de banco de dados não concluiu o comando no prazo. Tente novamente."
               : "Comando cancelado no servidor de banco de dados.";
  if (estado == "55P03")
    return "Tempo esgotado aguardando outra estação liberar o registro no banco de dados. Tente novamente.";
  if (estado == "25P03")
    return "Conexão com o servidor de banco de dados perdida: a transação ficou parada além do prazo e foi "
           "encerrada pelo servidor.";
  if (estado == "57P01" || estado == "57P02" || estado == "57P03")
    return "Conexão com o servidor de banco de dados perdida: o servidor encerrou a sessão.";
  return nullptr;
}

DateTime dataDoTexto(const char* texto) {
  std::string_view t(texto);
  // Time zones are not the plant's: a timestamptz read here is already in the session's zone.
  const auto zona = t.find_first_of("+-", 19);
  if (zona != std::string_view::npos) t = t.substr(0, zona);
  // Microseconds come down to the module's milliseconds.
  if (t.size() > 23) t = t.substr(0, 23);
  if (const auto d = DateTime::parseIso(t)) return *d;
  throw DatabaseError(fmt::format("Data inválida vinda do servidor: {}", texto));
}

Value numeroDoTexto(const char* texto, bool inteiro) {
  if (inteiro) {
    char* fim = nullptr;
    errno = 0;
    const long long v = std::strtoll(texto, &fim, 10);
    if (errno == 0 && fim != nullptr && *fim == '\0') return Value(v);
  }
  return Value(std::strtod(texto, nullptr));
}

} // namespace

PgLink::PgLink(const std::string& endereco, const Login& login) {
  const EnderecoServidor e = analisaEndereco(endereco);
  std::vector<const char*> chaves, valores;
  // Each value is kept here until the connection is made: libpq only borrows the texts.
  std::deque<std::string> textos;
  auto poe = [&](const char* chave, std::string valor) {
    chaves.push_back(chave);
    valores.push_back(textos.emplace_back(std::move(valor)).c_str());
  };
  // The server splits options at blanks: the list goes without them. The plant's working set
  // (the day's lots, documents and registrations) stays in the server's memory, where an index
  // lookup costs little more than reading on: without saying so, the planner prices it for a
  // spinning disk and scans whole tables for a day's few rows.
  std::string opcoes = std::string("-c search_path=") + kSearchPath;
  opcoes.erase(std::remove(opcoes.begin() + 3, opcoes.end(), ' '), opcoes.end());
  opcoes += " -c random_page_cost=1.1";
  // Every wait bounded, in the session's own settings (a role's would be gone after SET ROLE).
  const SessaoServidor& sessao = login.sessao;
  opcoes += fmt::format(" -c statement_timeout={} -c lock_timeout={} -c idle_in_transaction_session_timeout={}",
                        sessao.statementTimeoutMs, sessao.lockTimeoutMs, sessao.idleInTransactionTimeoutMs);
  // The plant's date is the station's: SYSDATE and CURRENT_DATE follow the session's zone.
  const std::string zona = sessao.timeZone.empty() ? zonaDaEstacao() : sessao.timeZone;
  if (!zona.empty()) {
    if (!nomeDeZonaValido(zona))
      throw DatabaseError(
          fmt::format("Fuso horário inválido para o servidor de banco de dados: {}", ExcertoDaEntrada(zona)));
    opcoes += " -c TimeZone=" + zona;
  }
  // Dates travel in ISO form whatever the server's default; a date text without a year first
  // reads day first, as the plant writes it.
  opcoes += " -c DateStyle=ISO,DMY -c IntervalStyle=postgres";
  poe("dbname", e.endereco);
  if (!login.usuario.empty()) poe("user", login.usuario);
  if (!login.senha.empty()) poe("password", login.senha);
  if (!e.local) {
    poe("sslmode", "verify-full");
    if (!login.caFile.empty()) poe("sslrootcert", login.caFile);
  }
  poe("application_name", "pcr1");
  poe("connect_timeout", kConnectTimeoutSeconds);
  poe("client_encoding", "UTF8");
  poe("options", opcoes);
  // A peer gone silent (a cut cable, a frozen host) is found without waiting for the system's
  // two hours of keepalive.
  poe("keepalives", "1");
  poe("keepalives_idle", std::to_string(sessao.keepalivesIdleS));
  poe("keepalives_interval", std::to_string(sessao.keepalivesIntervalS));
  poe("keepalives_count", std::to_string(sessao.keepalivesCount));
  poe("tcp_user_timeout", std::to_string(sessao.tcpUserTimeoutMs));
  chaves.push_back(nullptr);
  valores.push_back(nullptr);
  // The address is read first (expand_dbname), then the keywords after it override it: a
  // remote address cannot lower its TLS mode.
  conn_ = PQconnectdbParams(chaves.data(), valores.data(), 1);
  if (conn_ == nullptr) throw DatabaseError("Não foi possível abrir o banco de dados: sem memória");
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string motivo = semQuebraFinal(PQerrorMessage(conn_));
    PQfinish(conn_);
    conn_ = nullptr;
    // A refused login reads as the plant's engine says it, whichever engine the plant is on.
    if (motivo.find("password authentication failed") != std::string::npos ||
        motivo.find("no password supplied") != std::string::npos)
      throw DatabaseError("ORA-01017: usuário ou senha inválidos; acesso negado");
    throw DatabaseError(fmt::format("Não foi possível conectar ao servidor de banco de dados ({}): {}",
                                    e.host.empty() ? e.banco : e.host + "/" + e.banco, motivo));
  }
}

PgLink::~PgLink() {
  if (conn_ != nullptr) PQfinish(conn_);
}

PgLink::PgLink(PgLink&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

bool PgLink::conectado() const { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

void PgLink::executa(std::string_view sql) {
  Resultado r(PQexec(conn_, std::string(sql).c_str()), &PQclear);
  const auto estado = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) falhaDoServidor(conn_, r.get());
}

std::vector<std::vector<Value>> PgLink::consulta(std::string_view sql, std::span<const Value> parametros) {
  const TextosDosParametros textos(parametros);
  Resultado r(
      PQexecParams(conn_, std::string(sql).c_str(), textos.quantos(), nullptr, textos.ponteiros(), nullptr, nullptr, 0),
      &PQclear);
  const auto estado = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) falhaDoServidor(conn_, r.get());
  std::vector<std::vector<Value>> linhas;
  const int n = PQntuples(r.get()), colunas = PQnfields(r.get());
  linhas.reserve(static_cast<std::size_t>(n));
  for (int l = 0; l < n; ++l) {
    auto& linha = linhas.emplace_back();
    linha.reserve(static_cast<std::size_t>(colunas));
    for (int c = 0; c < colunas; ++c) linha.push_back(valorDoResultado(r.get(), l, c));
  }
  return linhas;
}

void falhaDoServidor(pg_conn* conn, const pg_result* resultado) {
  if (resultado != nullptr && PQresultStatus(resultado) == PGRES_FATAL_ERROR) {
    const char* estado = PQresultErrorField(resultado, PG_DIAG_SQLSTATE);
    const char* primaria = PQresultErrorField(resultado, PG_DIAG_MESSAGE_PRIMARY);
    if (estado != nullptr)
      if (const char* texto = textoDaEspera(estado, primaria != nullptr ? primaria : ""); texto != nullptr)
        throw DatabaseError(texto);
    if (estado != nullptr && primaria != nullptr && std::string_view(estado).rfind("08", 0) != 0)
      throw DatabaseError(textoOracle(estado, primaria));
  }
  if (conn != nullptr && PQstatus(conn) != CONNECTION_OK)
    throw DatabaseError("Conexão com o servidor de banco de dados perdida (" + semQuebraFinal(PQerrorMessage(conn)) +
                        ").");
  throw DatabaseError(semQuebraFinal(conn != nullptr ? PQerrorMessage(conn) : "erro desconhecido do servidor"));
}

TextosDosParametros::TextosDosParametros(std::span<const Value> valores)
    : textos_(valores.size()), ponteiros_(valores.size(), nullptr) {
  for (std::size_t i = 0; i < valores.size(); ++i)
    if (textoDoParametro(valores[i], textos_[i])) ponteiros_[i] = textos_[i].c_str();
}

bool textoDoParametro(const Value& valor, std::string& texto) {
  switch (valor.type()) {
  case Value::Type::Null: return false;
  case Value::Type::Integer: texto = std::to_string(valor.asInteger()); return true;
  case Value::Type::Float: {
    const double v = valor.asFloat();
    if (!std::isfinite(v)) throw DatabaseError("ORA-01426: overflow numérico");
    texto = formatNumber(v);
    return true;
  }
  case Value::Type::DateTime: {
    const auto f = valor.asDateTime().fields();
    texto = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}", f.year, f.month, f.day, f.hour, f.minute, f.second,
                        f.millisecond);
    return true;
  }
  case Value::Type::Text: texto = *valor.textIf(); return !texto.empty();
  }
  return false;
}

Value valorDoResultado(const pg_result* resultado, int linha, int coluna) {
  if (PQgetisnull(resultado, linha, coluna) != 0) return Value();
  const char* texto = PQgetvalue(resultado, linha, coluna);
  switch (PQftype(resultado, coluna)) {
  case kBool: return Value(texto[0] == 't' ? 1 : 0);
  case kInt2:
  case kInt4:
  case kInt8:
  case kOid: return numeroDoTexto(texto, true);
  case kFloat4:
  case kFloat8: return numeroDoTexto(texto, false);
  case kNumeric: {
    const int modificador = PQfmod(resultado, coluna);
    // numeric(p,s) keeps (p << 16 | s) + 4; without one the value decides.
    const bool inteiro = modificador >= 4 ? ((modificador - 4) & 0xffff) == 0 : std::strchr(texto, '.') == nullptr;
    return numeroDoTexto(texto, inteiro);
  }
  case kDate:
  case kTimestamp:
  case kTimestampTz: return Value(dataDoTexto(texto));
  default: return *texto == '\0' ? Value() : Value(std::string(texto));
  }
}

} // namespace pcr1::database::postgres
