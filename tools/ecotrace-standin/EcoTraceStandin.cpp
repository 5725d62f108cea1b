/*
 * Runs an HTTP server on its own thread that answers login and operation requests in the JSON
 * shape a client expects, and records every request. It can be told per path to delay or replace
 * its answer. start binds and spawns the listening thread, handle answers each request on the
 * server's threads, and stop wakes delayed handlers and joins the thread. mutex_ guards the
 * configuration, the per-path counters, the recorded requests and the issued tokens. A login
 * issues a token that later operation requests must carry.
 */
#include "ecotrace-standin/EcoTraceStandin.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

namespace pcr1::standin {

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kLogin = "/Ecotrace/Autenticacao";
constexpr const char* kLoginIA = "/auth/get-token";

// Names are matched exactly both ways; an unknown mode prints as "ok" and an unknown name gives
// nothing.
constexpr std::pair<ReplyMode, const char*> kModeNames[] = {
    {ReplyMode::Ok, "ok"},
    {ReplyMode::Fail, "fail"},
    {ReplyMode::FailText, "fail-text"},
    {ReplyMode::HttpError, "http-error"},
    {ReplyMode::HttpText, "http-text"},
    {ReplyMode::NotJson, "not-json"},
    {ReplyMode::Empty, "empty"},
    {ReplyMode::Drop, "drop"},
};

} // namespace

const char* replyModeName(ReplyMode mode) {
  for (const auto& [m, name] : kModeNames)
    if (m == mode) return name;
  return "ok";
}

std::optional<ReplyMode> replyModeNamed(std::string_view name) {
  for (const auto& [m, n] : kModeNames)
    if (name == n) return m;
  return std::nullopt;
}

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Only the part after the last slash counts, lower-cased, so "/x/Codigo-Barras" and
// "codigo-barras" both match.
std::string lastSegment(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return lower(slash == std::string::npos ? path : path.substr(slash + 1));
}

bool isBarcodePath(const std::string& path) {
  const std::string last = lastSegment(path);
  return last == "codigo-barras" || last == "solicitacodigobarras";
}

bool isSequentialPath(const std::string& path) {
  const std::string last = lastSegment(path);
  return last == "sequencial" || last == "consultasequencial";
}

std::string convention(const nlohmann::ordered_json& msg, const nlohmann::ordered_json& success) {
  nlohmann::ordered_json reply;
  reply["msg"] = msg;
  reply["success"] = success;
  // Invalid UTF-8 is replaced rather than throwing from inside a request handler.
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string param(const httplib::Request& req, const char* name) {
  return req.has_param(name) ? req.get_param_value(name) : std::string();
}

// A barcode record built from the request, so a client can check what it stores.
std::string barcodeReply(const httplib::Request& req) {
  const std::string date = param(req, "in_dt_abate");
  const std::string sequence = param(req, "in_nr_sequencial");
  const std::string side = param(req, "in_nr_lado");
  // Keeps only the digits of date, sequence and side in that order: an empty date, sequence 15 and
  // side 2 give cod_barra 789152.
  std::string digits;
  for (const char c : date + sequence + side)
    if (std::isdigit(static_cast<unsigned char>(c)) != 0) digits += c;
  nlohmann::ordered_json record;
  record["cod_barra"] = "789" + digits;
  record["dt_abate"] = date + "T00:00:00.000Z";
  record["nr_sequencial"] = sequence;
  record["nr_lote_abate"] = param(req, "in_nr_lote_abate");
  record["tipo_selo"] = "SISBOV";
  record["pesoVivo"] = "480.5";
  record["pesoCarcaca"] = "265.4";
  record["pesoPagadoria"] = "262.0";
  record["nr_lado"] = side;
  return convention(record, true);
}

std::string sequentialReply(const httplib::Request& req) {
  nlohmann::ordered_json record;
  record["sequenceNr"] = param(req, "sequenceNr");
  record["sideNr"] = param(req, "sideNr");
  record["slaughterDt"] = param(req, "slaughterDt");
  record["status"] = "ABATIDO";
  return convention(record, true);
}

} // namespace

