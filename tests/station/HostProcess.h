#pragma once

// The real `pcr1-host --headless` as a child process: events written to its standard input,
// its state lines read back, its end (exit code or signal) reported.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pcr1::testsupport {

class HostProcess {
public:
  // Starts the host on `connectionFile` for `company`; `env` is added to the environment.
  HostProcess(const std::filesystem::path& connectionFile, int company, const std::filesystem::path& output,
              const std::map<std::string, std::string>& env = {})
      : output_(output) {
    int in[2];
    // Close-on-exec: another child started later must not keep this one's input open.
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out);
      ::setenv("PCR1_LIBRARY", PCR1_LIBRARY_PATH, 1);
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      const std::string companyText = std::to_string(company);
      ::execl(PCR1_HOST_PATH, PCR1_HOST_PATH, "--headless", "--company", companyText.c_str(), connectionFile.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    stdin_ = in[1];
  }
  ~HostProcess() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Writes the events (a dead child's closed pipe is not an error here).
  void send(const std::vector<std::string>& events) {
    std::string text;
    for (const auto& e : events) text += e + "\n";
    std::signal(SIGPIPE, SIG_IGN);
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(stdin_, p, left);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        return;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  // Closes the input and waits: the wait status.
  int finish() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

  // Every state line the host wrote.
  std::vector<std::string> lines() const {
    std::ifstream in(output_);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

private:
  std::filesystem::path output_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  bool waited_ = false;
};

} // namespace pcr1::testsupport
