#pragma once

#include "database/Connection.h"

#include <string>

namespace pcr1::labels {

// Notes inside the database that a layout was used.
void SetarDataUtilizacao(database::Connection& connection, double idLayoutExp);

// A layout number as the module writes numbers: no decimals when whole, a decimal comma.
std::string NumeroLayout(double idLayoutExp);

// A layout's data statement must be one read-only query: anything else fails the print with
// a message naming the layout, before the statement runs.
void ExigeConsulta(database::Connection& connection, const std::string& sql, double idLayoutExp);

} // namespace pcr1::labels
