#pragma once

// A stand-in for the traceability service on a loopback port: the two logins, every operation
// path, and per path the failures the client must survive (service-level failures, HTTP errors,
// delays, dropped connections, replies that are not JSON). Records every request.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace pcr1::standin {

enum class ReplyMode {
  Ok,        // 200 and the reply convention with "success": true (logins: a token)
  Fail,      // 200, "success": false
  FailText,  // 200, "success": "false" (the text)
  HttpError, // the status given, JSON body {"error": message}
  HttpText,  // the status given, plain-text body
  NotJson,   // 200, a plain-text body
  Empty,     // 200, no body
  Drop,      // headers announce a body, then the connection is dropped
};

// The mode's name as --reply spells it, and the mode of such a name (nothing for an unknown one).
const char* replyModeName(ReplyMode mode);
std::optional<ReplyMode> replyModeNamed(std::string_view name);

struct PathBehaviour {
  ReplyMode mode = ReplyMode::Ok;
  int status = 500;                // for HttpError and HttpText
  int times = -1;                  // the mode serves the first N requests of the path, then Ok; -1: all
  int delayMs = 0;                 // wait before answering
  std::string message;             // msg / error / plain text; a default when empty
  std::optional<std::string> body; // the exact reply body, overriding the mode's
  bool echo = false;               // the message is the request as received (headers and body)
};

struct StandinConfig {
  std::string host = "127.0.0.1";
  int port = 8089; // 0: any free port
  // email -> password. Empty: any non-empty email and password get a token.
  std::map<std::string, std::string> users;
  std::map<std::string, PathBehaviour> paths; // by request path, exactly as received
  std::string recordFile;                     // JSON lines; empty: none
  bool quiet = true;                          // no line per request on standard error
};

struct RecordedRequest {
  std::string method;
  std::string path;   // as received, without the query
  std::string target; // as received, with the query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body; // any "password" member's value replaced by "***"
  // How it was answered (kept in memory only): the reply mode that served it ("ok" when none
  // applied), the delay waited before answering and the HTTP status sent.
  std::string answer;
  int delayMs = 0;
  int status = 0;
};

class EcoTraceStandin {
public:
  explicit EcoTraceStandin(StandinConfig config);
  ~EcoTraceStandin();
  EcoTraceStandin(const EcoTraceStandin&) = delete;
  EcoTraceStandin& operator=(const EcoTraceStandin&) = delete;

  // Binds, serves on a thread of its own and returns once requests are answered; the port.
  int start();
  void stop();
  int port() const { return port_; }
  std::string baseUrl() const;

  void setBehaviour(const std::string& path, PathBehaviour behaviour);
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(const std::string& path) const;
  void clearRequests();
  bool issued(const std::string& token) const;

  // The request as one JSON line (what the record file holds).
  static std::string toJsonLine(const RecordedRequest& request);
  // Replaces the value of every "password" member of a JSON text by "***", leaving every other
  // byte as it was.
  static std::string redactPassword(const std::string& body);

private:
  void handle(const httplib::Request& req, httplib::Response& res);
  void answerLogin(const httplib::Request& req, httplib::Response& res, bool secondKind);
  void answerOperation(const httplib::Request& req, httplib::Response& res, const std::string& okBody);
  bool authorised(const httplib::Request& req) const;
  std::string newToken();
  std::size_t record(const httplib::Request& req);
  void recordAnswer(std::size_t index, const std::string& answer, int delayMs, int status);
  void waitFor(int ms);

  StandinConfig config_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::vector<RecordedRequest> requests_;
  std::map<std::string, int> served_; // requests per path
  std::set<std::string> tokens_;
  std::uint64_t tokenCounter_ = 0;
};

} // namespace pcr1::standin
