#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pcr1::traceability {

// The [traceability] section of pcr1.conf:
//   ca_file              = PEM file of the plant's certificate authority (besides the system's)
//   allow_http_hosts     = hosts that may be reached over plain http (loopback always may)
//   allow_resource_hosts = hosts that resource addresses may name besides the service's own
// Lists are separated by commas or blanks; host names are compared without regard to case, and
// an entry may be "host:port" to allow one port only.
struct TraceabilitySettings {
  std::string caFile;
  std::vector<std::string> allowHttpHosts;
  std::vector<std::string> allowResourceHosts;

  // The settings file of the workstation (same lookup as the rest of pcr1.conf). A file that
  // cannot be read gives the strictest settings: nothing allowed beyond the defaults.
  static TraceabilitySettings load();
  static TraceabilitySettings loadFile(const std::filesystem::path& file);
};

} // namespace pcr1::traceability
