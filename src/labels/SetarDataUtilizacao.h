#pragma once

#include "database/Connection.h"

#include <string>

namespace pcr1::labels {

// Notes inside the database that a layout was used. Call it once every statement of the print is
// finished: a connection still reading cannot wait for another station's write lock (the engine
// refuses such an upgrade at once to avoid a deadlock). The stamp is bookkeeping: its failure is
// reported (error output, technical line) and never fails the print or what the print follows.
void SetarDataUtilizacao(database::Connection& connection, double idLayoutExp) noexcept;

// A layout number as the module writes numbers: no decimals when whole, a decimal comma.
std::string NumeroLayout(double idLayoutExp);

// A layout's data statement must be one read-only query: anything else fails the print with
// a message naming the layout, before the statement runs.
void ExigeConsulta(database::Connection& connection, const std::string& sql, double idLayoutExp);

} // namespace pcr1::labels
