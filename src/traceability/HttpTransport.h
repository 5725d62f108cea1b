#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pcr1::traceability {

struct HttpRequest {
  std::string method = "GET";                               // GET, POST or PUT
  std::string url;                                          // complete, already checked against the address rules
  std::vector<std::pair<std::string, std::string>> headers; // sent in this order
  std::string body;
  // When set, the exchange gives up by then whatever its own time-outs would still allow.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct HttpResponse {
  long status = 0;
  std::string statusLine; // "HTTP/1.1 401 Unauthorized"
  std::string body;
};

// The request never got a complete reply (no connection, time-out, connection dropped, TLS).
// what() is the transport's text; "Socket Error" marks the failures where the server could not
// be reached at all.
class TransportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What both transports of the service client send through. Any HTTP status is a reply: the
// caller decides what counts as a failure.
class HttpTransport {
public:
  virtual ~HttpTransport() = default;
  virtual HttpResponse execute(const HttpRequest& request) = 0;
};

struct HttpTimeouts {
  long connectMs = 1000; // to establish the connection
  long idleMs = 1000;    // without a byte while waiting for or reading the reply
  long totalMs = 5000;   // the whole request, so a server that trickles bytes cannot hold on
};

// libcurl behind the interface: TLS peers and host names verified (plus the plant's CA file),
// no redirects followed, no proxies, keeps its connection between requests of one client.
std::unique_ptr<HttpTransport> MakeCurlTransport(const HttpTimeouts& timeouts, const std::string& caFile);

} // namespace pcr1::traceability
