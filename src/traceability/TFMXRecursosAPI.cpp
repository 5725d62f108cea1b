/*
 * Finds the address of a service operation by resource name in the integration tables. The service
 * is picked by its key, or by its name compared without case when the key is 0. Each constructor
 * builds the lookup statement once for the service. Each named operation calls BuscaRecurso, which
 * opens a fresh query on the session, records the resource key it found and returns the trimmed
 * address or raises.
 */
#include "traceability/TFMXRecursosAPI.h"

#include "traceability/EcoTraceError.h"
#include "traceability/NamedDatabases.h"

#include "database/Query.h"

#include <fmt/format.h>

namespace pcr1::traceability {

namespace {

// The service name goes into the statement as an SQL string literal, its quotes doubled, so no
// name can change what the statement does.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    // A quote is doubled, so d'x becomes 'd''x'.
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string lookupSql(const std::string& nomeAPI, std::int32_t idAPI) {
  constexpr const char* kSelect = "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, "
                                  "R.STORED_PROCEDURE\n"
                                  "  FROM VORTA_MAT.INTEGRACAO_RECURSO R\n"
                                  "  JOIN VORTA_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API\n";
  // The first branch only applies when idAPI is 0, and it matches the service by name. The second
  // matches by key, so idAPI 7 returns only rows of service 7, while 0 returns the rows found by
  // name plus any with key 0. Both branches use the same :NOME_RECURSO bind.
  return fmt::format("{0} WHERE Upper(A.NOME) = Upper({1})\n"
                     "   AND R.NOME_RECURSO = :NOME_RECURSO\n"
                     "   AND 0 = {2}\n"
                     "UNION ALL\n"
                     "{0} WHERE A.ID_INTEGRACAO_API = {2}\n"
                     "   AND R.NOME_RECURSO = :NOME_RECURSO",
                     kSelect, quoted(nomeAPI), idAPI);
}

std::string trimmed(const std::string& s) {
  // Bytes at or below the space (blanks and control bytes) are dropped at both ends, so an
  // all-blank value gives an empty string.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

} // namespace

// Only a pointer to the connection is kept, so the caller must keep it alive while this object is
// used.
TFMXRecursosAPI::TFMXRecursosAPI(database::Connection& ASQLConnection, const std::string& ANomeAPI, std::int32_t AIDAPI)
    : FSQLConnection(&ASQLConnection), FIsDBX(true), FNOMEAPI(ANomeAPI), FSql(lookupSql(ANomeAPI, AIDAPI)) {}

TFMXRecursosAPI::TFMXRecursosAPI(const std::string& ADBNAME, const std::string& ANomeAPI, std::int32_t AIDAPI)
    : FIsDBX(false), FDBNAME(ADBNAME), FNOMEAPI(ANomeAPI), FSql(lookupSql(ANomeAPI, AIDAPI)) {}

TFMXRecursosAPI::~TFMXRecursosAPI() = default;

database::Connection& TFMXRecursosAPI::Sessao() {
  if (FIsDBX) return *FSQLConnection;
  // The named database is resolved again on every lookup.
  return NamedDatabase(FDBNAME);
}

std::string TFMXRecursosAPI::BuscaRecurso(const std::string& nomeRecurso) {
  // A statement per lookup: a cursor left open between lookups would hold the plant database's
  // read lock for as long as the client lives.
  database::Query query(Sessao(), FSql);
  query.bindText("NOME_RECURSO", nomeRecurso).open();
  // Only the first row is read. The key is stored before the check, so a missing resource leaves
  // 0, and a row with a blank address leaves its key set before the throw.
  FULTIMOIDINTEGRACAO = query.eof() ? 0 : static_cast<std::int32_t>(query.field("ID_INTEGRACAO_RECURSO").asInteger());
  std::string endereco = query.eof() ? std::string() : trimmed(query.field("STORED_PROCEDURE").asText());
  if (endereco.empty()) throw EcoTraceError(fmt::format("{} , Recurso não encontrado/não cadastrado", nomeRecurso));
  return endereco;
}

std::string TFMXRecursosAPI::EnviaCorrelacionamentoAbate() { return BuscaRecurso("EnviaCorrelacionamentoAbate"); }
std::string TFMXRecursosAPI::EnviaClassificacaoAbate() { return BuscaRecurso("EnviaClassificacaoAbate"); }
std::string TFMXRecursosAPI::SolicitaCodigoBarras() { return BuscaRecurso("SolicitaCodigoBarras"); }
std::string TFMXRecursosAPI::AtualizaPesoResgate() { return BuscaRecurso("AtualizaPesoResgate"); }
std::string TFMXRecursosAPI::AtualizaPeso() { return BuscaRecurso("AtualizaPeso"); }
std::string TFMXRecursosAPI::EscalaAbate() { return BuscaRecurso("EscalaAbate"); }
std::string TFMXRecursosAPI::CancelaPeso() { return BuscaRecurso("CancelaPeso"); }
std::string TFMXRecursosAPI::CancelaPesoMorto() { return BuscaRecurso("CancelaPesoMorto"); }
// This looks up the resource name "ConsultaSequencial", without the IA suffix.
std::string TFMXRecursosAPI::ConsultaSequencialIA() { return BuscaRecurso("ConsultaSequencial"); }

} // namespace pcr1::traceability
