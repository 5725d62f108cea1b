#include "labels/LabelSettings.h"

#include "database/ArquivoComum.h"

#include "database/Settings.h"

#include <cstring>
#include <ini.h>
#include <stdexcept>

namespace pcr1::labels {

namespace {

int onEntry(void* user, const char* section, const char* name, const char* value) {
  auto* folder = static_cast<std::optional<std::filesystem::path>*>(user);
  if (strcasecmp(section, "labels") == 0 && strcasecmp(name, "file_port_folder") == 0 && *value != '\0')
    *folder = std::filesystem::path(value);
  return 1;
}

} // namespace

LabelSettings LabelSettings::load() {
  LabelSettings s;
  const auto settings = database::Settings::load();
  s.portMap = settings.portMap;
  if (settings.source) {
    const std::string texto =
        database::LeArquivoComum(*settings.source, database::kLimiteConfiguracao, "Arquivo de configuração");
    if (ini_parse_string(texto.c_str(), onEntry, &s.filePortFolder) < 0)
      throw std::runtime_error("Arquivo de configuração ilegível: " + settings.source->string());
  }
  return s;
}

} // namespace pcr1::labels
