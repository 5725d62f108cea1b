#pragma once

// `pcr1-printer-standin` as a child process: a network label printer on loopback that answers
// the host-status query with the conditions a test sets, never answers it, or refuses every
// connection, and tells after each connection what it received.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pcr1::testsupport {

// Each condition the stand-in can report, and the words the station gives the operator for it.
struct CondicaoDaImpressora {
  const char* conditions;
  std::string text;
};
inline const std::vector<CondicaoDaImpressora> kCondicoesDaImpressora = {
    {"paper-out", "Impressora sem etiquetas"},
    {"ribbon-out", "Impressora sem ribbon"},
    {"head-open", "Impressora com a cabeça de impressão aberta"},
    {"paused", "Impressora em pausa"},
    {"buffer-full", "Impressora com a memória de recebimento cheia"},
};

class PrinterStandin {
public:
  enum class Mode { Answer, Silent, Closed };

  // One connection as the printer saw it: status queries, and every other byte.
  struct Connection {
    int queries = -1;
    std::string bytes;
  };

  // `conditions`: for Answer, the printer's conditions ("paper-out,paused", "ready" for none).
  // `hangUp`: the printer closes each connection right after the status query (and its answer).
  explicit PrinterStandin(Mode mode, const std::string& conditions = "ready", bool hangUp = false) {
    char name[] = "/tmp/pcr1-printer-XXXXXX";
    const int tmp = ::mkstemp(name);
    if (tmp < 0) throw std::runtime_error("mkstemp");
    ::close(tmp);
    record_ = name;
    std::vector<std::string> args = {program(), "--record", record_};
    if (mode == Mode::Answer) args.insert(args.end(), {"--status", conditions});
    if (mode == Mode::Silent) args.emplace_back("--silent");
    if (mode == Mode::Closed) args.emplace_back("--closed");
    if (hangUp) args.emplace_back("--hang-up");
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives a test that crashed
      ::dup2(out[1], 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    const std::string first = line();
    const std::string prefix = "listening 127.0.0.1:";
    if (first.rfind(prefix, 0) != 0) throw std::runtime_error("pcr1-printer-standin: " + first);
    port_ = std::stoi(first.substr(prefix.size()));
  }
  ~PrinterStandin() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    ::close(out_);
    std::filesystem::remove(record_);
  }
  PrinterStandin(const PrinterStandin&) = delete;
  PrinterStandin& operator=(const PrinterStandin&) = delete;

  std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

  // The next connection once it has ended (the record holds its bytes by then).
  Connection next() {
    const std::string l = line();
    Connection c;
    std::size_t bytes = 0;
    if (std::sscanf(l.c_str(), "connection queries=%d bytes=%zu", &c.queries, &bytes) != 2)
      throw std::runtime_error("pcr1-printer-standin: " + l);
    std::ifstream in(record_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    c.bytes = all.substr(consumed_, bytes);
    consumed_ += bytes;
    return c;
  }

private:
  static std::string program() {
    const char* dir = std::getenv("PCR1_BIN_DIR");
    return std::string(dir != nullptr ? dir : PCR1_BUILD_BIN_DIR) + "/pcr1-printer-standin";
  }

  // A line of the stand-in's output; a stand-in silent for 10 s is a failure of the test.
  std::string line() {
    for (;;) {
      const auto end = buffer_.find('\n');
      if (end != std::string::npos) {
        std::string l = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return l;
      }
      pollfd p{out_, POLLIN, 0};
      const int ready = ::poll(&p, 1, 10'000);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) throw std::runtime_error("pcr1-printer-standin wrote nothing for 10 s");
      char chunk[1024];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("pcr1-printer-standin ended: " + buffer_);
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string record_;
  std::size_t consumed_ = 0;
  std::string buffer_;
};

} // namespace pcr1::testsupport
