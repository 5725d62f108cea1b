// The loopback stand-ins as separate processes on one port: whichever holds it, a second
// stand-in must refuse it with a clear error and a non-zero exit, never share it.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string program(const std::string& name) {
  const char* dir = std::getenv("PCR1_BIN_DIR");
  return std::string(dir != nullptr ? dir : PCR1_BUILD_BIN_DIR) + "/" + name;
}

// A stand-in started with its output and errors piped here; stopped and reaped when it goes.
class Process {
public:
  explicit Process(std::vector<std::string> args) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Process() {
    if (!status_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
    ::close(err_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The first line of its output; empty when it ended or wrote nothing within 5 s.
  std::string firstLine() {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{out_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
      char c = 0;
      if (::read(out_, &c, 1) != 1) return {};
      if (c == '\n') return line;
      line += c;
    }
  }

  // Its exit status once it ended on its own within 5 s, with what it wrote to its errors.
  std::optional<int> exitWithin5s(std::string& errors) {
    char chunk[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!status_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        break;
      }
      pollfd p{err_, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        const ssize_t n = ::read(err_, chunk, sizeof chunk);
        if (n > 0) errors.append(chunk, static_cast<std::size_t>(n));
        if (n <= 0) ::poll(nullptr, 0, 10); // its end of the pipe is closed: it is ending
      }
    }
    for (ssize_t n; status_ && (n = ::read(err_, chunk, sizeof chunk)) > 0;)
      errors.append(chunk, static_cast<std::size_t>(n));
    return status_;
  }

private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::optional<int> status_;
};

struct Holder {
  const char* name;
  std::vector<std::string> args;
  std::string prefix; // before the port on its first line
};

TEST(StandinPort, ASecondStandinRefusesAPortInUse) {
  const std::vector<Holder> holders = {
      {"service stand-in",
       {program("ecotrace-standin"), "--port", "0"},
       "ecotrace-standin listening on http://127.0.0.1:"},
      {"printer stand-in", {program("pcr1-printer-standin")}, "listening 127.0.0.1:"},
      {"closed printer stand-in", {program("pcr1-printer-standin"), "--closed"}, "listening 127.0.0.1:"},
  };
  for (const auto& holder : holders) {
    Process first(holder.args);
    const std::string line = first.firstLine();
    ASSERT_EQ(line.rfind(holder.prefix, 0), 0u) << holder.name << ": " << line;
    const std::string port = line.substr(holder.prefix.size());

    for (const auto& second : {program("ecotrace-standin"), program("pcr1-printer-standin")}) {
      Process again({second, "--port", port});
      std::string errors;
      const auto status = again.exitWithin5s(errors);
      ASSERT_TRUE(status.has_value()) << second << " kept running on the port of the " << holder.name;
      EXPECT_NE(*status, 0) << second << " on the port of the " << holder.name;
      EXPECT_NE(errors.find("port " + port + " is in use"), std::string::npos)
          << second << " on the port of the " << holder.name << ": " << errors;
    }
  }
}

} // namespace
