#include "database/EscritaPerdida.h"

#include <iostream>
#include <mutex>

namespace pcr1::database {

namespace {

// A station that never looks keeps at most this many; the error output has them all.
constexpr std::size_t kMaximoGuardadas = 64;

std::mutex guarda;
std::vector<std::string> pendentes;

} // namespace

void AnotaEscritaPerdida(const std::string& mensagem) {
  // Unbuffered: the line is out even if the station dies next.
  std::cerr << "pcr1: " << mensagem << "\n";
  const std::lock_guard trava(guarda);
  if (pendentes.size() < kMaximoGuardadas) pendentes.push_back(mensagem);
}

std::vector<std::string> EscritasPerdidas() {
  const std::lock_guard trava(guarda);
  auto lista = std::move(pendentes);
  pendentes.clear();
  return lista;
}

} // namespace pcr1::database
