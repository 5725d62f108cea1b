#pragma once

// A pseudo-terminal standing in for a serial reader: the station opens its slave path as the
// port, and the test writes what the reader would send to the master side.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace pcr1::testsupport {

class PseudoTerminal {
public:
  PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname(master_) == nullptr)
      throw std::runtime_error("no pseudo-terminal");
    slave_ = ::ptsname(master_);
  }
  ~PseudoTerminal() { closeMaster(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The device the station opens.
  const std::string& path() const { return slave_; }
  // What the reader sends.
  void send(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n <= 0) throw std::runtime_error("pseudo-terminal write failed");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  // The reader goes away (unplugged): the slave side hangs up.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // Waits until a descriptor has something (bytes or a hang-up); false when nothing came.
  static bool waitReadable(int fd, int timeoutMs = 5000) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
  }

private:
  int master_ = -1;
  std::string slave_;
};

} // namespace pcr1::testsupport
