#pragma once

// Service addresses: parsing, resolving a resource address against the login address, and the
// rules about where the token and payloads may go.

#include "traceability/TraceabilitySettings.h"

#include <string>
#include <string_view>

namespace pcr1::traceability {

// Scheme, host and port of an address (the port filled in from the scheme when not written).
struct Origin {
  std::string scheme;
  std::string host;
  int port = 0;

  friend bool operator==(const Origin&, const Origin&) = default;
  // "scheme://host:port", for messages (never any user or password part).
  std::string text() const;
};

struct ServiceUrl {
  std::string url; // normalised, as it goes on the wire
  Origin origin;
};

// Parses a complete http or https address; raises EcoTraceError "Endereço inválido: ..." otherwise.
ServiceUrl ParseServiceUrl(const std::string& address);
// Resolves `reference` (complete, or a path without scheme and host) like a relative reference
// against `base`.
ServiceUrl ResolveServiceUrl(const std::string& base, const std::string& reference);
// The REST transport's address: the base address and the resource joined by one "/"; a resource
// that is a complete address is taken as it is.
ServiceUrl JoinRestUrl(const std::string& base, const std::string& resource);

bool IsLoopbackHost(std::string_view host);

// Where the client may send what it sends. Plain http only to loopback or to hosts that
// pcr1.conf allows; requests that carry the token only to the service's own origin, or to a host
// pcr1.conf allows for resources. Each check raises EcoTraceError with the reason.
class AddressPolicy {
public:
  explicit AddressPolicy(TraceabilitySettings settings) : settings_(std::move(settings)) {}

  void checkService(const ServiceUrl& service) const;
  void checkResource(const Origin& service, const ServiceUrl& resource) const;
  const TraceabilitySettings& settings() const { return settings_; }

private:
  void checkScheme(const Origin& origin) const;
  TraceabilitySettings settings_;
};

// A value for a query string: characters that would change the address (blank, "&", "=", "#",
// "+", "?", "%", "/", non-ASCII ...) percent-encoded; letters, digits, "-", ".", "_" and "~"
// unchanged, so dates, numbers and lot texts go out as they are.
std::string EncodeQueryValue(std::string_view value);

} // namespace pcr1::traceability
