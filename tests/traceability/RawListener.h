#pragma once

// A bare TCP listener on 127.0.0.1 for what an HTTP server library hides: the request bytes in
// the order they were sent, and a server that accepts and never answers.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pcr1::traceability::testing {

class RawListener {
public:
  enum class Mode {
    Reply, // reads one request per connection, answers `reply` and closes
    Hang,  // reads the request and never answers
  };
  // What a service that makes its reply from the request (an echo) answers: the whole HTTP reply.
  using Answer = std::function<std::string(const std::string& request)>;

  explicit RawListener(Mode mode, std::string reply = {});
  explicit RawListener(Answer answer);
  ~RawListener();
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const;
  std::vector<std::string> requests() const;
  int connections() const { return connections_; }

  // An HTTP/1.1 reply with a JSON body.
  static std::string jsonReply(int status, const std::string& body);
  // An HTTP/1.1 reply with any body and content type.
  static std::string reply(int status, const std::string& contentType, const std::string& body);
  // The body of a request as read.
  static std::string bodyOf(const std::string& request);

private:
  void run();
  void serve(int fd);

  Mode mode_;
  std::string reply_;
  Answer answer_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
  std::thread thread_;
};

// A loopback port that nothing listens on (bound, then released).
int ClosedPort();

} // namespace pcr1::traceability::testing