EcoTraceStandin::EcoTraceStandin(StandinConfig config) : config_(std::move(config)) {}

// Destruction stops the server so the listening thread is joined before the members go.
EcoTraceStandin::~EcoTraceStandin() { stop(); }

std::string EcoTraceStandin::baseUrl() const { return fmt::format("http://{}:{}", config_.host, port_); }

int EcoTraceStandin::start() {
  // A second start returns the port already bound.
  if (server_) return port_;
  server_ = std::make_unique<httplib::Server>();
  // Replies are written in pieces: without this the second piece waits for a delayed ACK.
  server_->set_tcp_nodelay(true);
  // Every method and path reaches handle, which does the routing by path.
  const auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Delete(".*", handler);
  server_->Patch(".*", handler);
  // The library's default binds with SO_REUSEPORT, so a second stand-in on a port in use would
  // silently share it (taking half of the first one's requests). SO_REUSEADDR alone only lets a
  // stand-in restart on a port whose last connections linger; a port that is listened on is refused.
  server_->set_socket_options([](socket_t sock) {
    const int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // errno is cleared so a failure reports only an error left by the bind itself.
  errno = 0;
  if (config_.port == 0) {
    // Port 0 asks for any free port, which is returned; a fixed port gives that port when bound,
    // or -1.
    port_ = server_->bind_to_any_port(config_.host);
  } else {
    port_ = server_->bind_to_port(config_.host, config_.port) ? config_.port : -1;
  }
  if (port_ <= 0) {
    const int error = errno;
    server_.reset();
    if (error == EADDRINUSE)
      throw std::runtime_error(fmt::format("cannot listen on {}: port {} is in use", config_.host, config_.port));
    throw std::runtime_error(fmt::format("cannot listen on {}:{}{}", config_.host, config_.port,
                                         error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
  }
  // listen_after_bind blocks on this thread until stop.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The server has no "ready" signal of its own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every millisecond for up to 10 s; on timeout the server is stopped and the thread joined
  // before throwing.
  while (!server_->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      server_->stop();
      thread_.join();
      server_.reset();
      throw std::runtime_error(fmt::format("cannot serve on {}:{}", config_.host, port_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return port_;
}

// stopped_ is set under the lock before notifying, so a handler waiting in waitFor wakes at once
// instead of sleeping out its delay, and the server can then finish and be joined.
void EcoTraceStandin::stop() {
  if (!server_) return;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
}

void EcoTraceStandin::setBehaviour(const std::string& path, PathBehaviour behaviour) {
  std::lock_guard lock(mutex_);
  config_.paths[path] = std::move(behaviour);
  // Resets the path's count, so a new behaviour's times counts from zero.
  served_[path] = 0;
}

std::vector<RecordedRequest> EcoTraceStandin::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> EcoTraceStandin::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(out),
               [&](const RecordedRequest& r) { return r.path == path; });
  return out;
}

void EcoTraceStandin::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

bool EcoTraceStandin::issued(const std::string& token) const {
  std::lock_guard lock(mutex_);
  return tokens_.count(token) > 0;
}

// Replaces the value of each "password" key that holds a string with ***, stepping over escaped
// characters inside it; a key with no colon or a non-string value is left alone. For {"password" :
// "a\"b"} the result is {"password" : "***"}, and an unterminated value is replaced up to the end.
std::string EcoTraceStandin::redactPassword(const std::string& body) {
  std::string out = body;
  const std::string key = "\"password\"";
  for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
    std::size_t i = at + key.size();
    while (i < out.size() && std::isspace(static_cast<unsigned char>(out[i])) != 0) ++i;
    if (i >= out.size() || out[i] != ':') continue;
    ++i;
    while (i < out.size() && std::isspace(static_cast<unsigned char>(out[i])) != 0) ++i;
    if (i >= out.size() || out[i] != '"') continue;
    const std::size_t open = i++;
    while (i < out.size() && out[i] != '"') i += out[i] == '\\' ? 2 : 1;
    if (i >= out.size()) {
      out.replace(open + 1, std::string::npos, "***");
      break;
    }
    out.replace(open + 1, i - open - 1, "***");
  }
  return out;
}

std::string EcoTraceStandin::toJsonLine(const RecordedRequest& request) {
  nlohmann::ordered_json line;
  line["method"] = request.method;
  line["path"] = request.path;
  line["target"] = request.target;
  nlohmann::ordered_json headers = nlohmann::ordered_json::array();
  for (const auto& [name, value] : request.headers) headers.push_back({name, value});
  line["headers"] = headers;
  line["body"] = request.body;
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Records the request before it is answered and returns its index for recordAnswer. The record
// file gets one JSON line per request, written under the lock so lines from concurrent handlers do
// not interleave.
std::size_t EcoTraceStandin::record(const httplib::Request& req) {
  RecordedRequest r;
  r.method = req.method;
  r.path = req.path;
  r.target = req.target;
  for (const auto& [name, value] : req.headers) {
    // The server's own bookkeeping, not something the client sent.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    r.headers.emplace_back(name, value);
  }
  r.body = redactPassword(req.body);
  std::lock_guard lock(mutex_);
  if (!config_.recordFile.empty()) {
    std::ofstream out(config_.recordFile, std::ios::app);
    out << toJsonLine(r) << '\n';
  }
  requests_.push_back(std::move(r));
  return requests_.size() - 1;
}

void EcoTraceStandin::recordAnswer(std::size_t index, const std::string& answer, int delayMs, int status) {
  std::lock_guard lock(mutex_);
  // clearRequests may have emptied the list while this request was being answered.
  if (index >= requests_.size()) return;
  requests_[index].answer = answer;
  requests_[index].delayMs = delayMs;
  requests_[index].status = status;
}

// Waits up to ms unless stop is called first, which ends the wait early.
void EcoTraceStandin::waitFor(int ms) {
  if (ms <= 0) return;
  std::unique_lock lock(mutex_);
  stopping_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped_; });
}

std::string EcoTraceStandin::newToken() {
  // Each thread seeds its own generator. The counter added under the lock keeps tokens distinct
  // even if two random values collide: 16 hex digits of random, then 8 of the counter.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::lock_guard lock(mutex_);
  std::string token = fmt::format("{:016x}{:08x}", random(), ++tokenCounter_);
  tokens_.insert(token);
  return token;
}

bool EcoTraceStandin::authorised(const httplib::Request& req) const {
  std::string token = req.get_header_value("x-access-token");
  const std::string authorization = req.get_header_value("Authorization");
  // x-access-token wins; a Bearer Authorization header is used only without it, taking the text
  // after "Bearer ". An empty token is never accepted.
  if (token.empty() && authorization.rfind("Bearer ", 0) == 0) token = authorization.substr(7);
  return !token.empty() && issued(token);
}

void EcoTraceStandin::handle(const httplib::Request& req, httplib::Response& res) {
  const std::size_t recorded = record(req);
  PathBehaviour behaviour;
  bool applies = false;
  {
    std::lock_guard lock(mutex_);
    const auto it = config_.paths.find(req.path);
    if (it != config_.paths.end()) {
      behaviour = it->second;
      // The count rises for every request to a configured path. A behaviour with times 2 applies
      // to the first two requests and the third gets the normal answer; a negative times always
      // applies.
      const int n = served_[req.path]++;
      applies = behaviour.times < 0 || n < behaviour.times;
    }
  }
  // A delay belongs to the spell --times sets: once it is over the path answers at once.
  if (applies) waitFor(behaviour.delayMs);

  std::string message = behaviour.message;
  // Echo replaces the message with the request itself: the request line, the headers and the body.
  if (applies && behaviour.echo) {
    message = req.method + " " + req.target + "\n";
    for (const auto& [name, value] : req.headers) message += name + ": " + value + "\n";
    message += "\n" + req.body;
  }
  // An Ok mode replaces the answer only when a body is configured; otherwise the normal routing
  // below answers.
  const bool replaced = applies && (behaviour.mode != ReplyMode::Ok || behaviour.body);
  if (replaced) {
    switch (behaviour.mode) {
    case ReplyMode::Ok: break;
    case ReplyMode::Fail:
      res.set_content(convention(message.empty() ? "Falha simulada" : message, false), kJson);
      break;
    case ReplyMode::FailText:
      // Same as Fail, but success is the string "false" rather than a JSON false.
      res.set_content(convention(message.empty() ? "Falha simulada" : message, "false"), kJson);
      break;
    case ReplyMode::HttpError: {
      nlohmann::ordered_json error;
      error["error"] = message.empty() ? "Erro simulado" : message;
      res.status = behaviour.status;
      res.set_content(error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
      break;
    }
    case ReplyMode::HttpText:
      res.status = behaviour.status;
      res.set_content(message.empty() ? "Erro simulado" : message, "text/plain");
      break;
    case ReplyMode::NotJson: res.set_content(message.empty() ? "Servico em manutencao" : message, "text/plain"); break;
    case ReplyMode::Empty: res.set_content("", kJson); break;
    case ReplyMode::Drop:
      // The content provider returns false at once, so the library abandons the response without
      // sending a body.
      res.set_content_provider(
          64, kJson, [](std::size_t, std::size_t, httplib::DataSink&) { return false; }, nullptr);
      break;
    }
    // A configured body overrides the content of any mode but Drop, keeping the mode's status; it
    // is sent as plain text for HttpText and as JSON otherwise.
    if (behaviour.body && behaviour.mode != ReplyMode::Drop)
      res.set_content(*behaviour.body, behaviour.mode == ReplyMode::HttpText ? "text/plain" : kJson);
  } else if (req.path == kLogin || req.path == kLoginIA) {
    answerLogin(req, res, req.path == kLoginIA);
  } else if (isBarcodePath(req.path)) {
    answerOperation(req, res, barcodeReply(req));
  } else if (isSequentialPath(req.path)) {
    answerOperation(req, res, sequentialReply(req));
  } else {
    answerOperation(req, res, convention(message.empty() ? "Registro recebido" : message, true));
  }
  // A status the handler never set counts as 200.
  const int status = res.status < 0 ? 200 : res.status;
  // The record keeps the mode's name only when the answer was replaced, and the delay only when
  // the behaviour applied.
  recordAnswer(recorded, replaced ? replyModeName(behaviour.mode) : "ok", applies ? behaviour.delayMs : 0, status);
  if (!config_.quiet) std::cerr << fmt::format("{} {} -> {}\n", req.method, req.target, status) << std::flush;
}

void EcoTraceStandin::answerLogin(const httplib::Request& req, httplib::Response& res, bool secondKind) {
  // Parses without exceptions: a body that is not JSON gives a discarded value and the login is
  // refused.
  const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  std::string email, password;
  if (body.is_object()) {
    if (body.contains("email") && body["email"].is_string()) email = body["email"].get<std::string>();
    if (body.contains("password") && body["password"].is_string()) password = body["password"].get<std::string>();
  }
  bool accepted = !email.empty() && !password.empty();
  // Any non-empty email and password are accepted when no users are configured; otherwise the pair
  // must match a configured user.
  if (accepted && !config_.users.empty()) {
    const auto it = config_.users.find(email);
    accepted = it != config_.users.end() && it->second == password;
  }
  nlohmann::ordered_json reply;
  if (accepted) {
    reply["token"] = newToken();
  } else {
    res.status = 401;
    // The refusal text goes under "message" for the get-token path and under "error" for the other
    // login path.
    reply[secondKind ? "message" : "error"] = "Credenciais inválidas";
  }
  res.set_content(reply.dump(), kJson);
}

void EcoTraceStandin::answerOperation(const httplib::Request& req, httplib::Response& res, const std::string& okBody) {
  // Barcode, sequential and every other operation need a token issued by a login on this instance.
  if (!authorised(req)) {
    res.status = 401;
    res.set_content(R"({"error":"Token inválido ou ausente"})", kJson);
    return;
  }
  res.set_content(okBody, kJson);
}

} // namespace pcr1::standin
