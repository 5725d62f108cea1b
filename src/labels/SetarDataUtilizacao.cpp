/*
 * Holds the label module's database helpers. One records a layout's use through a stored routine,
 * and a failure there is reported as a lost write instead of thrown. Another formats layout
 * numbers with a decimal comma for messages, and the last checks that a layout's SQL parses as a
 * single query.
 */
#include "labels/SetarDataUtilizacao.h"

#include "database/DatabaseError.h"
#include "database/EscritaPerdida.h"
#include "database/Query.h"
#include "database/Value.h"
#include "database/plant/StoredRoutines.h"

#include <algorithm>

namespace pcr1::labels {

// Any std::exception from the stamp is noted, and a failure of that note is swallowed too, since
// an escape from a noexcept function would terminate the process.
void SetarDataUtilizacao(database::Connection& connection, double idLayoutExp) noexcept {
  try {
    database::plant::SetarDataUtilizacao(connection, idLayoutExp);
  } catch (const std::exception& e) {
    try {
      database::AnotaEscritaPerdida("Data de utilização do Layout Etiqueta (" + NumeroLayout(idLayoutExp) +
                                    ") não gravada: " + e.what());
    } catch (...) {
    }
  }
}

std::string NumeroLayout(double idLayoutExp) {
  std::string texto = database::formatNumber(idLayoutExp);
  // The number text from formatNumber gets its dot turned into the module's decimal comma.
  std::replace(texto.begin(), texto.end(), '.', ',');
  return texto;
}

void ExigeConsulta(database::Connection& connection, const std::string& sql, double idLayoutExp) {
  // Only a query can stand inside FROM ( ... ): writes, pragmas and further statements cannot.
  std::string corpo = sql;
  while (!corpo.empty() && (static_cast<unsigned char>(corpo.back()) <= ' ' || corpo.back() == ';')) corpo.pop_back();
  try {
    database::Query q(connection, "SELECT * FROM (\n" + corpo + "\n) CONSULTA");
    q.parameterNames();
  } catch (const database::DatabaseError& e) {
    // The database's own text is kept after the layout number.
    throw database::DatabaseError("O Comando SQL do Layout Etiqueta (" + NumeroLayout(idLayoutExp) +
                                  ") deve ser uma única consulta (SELECT): " + e.what());
  }
}

} // namespace pcr1::labels
