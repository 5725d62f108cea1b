// The kernel's free-rate interface (termios2 with BOTHER). Its header redefines the C library's
// terminal structures, so it lives apart from every file that includes <termios.h>.

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace pcr1::peripherals {

bool setCustomBaudRate(int fd, int baudRate) {
  if (baudRate <= 0) return false;
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = static_cast<speed_t>(baudRate);
  t.c_ospeed = static_cast<speed_t>(baudRate);
  return ::ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace pcr1::peripherals
