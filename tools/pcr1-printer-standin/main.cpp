// pcr1-printer-standin: a network label printer on 127.0.0.1 for tests and demos. It answers the
// host-status query with the conditions it is given (or never, or refuses every connection) and
// keeps what else it receives, so a test sees whether a label was sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kQuery = "~HS";
// A client that sends nothing for this long is dropped, as a printer drops an idle connection.
constexpr int kIdleMs = 10'000;

void usage() {
  std::cerr << "usage: pcr1-printer-standin [--port N] [--status LIST | --silent | --closed] [--hang-up]\n"
               "                            [--record FILE]\n"
               "  Listens on 127.0.0.1 (port N; without it or with 0 a free port) and writes\n"
               "  \"listening 127.0.0.1:PORT\" on its first line, then one line per connection when it\n"
               "  ends: \"connection queries=Q bytes=B\" (status queries answered or not, other bytes).\n"
               "  --status LIST  answer the host-status query (~HS) with these conditions, comma-separated:\n"
               "                 paper-out, ribbon-out, head-open, paused, buffer-full (\"ready\": none)\n"
               "  --silent       read everything but never answer the query, as models without it do\n"
               "  --closed       hold the port without listening: every connection is refused\n"
               "  --hang-up      close each connection right after its first status query (after the answer,\n"
               "                 unless --silent), unread bytes and all, as a printer that loses a label does\n"
               "  --record FILE  append every byte received other than the queries to FILE, per connection\n"
               "It runs until it is stopped (SIGTERM or SIGINT).\n";
}

struct Conditions {
  bool paperOut = false, ribbonOut = false, headOpen = false, paused = false, bufferFull = false;
};

std::optional<Conditions> parseConditions(const std::string& list) {
  Conditions c;
  const std::map<std::string, bool Conditions::*> names = {{"paper-out", &Conditions::paperOut},
                                                           {"ribbon-out", &Conditions::ribbonOut},
                                                           {"head-open", &Conditions::headOpen},
                                                           {"paused", &Conditions::paused},
                                                           {"buffer-full", &Conditions::bufferFull}};
  std::stringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    if (name == "ready") continue;
    const auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    c.*(it->second) = true;
  }
  return c;
}

// The three strings of the answer, each STX ... ETX CR LF, the flags where printers put them.
std::string answer(const Conditions& c) {
  const auto f = [](bool v) { return v ? "1" : "0"; };
  std::string a;
  a += std::string("\x02") + "030," + f(c.paperOut) + "," + f(c.paused) + ",1218,000," + f(c.bufferFull) +
       ",0,0,000,0,0,0\x03\r\n";
  a += std::string("\x02") + "001,0," + f(c.headOpen) + "," + f(c.ribbonOut) + ",1,2,6,0,00000000,1,000\x03\r\n";
  a += "\x02"
       "1234,0\x03\r\n";
  return a;
}

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// One client until it closes: queries answered (unless silent), the rest kept.
void serve(int client, const std::optional<Conditions>& conditions, bool hangUp, const std::string& record) {
  std::string pending, received;
  int queries = 0;
  char buf[4096];
  for (;;) {
    pollfd p{client, POLLIN, 0};
    const int r = ::poll(&p, 1, kIdleMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    const ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<std::size_t>(n));
    for (std::size_t at; (at = pending.find(kQuery)) != std::string::npos;) {
      received += pending.substr(0, at);
      pending.erase(0, at + kQuery.size());
      ++queries;
      if (conditions && !sendAll(client, answer(*conditions))) break;
      if (hangUp) break;
    }
    if (hangUp && queries > 0) {
      pending.clear(); // what came with the query is not kept: the printer never took it
      break;
    }
    // Keep what could be the start of a query cut by the read.
    const std::size_t keep = std::min(pending.size(), kQuery.size() - 1);
    received += pending.substr(0, pending.size() - keep);
    pending.erase(0, pending.size() - keep);
  }
  received += pending;
  ::close(client);
  if (!record.empty()) {
    std::ofstream out(record, std::ios::binary | std::ios::app);
    out << received;
  }
  std::cout << "connection queries=" << queries << " bytes=" << received.size() << std::endl;
}

} // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::optional<Conditions> conditions = Conditions{};
  bool closed = false, hangUp = false;
  std::string record;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long p = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || p < 0 || p > 65535) {
        usage();
        return 2;
      }
      port = static_cast<int>(p);
    } else if (a == "--status" && i + 1 < argc) {
      conditions = parseConditions(argv[++i]);
      if (!conditions) {
        std::cerr << "pcr1-printer-standin: unknown condition in " << argv[i] << "\n";
        return 2;
      }
    } else if (a == "--silent") {
      conditions.reset();
    } else if (a == "--closed") {
      closed = true;
    } else if (a == "--hang-up") {
      hangUp = true;
    } else if (a == "--record" && i + 1 < argc) {
      record = argv[++i];
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else {
      usage();
      return 2;
    }
  }

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // SO_REUSEADDR lets a stand-in restart on a port whose last connections linger, and a port
  // another socket listens on is still refused. A socket that is only bound is not protected by
  // it: two bound with it could share the port, so the closed printer holds its port without it.
  if (!closed) {
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only, whatever the options
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (!closed && ::listen(fd, 4) != 0)) {
    if (errno == EADDRINUSE)
      std::cerr << "pcr1-printer-standin: cannot listen on 127.0.0.1: port " << port << " is in use\n";
    else
      std::cerr << "pcr1-printer-standin: " << std::strerror(errno) << "\n";
    return 1;
  }
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::cout << "listening 127.0.0.1:" << ntohs(a.sin_port) << std::endl;
  if (closed) {
    // Bound but not listening: the port stays this process's, and every connection is refused.
    for (;;) ::pause();
  }
  for (;;) {
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      std::cerr << "pcr1-printer-standin: " << std::strerror(errno) << "\n";
      return 1;
    }
    serve(client, conditions, hangUp, record);
  }
}
