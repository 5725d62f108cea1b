#pragma once

namespace pcr1::station {

// Crash-consistency tests kill the station at a named point of the registration cycle: when the
// environment variable PCR1_FAULT_POINT names `point`, the process ends there with SIGKILL, as a
// power cut or a killed process would end it. Unset (always, outside those tests) it does nothing.
void faultPoint(const char* point);

} // namespace pcr1::station
