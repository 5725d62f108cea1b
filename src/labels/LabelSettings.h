#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pcr1::labels {

// What the output channels read from pcr1.conf: the port map ([ports], names upper-cased) and
// the folder that file ports named by the plant database must stay inside
// ([labels] file_port_folder). Read at every channel opening, so a changed file takes effect
// without restarting the station. Also the time limit of a layout's statements
// ([labels] statement_timeout, seconds, default 5), and the network printers that answer the
// host-status query ([labels] host_status_ports).
struct LabelSettings {
  std::map<std::string, std::string> portMap;
  std::optional<std::filesystem::path> filePortFolder;
  // [labels] statement_timeout: seconds a layout's statements may run before the print fails.
  int statementTimeoutSeconds = 5;
  // [labels] host_status_ports: the tcp:// port names whose printers answer the host-status
  // query, separated by commas or blanks. Only these are asked before a label: a printer that
  // does not know the query prints it as text, and one that ignores it costs the wait.
  std::vector<std::string> hostStatusPorts;
  // [labels] preview_memory_mib: the pictures one preview may decode and draw (graphics, label
  // canvases and the picture of them all), in MiB; past it the preview fails instead of taking
  // the machine's memory.
  long long previewMemoryMiB = 512;

  // Whether the plant lists the port among the printers that answer the host-status query
  // (compared without regard to case, as host names are).
  bool answersHostStatus(const std::string& porta) const;

  static LabelSettings load();
};

} // namespace pcr1::labels
