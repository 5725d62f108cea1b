/*
 * Reads the service login from the plant database: the company CNPJ with its punctuation removed,
 * and the user, password and base address from the integration record. It then splits host and
 * port from that address. Both constructors run the same Carrega; they differ only in which
 * connection it uses and in whether they keep the connection pointer or the database name. The two
 * setters keep those two mutually exclusive through FIsDBX. The password goes to GuardaSegredo as
 * soon as it is read, so SemSegredos blots it out of later texts.
 */
#include "traceability/TFMXAutenticacao.h"

#include "traceability/EcoTraceError.h"
#include "traceability/NamedDatabases.h"
#include "traceability/Segredos.h"

#include "database/Query.h"

#include <algorithm>

namespace pcr1::traceability {

namespace {

void removeAll(std::string& s, char c) { s.erase(std::remove(s.begin(), s.end(), c), s.end()); }

// A text made only of bytes up to ' ' (blanks, tabs, line breaks) counts as missing, just like an
// empty one.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

const char* TFMXAutenticacao::SqlEmpresa() {
  return "SELECT CGC FROM VORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
}

const char* TFMXAutenticacao::SqlRegistro() {
  // Upper(NOME) is compared with the name exactly as bound, so the name must arrive in capitals.
  // With ID_INTEGRACAO_API 0 the first branch selects by name; with any other id only the second
  // branch can match. Carrega reads only the first row, so a name match comes before any row whose
  // id is 0.
  return "SELECT USUARIO, SENHA, URL FROM VORTA_MAT.INTEGRACAO_API\n"
         " WHERE Upper(NOME) = :NOME\n"
         "   AND :ID_INTEGRACAO_API = 0\n"
         "UNION ALL\n"
         "SELECT USUARIO, SENHA, URL FROM VORTA_MAT.INTEGRACAO_API\n"
         " WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API";
}

TFMXAutenticacao::TFMXAutenticacao(database::Connection& ASQLConnection, std::int32_t ACodigoEmpresa,
                                   const std::string& ANomeAPI, std::int32_t AIDAPI) {
  // Carrega runs before the connection is stored, so a failed load throws out of the constructor.
  Carrega(ASQLConnection, ACodigoEmpresa, ANomeAPI, AIDAPI);
  FSQLConnection = &ASQLConnection;
  FIsDBX = true;
}

TFMXAutenticacao::TFMXAutenticacao(const std::string& ADBNAME, std::int32_t ACodigoEmpresa, const std::string& ANomeAPI,
                                   std::int32_t AIDAPI) {
  Carrega(NamedDatabase(ADBNAME), ACodigoEmpresa, ANomeAPI, AIDAPI);
  FDBNAME = ADBNAME;
  FIsDBX = false;
}

void TFMXAutenticacao::setDBNAME(const std::string& v) {
  if (v == FDBNAME) return;
  FDBNAME = v;
  FSQLConnection = nullptr;
  FIsDBX = false;
}

void TFMXAutenticacao::setSQLCONNECTION(database::Connection* v) {
  if (v == FSQLConnection) return;
  FSQLConnection = v;
  FIsDBX = true;
  FDBNAME.clear();
}

void TFMXAutenticacao::SeparaHostPorta(const std::string& url, std::string& host, std::string& porta) {
  const auto slashes = url.find("//");
  const std::string rest = slashes == std::string::npos ? url : url.substr(slashes + 2);
  const auto colon = rest.find(':');
  if (colon == std::string::npos) {
    host = rest;
    porta.clear();
  } else {
    host = rest.substr(0, colon);
    porta = rest.substr(colon + 1, 10);
  }
}

void TFMXAutenticacao::Carrega(database::Connection& connection, std::int32_t codigoEmpresa, const std::string& nomeAPI,
                               std::int32_t idAPI) {
  {
    database::Query empresa(connection, SqlEmpresa());
    empresa.bindFloat("CODIGO_EMPRESA", codigoEmpresa).open();
    // A missing company row leaves the CNPJ empty without failing. The removals below turn
    // "1.2/3-4" into "1234".
    FCNPJ = empresa.eof() ? std::string() : empresa.field("CGC").asText();
    removeAll(FCNPJ, '/');
    removeAll(FCNPJ, '-');
    removeAll(FCNPJ, '.');
  }
  {
    database::Query registro(connection, SqlRegistro());
    registro.bindText("NOME", nomeAPI).bindInteger("ID_INTEGRACAO_API", idAPI).open();
    // With no record, user, password and URL keep their earlier values, which are empty for a new
    // object, so the URL check below throws.
    if (!registro.eof()) {
      FEMAIL = registro.field("USUARIO").asText();
      FSENHA = registro.field("SENHA").asText();
      GuardaSegredo(FSENHA);
      FBASEURL = registro.field("URL").asText();
    }
  }
  if (blank(FBASEURL)) throw EcoTraceError("Atenção! URL não informada na API ECOTRACE");
  SeparaHostPorta(FBASEURL, FHOST, FPORTA);
}

} // namespace pcr1::traceability
