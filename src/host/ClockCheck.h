#pragma once

#include "database/DateTime.h"

#include <cstdint>

namespace pcr1::host {

// The tolerance between the server's and the workstation's clocks: 0.125 day (three hours).
inline constexpr std::int64_t kClockToleranceMs = 3LL * 60 * 60 * 1000;

// True when the clocks differ by more than the tolerance (exactly three hours still agrees).
inline bool relogiosDivergem(database::DateTime servidor, database::DateTime local) {
  const std::int64_t diff = servidor.milliseconds() - local.milliseconds();
  return diff > kClockToleranceMs || diff < -kClockToleranceMs;
}

// --check is stricter: a server plant's date is the station's, so its clock may not be more than
// a minute away (a difference of zone shows as whole hours).
inline constexpr std::int64_t kCheckClockToleranceMs = 60LL * 1000;

inline std::int64_t diferencaDosRelogiosMs(database::DateTime servidor, database::DateTime local) {
  const std::int64_t diff = servidor.milliseconds() - local.milliseconds();
  return diff < 0 ? -diff : diff;
}

inline constexpr const char* kMensagemRelogio = "Data/hora do servidor é muito diferente do computador local.";

} // namespace pcr1::host
