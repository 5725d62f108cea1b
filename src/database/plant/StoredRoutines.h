#pragma once

// The plant's two writing routines, as C++ on the station's connection: they cannot be SQL
// functions, since a function that writes inside a statement could disturb what it reads.

#include "database/Connection.h"
#include "database/Value.h"

#include <cstdint>
#include <string>

namespace pcr1::database::plant {

// One integration-log row (VORTA_MAT.INTEGRACAO_LOG). Called inside the registration's
// transaction, the row is written once that transaction has ended, committed or rolled back:
// the failed attempts stay visible and the caller's transaction is never committed early.
// Without an open transaction the row is written at once. A row that cannot be written fails
// with a message starting with kLogNaoGravado.
inline constexpr const char* kLogNaoGravado = "Log de integração não gravado: ";
void InserirLogEcoTrace(Connection& connection, std::int64_t idIntegracaoRecurso, const std::string& datahora,
                        const std::string& identificador, std::int64_t chave, const std::string& situacao,
                        const std::string& jsonEnvio, const Value& jsonRetorno, const std::string& mensagemRetorno);

// Notes that a label layout was used: LAYOUT_EXP.DATA_UTILIZACAO becomes the session's clock.
// Runs in whatever transaction the caller has (or on its own).
void SetarDataUtilizacao(Connection& connection, double idLayoutExp);

} // namespace pcr1::database::plant
