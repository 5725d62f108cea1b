/*
 * Carries out the HttpTransport interface over libcurl, driving each request through a multi
 * handle so that a transfer which has gone quiet can be cut. Each transport keeps one easy handle
 * and one multi handle and reuses them for every execute call. A call resets the easy handle and
 * points its callbacks at a Transfer on its own stack, which records when the request went out and
 * when a byte last moved. The loop compares that time with idleMs. The outcome becomes either a
 * TransportError carrying operator-facing text or an HttpResponse built from the collected status
 * line and body.
 */
#include "traceability/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace pcr1::traceability {

namespace {

using Clock = std::chrono::steady_clock;

// The service answers with small JSON objects. A reply is held in memory and written to the
// integration log, so one that goes on and on is cut instead of read to its end.
constexpr std::size_t kMaxReplyBytes = std::size_t{8} * 1024 * 1024;

// call_once runs curl_global_init a single time per process, however many transports are built and
// from whichever threads.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets a unique_ptr own the header list, so it is freed on every way out of execute, throws
// included.
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl has no idle time-out of its own (its low-speed limit averages over seconds): the
// transfer runs on the multi interface and is cut when no byte moved for idleMs.
class CurlTransport final : public HttpTransport {
public:
  CurlTransport(const HttpTimeouts& timeouts, std::string caFile) : timeouts_(timeouts), caFile_(std::move(caFile)) {
    globalInit();
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
    if (multi_ == nullptr || easy_ == nullptr) throw TransportError("libcurl could not be started");
  }
  ~CurlTransport() override {
    curl_easy_cleanup(easy_);
    curl_multi_cleanup(multi_);
  }
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  HttpResponse execute(const HttpRequest& request) override;

private:
  // Per-request state that the callbacks reach through their user pointers, so it must outlive the
  // multi loop; ready stays empty until a connection exists, and until then the idle check does
  // not run.
  struct Transfer {
    std::string body;
    std::string statusLine;
    std::optional<Clock::time_point> ready; // connection established (or reused), request about to go
    Clock::time_point lastByte;
    curl_off_t uploaded = 0, downloaded = 0;
    bool tooLarge = false;
  };

  // The size test subtracts from the room left instead of adding to body.size(), so it cannot
  // overflow: with 10 bytes of room, a 16-byte chunk sets tooLarge and returns 0, which makes
  // libcurl abort the transfer.
  static std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (size * n > kMaxReplyBytes - t->body.size()) {
      t->tooLarge = true;
      return 0; // libcurl ends the transfer
    }
    t->body.append(data, size * n);
    t->lastByte = Clock::now();
    return size * n;
  }
  // Every header line counts as activity; only status lines replace statusLine, so after an
  // interim reply the last one seen is kept, without its CR/LF.
  static std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->lastByte = Clock::now();
    std::string_view line(data, size * n);
    if (line.substr(0, 5) == "HTTP/") {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      t->statusLine = std::string(line);
    }
    return size * n;
  }
  // Runs once the connection is made or reused, just before the request is sent, and starts the
  // idle clock there.
  static int onPrerequest(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    t->ready = Clock::now();
    t->lastByte = *t->ready;
    return CURL_PREREQFUNC_OK;
  }
  // libcurl calls this periodically even when nothing moves, so lastByte only advances when a
  // counter actually changed.
  static int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (ulnow != t->uploaded || dlnow != t->downloaded) {
      t->uploaded = ulnow;
      t->downloaded = dlnow;
      t->lastByte = Clock::now();
    }
    return 0;
  }

  std::string failureText(CURLcode code, const char* detail, bool connected) const;

  HttpTimeouts timeouts_;
  std::string caFile_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
};

// Prefers libcurl's error-buffer detail over the generic text for the code; connected is what
// tells a read time-out from a connect time-out.
std::string CurlTransport::failureText(CURLcode code, const char* detail, bool connected) const {
  long osErrno = 0;
  curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osErrno);
  const std::string why = detail != nullptr && *detail != '\0' ? detail : curl_easy_strerror(code);
  switch (code) {
  case CURLE_COULDNT_CONNECT:
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_SEND_ERROR:
  case CURLE_RECV_ERROR:
    // The server could not be reached or the connection broke: the socket-level failure.
    return fmt::format("Socket Error # {}\r\n{}", osErrno, why);
  case CURLE_OPERATION_TIMEDOUT: return connected ? "Read timed out." : "Connect timed out.";
  case CURLE_GOT_NOTHING:
  case CURLE_PARTIAL_FILE: return "Connection Closed Gracefully.";
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_ISSUER_ERROR: return "Error connecting with SSL.\r\n" + why;
  default: return why;
  }
}

