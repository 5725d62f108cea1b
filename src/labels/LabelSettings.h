#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pcr1::labels {

// What the output channels read from pcr1.conf: the port map ([ports], names upper-cased) and
// the folder that file ports named by the plant database must stay inside
// ([labels] file_port_folder). Read at every channel opening, so a changed file takes effect
// without restarting the station. Also the time limit of a layout's statements
// ([labels] statement_timeout, seconds, default 5).
struct LabelSettings {
  std::map<std::string, std::string> portMap;
  std::optional<std::filesystem::path> filePortFolder;
  // [labels] statement_timeout: seconds a layout's statements may run before the print fails.
  int statementTimeoutSeconds = 5;

  static LabelSettings load();
};

} // namespace pcr1::labels
