#pragma once

// The age band lookup the station's rules share.

#include "database/Connection.h"
#include "station/RegistroAbate.h"

#include <optional>

namespace pcr1::station {

struct FaixaIdade {
  Nullable idIdade;     // ID_IDADE
  Nullable codigo;      // CODIGO_IDADE
  Nullable mesesInicio; // MESES_INICIO
  Nullable mesesFim;    // MESES_FIM
};

// The band whose month range holds `meses` (the lowest such band), or nothing.
std::optional<FaixaIdade> FaixaDosMeses(database::Connection& connection, const Nullable& meses);
// The band the operator's code names, or nothing (a code that is no whole number names none).
std::optional<FaixaIdade> FaixaDoCodigo(database::Connection& connection, const std::string& codigo);

} // namespace pcr1::station
