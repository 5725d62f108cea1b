#pragma once

#include "peripherals/PortSettings.h"

#include <termios.h>

#include <optional>

namespace pcr1::peripherals {

// The terminal interface's constant for a baud rate it names; nothing for other rates, which
// are set through the kernel's free-rate interface instead (see setCustomBaudRate).
std::optional<speed_t> standardSpeed(int baudRate);

// The line settings as terminal attributes: raw bytes in both directions, receiver on, modem
// status lines ignored, reads that wait for at least one byte (the port is non-blocking, so an
// empty read says EAGAIN and a hang-up reads as end of file). One and a half stop bits is what
// the line gives for two with five data bits. The speed is set only for a standard rate.
void toTermios(const PortSettings& settings, termios& t);

// Sets a baud rate the terminal interface has no constant for; false when the device refuses.
bool setCustomBaudRate(int fd, int baudRate);

} // namespace pcr1::peripherals
