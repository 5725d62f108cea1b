/*
 * Runs the host as a child process with its standard input and output on pipes and its two readers
 * on pseudo-terminals, and turns each input into the one JSON state line read back from the host's
 * output. start forks and execs, answer gathers bytes until a newline, and reap kills or waits for
 * the child, closes the pipes and flushes both terminals so the next start begins clean. The
 * terminal pairs stay open from construction to destruction, so every restarted host opens the
 * same slave paths. The child's error output is appended to the log file, and the log's size at
 * start lets semServidorAoAbrir read only the current run's text.
 */
#include "SoakStation.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace pcr1::soak {

namespace {

// Every packet on either reader is kStart, the code, then kStop.
constexpr const char* kStart = "\x02";
constexpr const char* kStop = "\r";
// Only a hung host makes the soak wait this long for one state line: the correlation's own
// bound is 12 s, and another station may hold the write lock for as long.
constexpr int kAnswerMs = 90'000;

// A pseudo-terminal in raw mode: the master side and the path of the slave the host opens. The
// slave stays open here as well, so the terminal never hangs up between two hosts.
int openReader(std::string& path, int& slaveFd) {
  int master = -1, slave = -1;
  char name[256] = {};
  termios raw{};
  ::cfmakeraw(&raw);
  // cfmakeraw turns off echo, line editing and character translation, so the host gets the packet
  // bytes exactly as written.
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  slaveFd = slave;
  path = name;
  return master;
}

} // namespace

SoakStation::SoakStation(StationSetup setup) : setup_(std::move(setup)) {
  // Both terminals exist before any start, and their paths go on every host's command line.
  reader1_ = openReader(reader1Path_, slave1_);
  reader2_ = openReader(reader2Path_, slave2_);
}

SoakStation::~SoakStation() {
  // A running host is killed and reaped before its pipes and terminals are closed.
  if (pid_ > 0) reap(true);
  if (reader1_ >= 0) ::close(reader1_);
  if (reader2_ >= 0) ::close(reader2_);
  if (slave1_ >= 0) ::close(slave1_);
  if (slave2_ >= 0) ::close(slave2_);
}

