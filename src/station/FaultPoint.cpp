/*
 * Reads the variable once, at the first call; later changes to the environment are not seen.
 */
#include "station/FaultPoint.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace pcr1::station {

void faultPoint(const char* point) {
  static const char* const chosen = std::getenv("PCR1_FAULT_POINT");
  if (chosen == nullptr || std::strcmp(chosen, point) != 0) return;
  ::kill(::getpid(), SIGKILL);
}

} // namespace pcr1::station
