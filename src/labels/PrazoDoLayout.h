#pragma once

#include "database/DatabaseError.h"
#include "database/PrazoConsulta.h"
#include "labels/LabelSettings.h"
#include "labels/SetarDataUtilizacao.h"

#include <chrono>
#include <string>

namespace pcr1::labels {

// A layout's statements run under [labels] statement_timeout: one that never ends fails the
// print with a message naming the layout and the limit, instead of hanging the station.
class ComPrazo {
public:
  explicit ComPrazo(double idLayoutExp)
      : id_(idLayoutExp), segundos_(LabelSettings::load().statementTimeoutSeconds),
        prazo_(std::chrono::seconds(segundos_)) {}

  template <class F> void executa(F&& f) const {
    try {
      f();
    } catch (const database::DatabaseError&) {
      if (!database::PrazoConsulta::esgotado()) throw;
      throw database::DatabaseError("O Comando SQL do Layout Etiqueta (" + NumeroLayout(id_) + ") excedeu o tempo de " +
                                    std::to_string(segundos_) +
                                    " s ([labels] statement_timeout) e foi interrompido. Por favor verifique.");
    }
  }

private:
  double id_;
  int segundos_;
  database::PrazoConsulta prazo_;
};

} // namespace pcr1::labels
