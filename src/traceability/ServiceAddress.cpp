/*
 * Parses, resolves and joins service addresses with libcurl's URL API, and checks them against the
 * address rules. Each entry point fills a CURLU handle and passes it to fromHandle. That function
 * lowercases the scheme and host, refuses any scheme but http or https and any empty host, fills
 * in the default port and takes curl's normalised URL. Every refusal raises EcoTraceError through
 * invalid, and its message cuts out any user and password part. AddressPolicy compares the
 * resulting Origin with the service's origin and with the allow lists in its settings, and
 * EncodeQueryValue escapes single values for a query string.
 */
#include "traceability/ServiceAddress.h"

#include "traceability/EcoTraceError.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include <fmt/format.h>

namespace pcr1::traceability {

namespace {

// Lets a unique_ptr free the CURLU handle with curl_url_cleanup, so each throw from invalid still
// releases it.
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Owns a string that curl_url_get allocated and frees it with curl_free at scope end, after part
// has copied it into a std::string.
struct CurlText {
  char* p = nullptr;
  ~CurlText() { curl_free(p); }
};

// Goes through unsigned char so bytes above 127 never reach tolower as negative values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// An error from curl and an absent part both give an empty string, so callers test for emptiness
// instead of an error code. The flags pass straight through, for example CURLU_DEFAULT_PORT.
std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
  CurlText t;
  if (curl_url_get(u, which, &t.p, flags) != CURLUE_OK || t.p == nullptr) return {};
  return t.p;
}

// The address shown in messages: never more than scheme, host and path, so nothing secret a
// plant might have written into it is repeated.
std::string shown(const std::string& address) {
  const auto at = address.find('@');
  const auto scheme = address.find("://");
  if (at != std::string::npos && scheme != std::string::npos && at > scheme)
    return address.substr(0, scheme + 3) + address.substr(at + 1);
  return address;
}

[[noreturn]] void invalid(const std::string& address) {
  throw EcoTraceError(fmt::format("Endereço inválido: {}", shown(address)));
}

ServiceUrl fromHandle(CURLU* u, const std::string& address) {
  ServiceUrl out;
  out.origin.scheme = lower(part(u, CURLUPART_SCHEME));
  if (out.origin.scheme != "http" && out.origin.scheme != "https") invalid(address);
  out.origin.host = lower(part(u, CURLUPART_HOST));
  if (out.origin.host.empty()) invalid(address);
  const std::string port = part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  out.origin.port = port.empty() ? 0 : std::stoi(port);
  out.url = part(u, CURLUPART_URL);
  if (out.url.empty()) invalid(address);
  return out;
}

bool hasScheme(std::string_view reference) {
  const auto colon = reference.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  return std::all_of(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  });
}

// An entry matches either the bare host or host:port with the filled-in port, for example "srv" or
// "srv:443". The comparison is exact, and fromHandle has already lowercased the host.
bool listed(const std::vector<std::string>& list, const Origin& origin) {
  const std::string withPort = fmt::format("{}:{}", origin.host, origin.port);
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& entry) { return entry == origin.host || entry == withPort; });
}

} // namespace

std::string Origin::text() const { return fmt::format("{}://{}:{}", scheme, host, port); }

ServiceUrl ParseServiceUrl(const std::string& address) {
  UrlHandle u(curl_url());
  // A null handle and a parse failure both end in invalid with the whole address.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) invalid(address);
  return fromHandle(u.get(), address);
}

ServiceUrl ResolveServiceUrl(const std::string& base, const std::string& reference) {
  UrlHandle u(curl_url());
  // The base must parse on its own first; its failure names the base, while later failures name
  // the reference.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) invalid(base);
  // With an address already set, curl resolves the new one as a relative reference.
  if (curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) invalid(reference);
  return fromHandle(u.get(), reference);
}

ServiceUrl JoinRestUrl(const std::string& base, const std::string& resource) {
  if (hasScheme(resource)) return ParseServiceUrl(resource);
  std::string joined = base;
  while (!joined.empty() && joined.back() == '/') joined.pop_back();
  std::string_view rest = resource;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (!rest.empty()) joined += "/" + std::string(rest);
  return ParseServiceUrl(joined);
}

// Accepts "localhost", ::1 with or without brackets, and any dotted IPv4 address whose top byte,
// in host order, is 127. Names are not resolved.
bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  in_addr v4{};
  const std::string h(host);
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return false;
}

void AddressPolicy::checkScheme(const Origin& origin) const {
  // https passes for any host; plain http passes only for loopback or a host in allowHttpHosts.
  if (origin.scheme == "https") return;
  if (IsLoopbackHost(origin.host) || listed(settings_.allowHttpHosts, origin)) return;
  throw EcoTraceError(fmt::format("Endereço recusado: {} usa http sem criptografia; permitido só para a máquina "
                                  "local ou para os hosts de allow_http_hosts na seção [traceability] do pcr1.conf",
                                  origin.text()));
}

void AddressPolicy::checkService(const ServiceUrl& service) const { checkScheme(service.origin); }

void AddressPolicy::checkResource(const Origin& service, const ServiceUrl& resource) const {
  // The origin test runs first, so a foreign host is refused even over https unless
  // allowResourceHosts lists it. The scheme test then also applies to a listed host.
  if (!(resource.origin == service) && !listed(settings_.allowResourceHosts, resource.origin))
    throw EcoTraceError(fmt::format("Endereço recusado: o recurso aponta para {}, fora do serviço {}; permitido só "
                                    "para os hosts de allow_resource_hosts na seção [traceability] do pcr1.conf",
                                    resource.origin.text(), service.text()));
  checkScheme(resource.origin);
}

// Every other byte becomes '%' and two uppercase hex digits. A blank becomes "%20", and a two-byte
// UTF-8 character becomes six characters.
std::string EncodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

} // namespace pcr1::traceability
