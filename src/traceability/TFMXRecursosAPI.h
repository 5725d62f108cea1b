#pragma once

#include "database/Connection.h"

#include <cstdint>
#include <string>

namespace pcr1::traceability {

// The address of each service operation, kept in VORTA_MAT.INTEGRACAO_RECURSO (column
// STORED_PROCEDURE) per service. Remembers the key of the resource last looked up: the
// integration log writes it.
class TFMXRecursosAPI {
public:
  TFMXRecursosAPI(database::Connection& ASQLConnection, const std::string& ANomeAPI, std::int32_t AIDAPI);
  TFMXRecursosAPI(const std::string& ADBNAME, const std::string& ANomeAPI, std::int32_t AIDAPI);
  ~TFMXRecursosAPI();
  TFMXRecursosAPI(const TFMXRecursosAPI&) = delete;
  TFMXRecursosAPI& operator=(const TFMXRecursosAPI&) = delete;

  std::string EnviaCorrelacionamentoAbate();
  std::string EnviaClassificacaoAbate();
  std::string SolicitaCodigoBarras();
  std::string AtualizaPesoResgate();
  std::string AtualizaPeso();
  std::string EscalaAbate();
  std::string CancelaPeso();
  std::string CancelaPesoMorto();
  std::string ConsultaSequencialIA();

  const std::string& DBNAME() const { return FDBNAME; }
  const std::string& NOMEAPI() const { return FNOMEAPI; }
  std::int32_t ULTIMOIDINTEGRACAO() const { return FULTIMOIDINTEGRACAO; }
  database::Connection* SQLConnection() const { return FSQLConnection; }
  bool IsDBX() const { return FIsDBX; }
  // The lookup statement, built once for the service name and key.
  const std::string& Sql() const { return FSql; }

  // The address of a resource name; raises "<name> , Recurso não encontrado/não cadastrado".
  std::string BuscaRecurso(const std::string& nomeRecurso);

private:
  database::Connection& Sessao();

  database::Connection* FSQLConnection = nullptr;
  bool FIsDBX = false;
  std::string FDBNAME;
  std::string FNOMEAPI;
  std::int32_t FULTIMOIDINTEGRACAO = 0;
  std::string FSql;
};

} // namespace pcr1::traceability
