/*
 * Reads the [traceability] section of the workstation settings through the inih parser, whose
 * callback fills a TraceabilitySettings entry by entry. Host lists are split and lower-cased as
 * they are read. A file that cannot be found, read or parsed yields default settings.
 */
#include "traceability/TraceabilitySettings.h"

#include "database/ArquivoComum.h"

#include "database/Settings.h"

#include <ini.h>

#include <algorithm>
#include <cctype>

namespace pcr1::traceability {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  // The trailing comma flushes the last item, and runs of separators add no empty entries: "A.com,
  // b  C" gives a.com, b and c.
  for (const char c : text + ",") {
    if (c == ',' || std::isspace(static_cast<unsigned char>(c)) != 0) {
      if (!item.empty()) out.push_back(lower(item));
      item.clear();
    } else {
      item += c;
    }
  }
  return out;
}

int onEntry(void* user, const char* section, const char* name, const char* value) {
  auto& s = *static_cast<TraceabilitySettings*>(user);
  // Returning 1 tells the parser to go on. Other sections and unknown keys are ignored, and a
  // repeated key keeps its last value.
  if (lower(section) != "traceability") return 1;
  const std::string key = lower(name);
  if (key == "ca_file")
    s.caFile = value;
  else if (key == "allow_http_hosts")
    s.allowHttpHosts = splitList(value);
  else if (key == "allow_resource_hosts")
    s.allowResourceHosts = splitList(value);
  return 1;
}

} // namespace

TraceabilitySettings TraceabilitySettings::load() {
  const auto file = database::Settings::locate();
  return file ? loadFile(*file) : TraceabilitySettings{};
}

TraceabilitySettings TraceabilitySettings::loadFile(const std::filesystem::path& file) {
  TraceabilitySettings s;
  try {
    const std::string texto = database::LeArquivoComum(file, database::kLimiteConfiguracao, "Arquivo de configuração");
    // A nonzero result means a parse error, and any partly filled settings are discarded.
    if (ini_parse_string(texto.c_str(), onEntry, &s) != 0) return TraceabilitySettings{};
  } catch (const std::exception&) {
    // The station's own reading of the file reports what is wrong with it.
    return TraceabilitySettings{};
  }
  return s;
}

} // namespace pcr1::traceability