HttpResponse CurlTransport::execute(const HttpRequest& request) {
  // A deadline can only shorten the limits: with 5000 ms total and 1200 ms left, connect stays at
  // 1000 and total becomes 1200; a deadline already past throws before any network work.
  long connectMs = timeouts_.connectMs, totalMs = timeouts_.totalMs;
  if (request.deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*request.deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) throw TransportError("Read timed out.");
    connectMs = std::min<long>(connectMs, static_cast<long>(left));
    totalMs = std::min<long>(totalMs, static_cast<long>(left));
  }
  // Clears the previous call's options, which still point at its dead Transfer and header list,
  // while the handle keeps its connection for reuse.
  curl_easy_reset(easy_);
  Transfer transfer;
  // libcurl writes failure detail here during the transfer, so it lives as long as the loop.
  char errorText[CURL_ERROR_SIZE] = {0};

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  // On success curl_slist_append returns the list head, so release-then-reset moves ownership
  // without a free; on failure the old list stays owned and is freed.
  auto addHeader = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (next == nullptr) throw TransportError("libcurl: out of memory");
    static_cast<void>(headers.release());
    headers.reset(next);
  };
  for (const auto& [name, value] : request.headers) {
    // "Name;" is how libcurl sends a header with an empty value.
    addHeader(value.empty() ? name + ";" : name + ": " + value);
  }
  addHeader("Expect:"); // no 100-continue round trip for larger bodies

  curl_easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty proxy string turns proxies off, including any set in the environment.
  curl_easy_setopt(easy_, CURLOPT_PROXY, "");
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, totalMs);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile_.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile_.c_str());
  curl_easy_setopt(easy_, CURLOPT_USERAGENT, "pcr1");
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransport::onBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransport::onHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CurlTransport::onPrerequest);
  curl_easy_setopt(easy_, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransport::onProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);

  // PUT and other verbs are sent as a POST with the body and CUSTOMREQUEST replacing the verb;
  // POSTFIELDS points into request.body, which must stay unchanged until the loop ends.
  if (request.method == "GET") {
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
  } else {
    if (request.method != "POST") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request.body.data());
  }

  curl_multi_add_handle(multi_, easy_);
  bool idleCut = false;
  // With idleMs 1000 and the last byte 300 ms ago, the poll waits at most 700 ms; at 1000 the
  // transfer is cut.
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
    if (running == 0) break;
    int waitMs = 100; // while connecting, libcurl's own connect time-out rules
    if (transfer.ready) {
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.lastByte).count();
      if (idle >= timeouts_.idleMs) {
        idleCut = true;
        break;
      }
      waitMs = static_cast<int>(timeouts_.idleMs - idle);
    }
    curl_multi_poll(multi_, nullptr, 0, waitMs, nullptr);
  }

  CURLcode result = CURLE_OK;
  bool finished = false;
  int pending = 0;
  // finished is set only by a DONE message for this handle; without one the transfer ended some
  // other way.
  while (CURLMsg* msg = curl_multi_info_read(multi_, &pending)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_) {
      result = msg->data.result;
      finished = true;
    }
  }
  // The handle must leave the multi before the next execute resets it and adds it again.
  curl_multi_remove_handle(multi_, easy_);

  // The idle cut is checked first because it leaves no result; tooLarge comes before the result
  // code, which would otherwise show only libcurl's write error.
  if (idleCut) throw TransportError("Read timed out.");
  if (transfer.tooLarge) throw TransportError("Resposta do serviço grande demais (mais de 8 MiB).");
  if (!finished) throw TransportError(errorText[0] != '\0' ? errorText : "Transfer interrupted");
  if (result != CURLE_OK) throw TransportError(failureText(result, errorText, transfer.ready.has_value()));

  HttpResponse response;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &response.status);
  response.statusLine = std::move(transfer.statusLine);
  response.body = std::move(transfer.body);
  return response;
}

} // namespace

std::unique_ptr<HttpTransport> MakeCurlTransport(const HttpTimeouts& timeouts, const std::string& caFile) {
  return std::make_unique<CurlTransport>(timeouts, caFile);
}

} // namespace pcr1::traceability
