#pragma once

#include <chrono>
#include <optional>

namespace pcr1::database {

// A deadline for the statements this thread runs while the guard lives: once it has passed, the
// engine interrupts the running statement, which fails with kPrazoEsgotado. Used where a stored
// statement (a label layout's data query) could otherwise run for ever and hang the station.
class PrazoConsulta {
public:
  explicit PrazoConsulta(std::chrono::milliseconds prazo);
  ~PrazoConsulta();
  PrazoConsulta(const PrazoConsulta&) = delete;
  PrazoConsulta& operator=(const PrazoConsulta&) = delete;

  // Whether this thread's deadline has passed (the engine asks it while a statement runs).
  static bool esgotado();
  // The time this thread's deadline leaves (at least 1 ms), for an engine that takes a time-out
  // instead of asking; nothing when there is no deadline.
  static std::optional<std::chrono::milliseconds> restante();

private:
  bool anterior_;
  std::chrono::steady_clock::time_point limiteAnterior_;
};

} // namespace pcr1::database
