#include "peripherals/SerialPort.h"

#include "peripherals/ReaderPort.h"
#include "peripherals/SerialLine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <cerrno>
#include <cstring>

namespace pcr1::peripherals {

namespace {

// What one readiness of the device reads at most; the rest waits for the next one, so a reader
// that never stops sending cannot hold the station's thread.
constexpr std::size_t kLeituraMaxima = std::size_t{64} * 1024;

} // namespace

UniqueFd SerialPort::openDevice(const std::string& path, std::string& erro) {
  // Non-blocking, so opening never waits for a modem's carrier.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    erro = std::strerror(errno);
    return {};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode)) {
    erro = "não é um dispositivo";
    return {};
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    erro = "em uso por outro programa";
    return {};
  }
  return fd;
}

void SerialPort::Open() {
  Close();
  const auto path = resolveReaderPort(Settings.Port);
  if (!path) throw SerialPortError("Porta de comunicação desconhecida: " + Settings.Port);
  const auto falha = [&](const std::string& motivo) {
    return SerialPortError("Não foi possível abrir a porta " + Settings.Port + " (" + *path + "): " + motivo);
  };
  std::string erro;
  UniqueFd fd = openDevice(*path, erro);
  if (!fd) throw falha(erro);
  termios t{};
  if (::tcgetattr(fd.get(), &t) != 0) throw falha("não é uma porta serial");
  toTermios(Settings, t);
  if (::tcsetattr(fd.get(), TCSANOW, &t) != 0) throw falha(std::strerror(errno));
  if (!standardSpeed(Settings.BaudRate) && !setCustomBaudRate(fd.get(), Settings.BaudRate))
    throw falha("velocidade " + std::to_string(Settings.BaudRate) + " não suportada");
  // Other users cannot open the port while the station holds it. A pseudo-terminal or a
  // device without modem lines refuses the line calls; that is no reason not to read it.
  (void)::ioctl(fd.get(), TIOCEXCL);
  // DTR and RTS off; with hardware flow control RTS is the handshake's, left to the driver.
  int linhas = TIOCM_DTR | (Settings.flowControl == FlowControl::Hardware ? 0 : TIOCM_RTS);
  (void)::ioctl(fd.get(), TIOCMBIC, &linhas);
  fd_ = std::move(fd);
}

void SerialPort::Close() {
  if (!fd_) return;
  (void)::ioctl(fd_.get(), TIOCNXCL);
  fd_.reset();
}

void SerialPort::ClearBuffers() {
  if (fd_) (void)::tcflush(fd_.get(), TCIOFLUSH);
}

bool SerialPort::ReadAvailable(std::string& out) {
  if (!fd_) return false;
  char buffer[4096];
  std::size_t lido = 0;
  while (lido < kLeituraMaxima) {
    const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      lido += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return false; // hung up
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

} // namespace pcr1::peripherals
