#pragma once

// One transaction on a server connection: rolled back when the object goes without confirma(),
// so a failure half-way leaves nothing behind.

#include "database/postgres/PgLink.h"

namespace pcr1::database::plant {

class TransacaoServidor {
public:
  explicit TransacaoServidor(postgres::PgLink& link) : link_(link) { link_.executa("BEGIN"); }
  ~TransacaoServidor() {
    if (confirmada_) return;
    try {
      link_.executa("ROLLBACK");
    } catch (...) {
      // A connection that is gone has rolled the transaction back by itself.
    }
  }
  TransacaoServidor(const TransacaoServidor&) = delete;
  TransacaoServidor& operator=(const TransacaoServidor&) = delete;

  void confirma() {
    link_.executa("COMMIT");
    confirmada_ = true;
  }

private:
  postgres::PgLink& link_;
  bool confirmada_ = false;
};

} // namespace pcr1::database::plant
