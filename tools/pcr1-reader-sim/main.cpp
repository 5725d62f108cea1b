// pcr1-reader-sim: a serial barcode reader on a pseudo-terminal. Prints the terminal's path,
// then sends every line it reads as one reader packet, framed with the start and stop strings
// the workstation row expects (the demo plant's: STX and CR).

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

void usage() {
  std::cerr << "usage: pcr1-reader-sim [--start TEXT] [--stop TEXT] [--link PATH] [--script FILE]\n"
               "  Opens a pseudo-terminal, prints its path and sends each line of standard input\n"
               "  (or of FILE) as one reader packet: START + line + STOP. Blank lines and lines\n"
               "  starting with # are skipped.\n"
               "  --start TEXT   the packet's start string (default \\x02); C escapes: \\xNN \\r \\n \\t \\\\\n"
               "  --stop TEXT    the packet's stop string (default \\r)\n"
               "  --link PATH    also make PATH a symbolic link to the terminal (removed at the end)\n"
               "  --script FILE  read the lines from FILE instead of standard input\n";
}

std::optional<std::string> unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'r') {
      out += '\r';
    } else if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == '\\') {
      out += '\\';
    } else if (c == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

bool writeAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Whatever the station sends back (a reader's feedback) is read and dropped, so the terminal's
// buffer never fills.
void drain(int master) {
  char buffer[256];
  while (::read(master, buffer, sizeof buffer) > 0) {
  }
}

// The link is removed also when the simulator is stopped by a signal (the demo stops it so).
char linkToRemove[4096] = {};

extern "C" void onStop(int) {
  if (linkToRemove[0] != '\0') ::unlink(linkToRemove);
  ::_exit(0);
}

int fail(const std::string& message) {
  std::cerr << "pcr1-reader-sim: " << message << "\n";
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  std::string start = "\x02", stop = "\r";
  std::string link, script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--start" || a == "--stop") && i + 1 < argc) {
      const auto text = unescape(argv[++i]);
      if (!text) return fail("bad escape in " + a);
      (a == "--start" ? start : stop) = *text;
    } else if (a == "--link" && i + 1 < argc) {
      link = argv[++i];
    } else if (a == "--script" && i + 1 < argc) {
      script = argv[++i];
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else {
      usage();
      return 2;
    }
  }

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return fail(std::strerror(errno));
  const char* name = ::ptsname(master);
  if (name == nullptr) return fail(std::strerror(errno));
  const std::string slave = name;
  // Holding the terminal's other end open keeps it alive between the station's opens and
  // closes; raw, so the packets pass byte for byte and nothing is echoed.
  const int keep = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  if (keep < 0) return fail(slave + ": " + std::strerror(errno));
  termios tio{};
  if (::tcgetattr(keep, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(keep, TCSANOW, &tio);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  (void)std::signal(SIGPIPE, SIG_IGN);

  if (!link.empty()) {
    ::unlink(link.c_str());
    if (link.size() >= sizeof linkToRemove) return fail("--link path too long");
    if (::symlink(slave.c_str(), link.c_str()) != 0) return fail(link + ": " + std::strerror(errno));
    std::memcpy(linkToRemove, link.c_str(), link.size() + 1);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) (void)std::signal(sig, onStop);
  }
  std::cout << slave << std::endl;

  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    if (!file) return fail("cannot read " + script);
  }
  std::istream& in = script.empty() ? std::cin : file;
  const bool prompt = script.empty() && ::isatty(STDIN_FILENO) != 0;
  if (prompt) std::cerr << "Type an ear tag, badge or barcode and Enter; each line is one packet (Ctrl+D ends).\n";

  int rc = 0;
  std::string line;
  for (;;) {
    if (prompt) std::cerr << "leitor> " << std::flush;
    drain(master);
    if (!std::getline(in, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!writeAll(master, start + line + stop)) {
      rc = fail(std::string("write: ") + std::strerror(errno));
      break;
    }
    // Each packet is announced once it is on its way, so a script can wait for it.
    std::cout << "sent " << line << std::endl;
  }
  // The packets still unread by the station stay in the terminal until it has them, or for a
  // short while when nobody reads.
  for (int waited = 0; waited < 2000; waited += 20) {
    int queued = 0;
    if (::ioctl(keep, FIONREAD, &queued) != 0 || queued == 0) break;
    ::usleep(20'000);
  }
  if (!link.empty()) ::unlink(link.c_str());
  ::close(keep);
  ::close(master);
  return rc;
}
