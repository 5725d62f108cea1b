#pragma once

// The station's report of one registration to the traceability service, run inside the
// registration's transaction, before its commit.

#include "database/Connection.h"
#include "database/Value.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace pcr1::traceability {

// The row that describes the just-registered animal (parameters id_lote_abate_1,
// id_lote_abate_2, id_registro_abate).
const char* Q_CorrelacionamentoSql();

// The whole correlation (three attempts of login and send, each request within its connect and
// read time-outs) ends by this time. The station holds the plant's write lock meanwhile, so the
// database's busy time-out is set longer than this for other stations to wait instead of failing.
inline constexpr std::chrono::milliseconds kPrazoCorrelacionamento{3 * 2 * (1000 + 1000)};

// "Lote %s - Sequêncial %d".
std::string IdentificadorCorrelacionamento(const std::string& numeroLote, std::int64_t sequencial);

// Reports the registration `idRegistroAbate` of lot `idLoteAbate` for the station's company
// through a new client bound to `DBXConnection`. Raises the last attempt's error when the
// service could not be told (the caller then rolls the registration back).
void EnviaCorrelacionamentoEcoTrace(database::Connection& DBXConnection, std::int32_t defaultCompany,
                                    const database::Value& idLoteAbate, const database::Value& idRegistroAbate);

} // namespace pcr1::traceability
