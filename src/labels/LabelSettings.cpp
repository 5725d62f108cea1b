/*
 * Reads the label settings: the port map from the database settings and, when those name a source
 * file, the [labels] section of that file's INI text. onEntry is the INI parser's callback. Each
 * accepted entry overwrites one field of the LabelSettings it is given, and out-of-range values or
 * other sections leave the defaults.
 */
#include "labels/LabelSettings.h"

#include "database/ArquivoComum.h"
#include "database/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ini.h>
#include <stdexcept>

namespace pcr1::labels {

namespace {

int onEntry(void* user, const char* section, const char* name, const char* value) {
  auto& s = *static_cast<LabelSettings*>(user);
  // Every entry returns 1, so parsing never stops at an unknown key.
  if (strcasecmp(section, "labels") != 0) return 1;
  if (strcasecmp(name, "file_port_folder") == 0 && *value != '\0') s.filePortFolder = std::filesystem::path(value);
  if (strcasecmp(name, "statement_timeout") == 0) {
    // A few seconds to a few minutes; anything else keeps the default.
    char* fim = nullptr;
    const long segundos = std::strtol(value, &fim, 10);
    // The whole value must be a number in range: "30s" or "0" keeps the default.
    if (fim != value && *fim == '\0' && segundos >= 1 && segundos <= 600)
      s.statementTimeoutSeconds = static_cast<int>(segundos);
  }
  if (strcasecmp(name, "preview_memory_mib") == 0) {
    char* fim = nullptr;
    const long long mib = std::strtoll(value, &fim, 10);
    if (fim != value && *fim == '\0' && mib >= 1 && mib <= 65536) s.previewMemoryMiB = mib;
  }
  if (strcasecmp(name, "host_status_ports") == 0) {
    std::string atual;
    // Commas, spaces and tabs all separate names, and empty pieces are dropped: "a, b,,c" gives a,
    // b and c. A repeated key appends to the list.
    for (const char* c = value;; ++c) {
      if (*c == '\0' || *c == ',' || *c == ' ' || *c == '\t') {
        if (!atual.empty()) s.hostStatusPorts.push_back(atual);
        atual.clear();
        if (*c == '\0') break;
      } else {
        atual += *c;
      }
    }
  }
  return 1;
}

} // namespace

LabelSettings LabelSettings::load() {
  LabelSettings s;
  const auto settings = database::Settings::load();
  s.portMap = settings.portMap;
  if (settings.source) {
    static database::LidoDoArquivo<LabelSettings> lido;
    const LabelSettings doArquivo = lido.obtem(*settings.source, [](const std::filesystem::path& arquivo) {
      LabelSettings l;
      const std::string texto =
          database::LeArquivoComum(arquivo, database::kLimiteConfiguracao, "Arquivo de configuração");
      if (ini_parse_string(texto.c_str(), onEntry, &l) < 0)
        throw std::runtime_error("Arquivo de configuração ilegível: " + arquivo.string());
      return l;
    });
    // Only these four values come from the file; the port map always comes from
    // database::Settings.
    s.filePortFolder = doArquivo.filePortFolder;
    s.statementTimeoutSeconds = doArquivo.statementTimeoutSeconds;
    s.hostStatusPorts = doArquivo.hostStatusPorts;
    s.previewMemoryMiB = doArquivo.previewMemoryMiB;
  }
  return s;
}

// A port matches only when its whole name is equal, ignoring case.
bool LabelSettings::answersHostStatus(const std::string& porta) const {
  return std::any_of(hostStatusPorts.begin(), hostStatusPorts.end(),
                     [&](const std::string& p) { return strcasecmp(p.c_str(), porta.c_str()) == 0; });
}

} // namespace pcr1::labels