nlohmann::json SoakStation::start(const std::optional<std::string>& faultPoint) {
  if (pid_ > 0) throw std::logic_error("the station is running");
  std::error_code ec;
  const auto tamanho = std::filesystem::file_size(setup_.logFile, ec);
  // A missing log file gives size 0 through the error code instead of throwing.
  inicioDoLog_ = ec ? 0 : tamanho;
  int in[2], out[2];
  // Both pipes are close-on-exec; dup2 onto 0 and 1 clears that flag for the copies only, so the
  // host keeps just its own two ends.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    // O_APPEND makes successive hosts add to one log. If the open fails, the child keeps the
    // soak's error output.
    const int err = ::open(setup_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (err >= 0) ::dup2(err, 2);
    ::setenv("PCR1_LIBRARY", setup_.library.c_str(), 1);
    ::setenv("PCR1_CONFIG", setup_.settingsFile.c_str(), 1);
    ::setenv("ClientName", setup_.workstation.c_str(), 1);
    // Without a fault point the variable is removed, so one set in the soak's own environment
    // never reaches the host.
    if (faultPoint)
      ::setenv("PCR1_FAULT_POINT", faultPoint->c_str(), 1);
    else
      ::unsetenv("PCR1_FAULT_POINT");
    const std::string company = std::to_string(setup_.company);
    ::execl(setup_.host.c_str(), setup_.host.c_str(), "--headless", "--company", company.c_str(), "--reader1",
            reader1Path_.c_str(), "--reader2", reader2Path_.c_str(), setup_.connectionFile.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  pid_ = pid;
  in_ = in[1];
  out_ = out[0];
  // Text left over from a killed host must not be taken as the new host's answer; start returns
  // the first state line.
  buffer_.clear();
  return answer();
}

nlohmann::json SoakStation::answer() {
  // The deadline is fixed once and each poll waits only for what is left, so 90 s bounds the whole
  // wait, not each read.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
  for (;;) {
    // One read may bring several lines; only the first is returned, and the rest waits in buffer_
    // for the next call.
    const auto end = buffer_.find('\n');
    if (end != std::string::npos) {
      const std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      auto state = nlohmann::json::parse(line, nullptr, false);
      if (state.is_discarded()) throw std::runtime_error("the host wrote a line that is not JSON: " + line);
      return state;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) throw std::runtime_error("the host wrote nothing for 90 s");
    pollfd p{out_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A signal or a poll time-out goes round again; the left <= 0 test then ends a wait that ran
    // out.
    if (ready <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // End of file or a read error means the host closed its output. reapEnded waits for it, and
    // the exception carries, for example, "exited with status 1".
    if (n <= 0) throw StationEnded(reapEnded());
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

void SoakStation::write(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A failed write is dropped silently; the answer() that follows reads end of file and reports
    // how the host ended.
    if (n <= 0) return; // a host gone: the answer tells
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

nlohmann::json SoakStation::event(const std::string& line) {
  write(in_, line + "\n");
  return answer();
}

void SoakStation::send(const std::string& line) { write(in_, line + "\n"); }

nlohmann::json SoakStation::scan(const std::string& code, bool torn) {
  const std::string packet = kStart + code + kStop;
  // Example: code "12345" makes a 7-byte packet, so cut = 1 + 3 = 4, written as 4 bytes, a 3 ms
  // pause, then 3 bytes. An empty code makes a 2-byte packet, written whole.
  if (torn && packet.size() > 2) {
    const std::size_t cut = 1 + packet.size() / 2;
    write(reader1_, packet.substr(0, cut));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    write(reader1_, packet.substr(cut));
  } else {
    write(reader1_, packet);
  }
  return answer();
}

nlohmann::json SoakStation::rfid(const std::string& code) {
  write(reader2_, kStart + code + kStop);
  return answer();
}

void SoakStation::noise(const std::string& bytes) { write(reader1_, bytes); }

void SoakStation::killDuring(const std::string& line, int delayUs) {
  // No answer is read here; killAfter takes the host down while it may still be working on the
  // line.
  write(in_, line + "\n");
  killAfter(delayUs);
}

void SoakStation::killDuringScan(const std::string& code, int delayUs) {
  write(reader1_, kStart + code + kStop);
  killAfter(delayUs);
}

void SoakStation::killAfter(int delayUs) {
  std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
  reap(true);
}

void SoakStation::kill() { reap(true); }

bool SoakStation::semServidorAoAbrir() const {
  // Only what this run of the host wrote: an older run's refusal says nothing of this one.
  std::ifstream log(setup_.logFile);
  // Skips whatever earlier hosts wrote to the shared log, and reads this run's text to the end.
  log.seekg(static_cast<std::streamoff>(inicioDoLog_));
  const std::string escrito((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  return escrito.find("pcr1-host: Não foi possível conectar ao servidor de banco de dados") != std::string::npos ||
         escrito.find("pcr1-host: Conexão com o servidor de banco de dados perdida") != std::string::npos;
}

std::string SoakStation::reapEnded() {
  reap(false);
  return lastEnd_;
}

void SoakStation::reap(bool killFirst) {
  if (pid_ <= 0) return;
  // Without killFirst the host is already ending on its own, and waitpid only collects it.
  if (killFirst) ::kill(pid_, SIGKILL);
  int status = 0;
  // Blocks until the child is gone, retrying when a signal interrupts the wait.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    lastEnd_ = "killed by signal " + std::to_string(WTERMSIG(status));
  else
    lastEnd_ = "exited with status " + std::to_string(WEXITSTATUS(status));
  pid_ = -1;
  ::close(in_);
  ::close(out_);
  // Reset so the destructor and a later reap leave the closed pipes alone, and running() turns
  // false.
  in_ = out_ = -1;
  // Whatever the reader held for the dead host is gone with it.
  ::tcflush(slave1_, TCIOFLUSH);
  ::tcflush(slave2_, TCIOFLUSH);
}

} // namespace pcr1::soak
