#pragma once

#include "database/Connection.h"

#include <cstdint>
#include <string>

namespace pcr1::traceability {

// The service login, address and company CNPJ, read anew from the plant database for every
// request (nothing is cached, so an edited registry row counts at the next attempt).
class TFMXAutenticacao {
public:
  // Through the given connection (the station's main connection).
  TFMXAutenticacao(database::Connection& ASQLConnection, std::int32_t ACodigoEmpresa, const std::string& ANomeAPI,
                   std::int32_t AIDAPI);
  // Through a configured database given by name (see NamedDatabases.h).
  TFMXAutenticacao(const std::string& ADBNAME, std::int32_t ACodigoEmpresa, const std::string& ANomeAPI,
                   std::int32_t AIDAPI);

  const std::string& EMAIL() const { return FEMAIL; }
  void setEMAIL(std::string v) { FEMAIL = std::move(v); }
  // The service password: goes into the login body and nowhere else.
  const std::string& SENHA() const { return FSENHA; }
  void setSENHA(std::string v) { FSENHA = std::move(v); }
  const std::string& CNPJ() const { return FCNPJ; }
  void setCNPJ(std::string v) { FCNPJ = std::move(v); }
  const std::string& HOST() const { return FHOST; }
  void setHOST(std::string v) { FHOST = std::move(v); }
  const std::string& PORTA() const { return FPORTA; }
  void setPORTA(std::string v) { FPORTA = std::move(v); }
  const std::string& BASEURL() const { return FBASEURL; }
  void setBASEURL(std::string v) { FBASEURL = std::move(v); }
  const std::string& DBNAME() const { return FDBNAME; }
  void setDBNAME(const std::string& v);
  database::Connection* SQLCONNECTION() const { return FSQLConnection; }
  void setSQLCONNECTION(database::Connection* v);
  bool IsDBX() const { return FIsDBX; }

  // The statements it runs (their texts are part of its contract).
  static const char* SqlEmpresa();
  static const char* SqlRegistro();
  // Host and port split from an address, as the record shows them.
  static void SeparaHostPorta(const std::string& url, std::string& host, std::string& porta);

private:
  void Carrega(database::Connection& connection, std::int32_t codigoEmpresa, const std::string& nomeAPI,
               std::int32_t idAPI);

  std::string FEMAIL;
  std::string FSENHA;
  std::string FCNPJ;
  std::string FDBNAME;
  std::string FPORTA;
  std::string FHOST;
  std::string FBASEURL;
  database::Connection* FSQLConnection = nullptr;
  bool FIsDBX = false;
};

} // namespace pcr1::traceability
