#pragma once

#include "database/DateTime.h"

#include <functional>
#include <string>

namespace pcr1::database {

// National-language settings of a database session: what an engine function uses when the
// statement does not say (default date mask, decimal and group characters, month names).
struct NlsSettings {
  std::string dateFormat = "DD-MON-RR";
  char decimalSeparator = '.';
  char groupSeparator = ',';
  std::string dateLanguage = "AMERICAN";

  // What the plant's session set-up establishes after every connect.
  static NlsSettings plant() { return {"DD/MM/YYYY", ',', '.', "BRAZILIAN PORTUGUESE"}; }
};

// The machine's own clock: what a session reads unless a test put another in its place.
inline DateTime relogioDoSistema() { return DateTime::now(); }

// State the database keeps per session and the engine functions read: the working company
// (set and read by the company routines), the logged-in user, the language settings and the
// server clock. Owned by the connection; its address stays fixed while the connection lives.
struct Session {
  double empresa = 0;
  std::string userName;
  NlsSettings nls;
  std::function<DateTime()> clock = &relogioDoSistema;

  // Whether `clock` is still the machine's own (a server database then answers with its own).
  bool relogioDoSistemaEmUso() const {
    const auto* f = clock.target<DateTime (*)()>();
    return f != nullptr && *f == &relogioDoSistema;
  }
};

} // namespace pcr1::database
