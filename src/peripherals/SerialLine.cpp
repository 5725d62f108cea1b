/*
 * Fills a termios structure from PortSettings for a raw serial line, mapping the rate to its speed
 * constant when the table has one.
 */
#include "peripherals/SerialLine.h"

#include <array>
#include <utility>

namespace pcr1::peripherals {

std::optional<speed_t> standardSpeed(int baudRate) {
  static constexpr std::array<std::pair<int, speed_t>, 16> kSpeeds = {{{110, B110},
                                                                       {300, B300},
                                                                       {600, B600},
                                                                       {1200, B1200},
                                                                       {2400, B2400},
                                                                       {4800, B4800},
                                                                       {9600, B9600},
                                                                       {19200, B19200},
                                                                       {38400, B38400},
                                                                       {57600, B57600},
                                                                       {115200, B115200},
                                                                       {230400, B230400},
                                                                       {460800, B460800},
                                                                       {500000, B500000},
                                                                       {576000, B576000},
                                                                       {921600, B921600}}};
  for (const auto& [rate, speed] : kSpeeds)
    if (rate == baudRate) return speed;
  return std::nullopt;
}

void toTermios(const PortSettings& s, termios& t) {
  ::cfmakeraw(&t);
  // Every bit the settings decide is cleared first, so the switches below only add.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  // CLOCAL ignores the modem control lines and CREAD enables the receiver.
  t.c_cflag |= CLOCAL | CREAD;
  // With INPCK off, received bytes are not checked for parity.
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  switch (s.DataBits) {
  case 5: t.c_cflag |= CS5; break;
  case 6: t.c_cflag |= CS6; break;
  case 7: t.c_cflag |= CS7; break;
  // Any value outside 5 to 7 gives 8 data bits.
  default: t.c_cflag |= CS8; break;
  }
  // termios offers only one or two stop bits, so 1.5 is set as two.
  if (s.stopBits != StopBits::One) t.c_cflag |= CSTOPB;
  switch (s.parity) {
  case Parity::None: break;
  case Parity::Even: t.c_cflag |= PARENB; break;
  case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
  // With CMSPAR, PARODD makes the parity bit always one (mark), and its absence makes it always
  // zero (space).
  case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
  case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
  }
  switch (s.flowControl) {
  case FlowControl::None: break;
  case FlowControl::Hardware: t.c_cflag |= CRTSCTS; break;
  case FlowControl::Software: t.c_iflag |= IXON | IXOFF; break;
  }
  // A read waits until at least one byte arrives, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // A rate missing from the table, such as 14400, leaves the speed fields as they were in t.
  if (const auto speed = standardSpeed(s.BaudRate)) {
    ::cfsetispeed(&t, *speed);
    ::cfsetospeed(&t, *speed);
  }
}

} // namespace pcr1::peripherals
