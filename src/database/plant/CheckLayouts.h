#pragma once

// The check plant IT runs before moving a plant onto pcr1 or onto the server: every stored
// layout's data statement run as a print runs it, with the label parameters of the plant's newest
// registration, inside a transaction that is always rolled back.

#include "database/Connection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::plant {

struct StoredStatementCheck {
  std::string what; // "layout 12 (Etiqueta de couro)"
  bool ok = false;
  std::string construct; // what fails, in the plant's words; empty when ok
  std::string message;   // the engine's message; empty when ok
};

// Every layout of VORTA_VEN.LAYOUT_EXP (all companies and workstations) in number order, or only
// those numbered in `only`. Never raises for a failing statement; never keeps a change.
std::vector<StoredStatementCheck> checkStoredStatements(Connection& connection, const std::vector<double>& only = {});

// The construct a failing statement stumbled on, named from the statement and the engine's
// message: "function NVL2", "ROWNUM outside ...", "syntax near ...".
std::string failingConstruct(std::string_view sql, std::string_view message);

// One line of the report: "ok      layout 12 (...)" or "FAILS   layout 13 (...): construct: message".
std::string formatCheck(const StoredStatementCheck& check);

} // namespace pcr1::database::plant
