#pragma once

// The real host as a child process, talked to one event at a time: its output goes through a
// named pipe, so each state line is read as soon as the host writes it and the next event can
// depend on it.

#include "HostProcess.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pcr1::testsupport {

class HostSession {
public:
  // Only a host that hangs waits this long: every event gets its line at once otherwise.
  static constexpr int kHangMs = 60'000;

  HostSession(const std::filesystem::path& connectionFile, int company, const std::filesystem::path& pipe,
              const std::map<std::string, std::string>& env = {}) {
    std::filesystem::remove(pipe);
    if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + pipe.string());
    host_ = std::make_unique<HostProcess>(connectionFile, company, pipe, env);
    // Returns once the child has opened its end (it does so before anything else).
    fd_ = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + pipe.string());
  }
  ~HostSession() {
    host_.reset();
    if (fd_ >= 0) ::close(fd_);
  }
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // The next line the host wrote; throws when the host ended or hangs.
  std::string line() {
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string l = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return l;
      }
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, kHangMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) throw std::runtime_error("the host wrote nothing for a minute");
      char chunk[65536];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("the host ended; unread output: " + buffer_);
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The state line that answers one event (malformed events answer with {"error": ...}).
  nlohmann::json event(const std::string& e) {
    host_->send({e});
    return nlohmann::json::parse(line());
  }

  // Ends the input and waits: the host's wait status.
  int finish() { return host_->finish(); }

private:
  std::unique_ptr<HostProcess> host_;
  int fd_ = -1;
  std::string buffer_;
};

} // namespace pcr1::testsupport
