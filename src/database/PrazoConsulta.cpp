/*
 * Keeps one deadline per thread through scoped guards. A guard saves the thread's previous state,
 * can only bring the deadline earlier, and puts the previous state back when it ends, so nested
 * guards unwind in order.
 */
#include "database/PrazoConsulta.h"

namespace pcr1::database {

namespace {

thread_local bool ativo = false;
thread_local std::chrono::steady_clock::time_point limite;

} // namespace

PrazoConsulta::PrazoConsulta(std::chrono::milliseconds prazo) : anterior_(ativo), limiteAnterior_(limite) {
  const auto novo = std::chrono::steady_clock::now() + prazo;
  // A nested guard never extends the deadline: with 5 s left on the outer one, an inner 10 s guard
  // keeps the 5 s.
  limite = ativo ? std::min(limite, novo) : novo;
  ativo = true;
}

// Restoring the saved state assumes the guards end in reverse order of creation, which scoped
// objects give.
PrazoConsulta::~PrazoConsulta() {
  ativo = anterior_;
  limite = limiteAnterior_;
}

bool PrazoConsulta::esgotado() { return ativo && std::chrono::steady_clock::now() >= limite; }

std::optional<std::chrono::milliseconds> PrazoConsulta::restante() {
  if (!ativo) return std::nullopt;
  const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
  // A deadline that has already passed still yields 1 ms rather than zero or a negative value.
  return std::max(falta, std::chrono::milliseconds(1));
}

} // namespace pcr1::database
