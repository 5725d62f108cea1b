/*
 * Loopback HTTP listener for tests. A constructor binds a free port and starts a thread that
 * accepts connections one at a time and records each raw request under a mutex. It then writes a
 * fixed reply, writes the answer callback's result, or, in Hang mode, keeps the socket open
 * without replying. The destructor stops the thread through stop_ and joins it before closing the
 * held sockets and the listening socket. ClosedPort hands out a port whose listener is already
 * closed.
 */
#include "RawListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pcr1::traceability::testing {

namespace {

int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // sin_port stays 0 from the zero initialisation, so the kernel picks a free port, which
  // getsockname reads back below.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    throw std::runtime_error("bind/listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Reads one request (headers and a Content-Length body) or what arrives before the peer stops.
std::string readRequest(int fd, const std::atomic<bool>& stop) {
  std::string data;
  std::size_t wanted = std::string::npos;
  // Ends when stop is set, when the peer closes or a read fails, or once the headers and the
  // declared body have arrived.
  while (!stop && (wanted == std::string::npos || data.size() < wanted)) {
    pollfd p{fd, POLLIN, 0};
    // The short poll timeout lets the loop check stop every 50 ms even when nothing arrives.
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
    const auto end = data.find("\r\n\r\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      std::size_t length = 0;
      const auto at = data.find("Content-Length: ");
      // The header is matched case-sensitively and only before the blank line; a blank line at
      // offset 96 with Content-Length: 20 gives wanted = 96 + 4 + 20 = 120. Without the header the
      // body counts as empty.
      if (at != std::string::npos && at < end) length = std::stoul(data.substr(at + 16));
      wanted = end + 4 + length;
    }
  }
  return data;
}

} // namespace

RawListener::RawListener(Mode mode, std::string reply) : mode_(mode), reply_(std::move(reply)) {
  listenFd_ = listenOnLoopback(port_);
  // The thread starts last, after listenFd_ and port_ are set, because run() uses them.
  thread_ = std::thread([this] { run(); });
}

RawListener::RawListener(Answer answer) : mode_(Mode::Reply), answer_(std::move(answer)) {
  listenFd_ = listenOnLoopback(port_);
  thread_ = std::thread([this] { run(); });
}

RawListener::~RawListener() {
  // Set before join, so the accept loop and any read in progress exit within one poll interval.
  stop_ = true;
  thread_.join();
  for (const int fd : held_) ::close(fd);
  ::close(listenFd_);
}

std::string RawListener::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> RawListener::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string RawListener::jsonReply(int status, const std::string& body) {
  return reply(status, "application/json", body);
}

std::string RawListener::reply(int status, const std::string& contentType, const std::string& body) {
  // The status text is always "X"; Connection: close matches serve() closing the socket after
  // writing.
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string RawListener::bodyOf(const std::string& request) {
  const auto end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

void RawListener::run() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    // Served inline on this thread, so a second connection waits until the first is answered or
    // held.
    serve(fd);
  }
}

void RawListener::serve(int fd) {
  std::string request = readRequest(fd, stop_);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  if (mode_ == Mode::Hang) {
    // The socket stays open and unanswered until the destructor closes it.
    held_.push_back(fd);
    return;
  }
  // requests() returns a copy taken under the lock, so the callback gets the request just stored
  // without the mutex held.
  const std::string reply = answer_ ? answer_(requests().back()) : reply_;
  std::size_t sent = 0;
  while (sent < reply.size()) {
    const ssize_t n = ::write(fd, reply.data() + sent, reply.size() - sent);
    // Stops on a write error or a closed peer, which can leave the reply partly sent.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

int ClosedPort() {
  int port = 0;
  ::close(listenOnLoopback(port));
  return port;
}

} // namespace pcr1::traceability::testing
