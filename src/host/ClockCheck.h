#pragma once

#include "database/DateTime.h"

namespace pcr1::host {

// The tolerance between the server's and the workstation's clocks: 0.125 day (three hours).
inline constexpr std::int64_t kClockToleranceMs = 3LL * 60 * 60 * 1000;

// True when the clocks differ by more than the tolerance (exactly three hours still agrees).
inline bool relogiosDivergem(database::DateTime servidor, database::DateTime local) {
  const std::int64_t diff = servidor.milliseconds() - local.milliseconds();
  return diff > kClockToleranceMs || diff < -kClockToleranceMs;
}

inline constexpr const char* kMensagemRelogio = "Data/hora do servidor é muito diferente do computador local.";

} // namespace pcr1::host
