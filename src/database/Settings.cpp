#include "database/Settings.h"

#include "database/ArquivoComum.h"

#include <ini.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace pcr1::database {

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

int onEntry(void* user, const char* sectionRaw, const char* nameRaw, const char* valueRaw) {
  auto& s = *static_cast<Settings*>(user);
  const std::string section = lower(sectionRaw);
  const std::string name = nameRaw;
  const std::string value = valueRaw;
  if (section == "database" && lower(name) == "role_password")
    s.rolePassword = value;
  else if (section == "database" && lower(name) == "ca_file")
    s.databaseCaFile = value;
  else if (section == "databases")
    s.databases[name] = value;
  else if (section == "ports")
    s.portMap[upper(name)] = value;
  else if (section == "traceability" && lower(name) == "ca_file")
    s.caFile = value;
  return 1;
}

} // namespace

std::optional<std::filesystem::path> Settings::locate() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* explicitPath = std::getenv("PCR1_CONFIG"); explicitPath != nullptr && *explicitPath != '\0') {
    // An explicit choice is honoured even when missing, so a typo is reported, not ignored.
    return fs::path(explicitPath);
  }
  fs::path xdg;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && *x != '\0')
    xdg = x;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    xdg = fs::path(home) / ".config";
  if (!xdg.empty() && fs::exists(xdg / "pcr1" / "pcr1.conf", ec)) return xdg / "pcr1" / "pcr1.conf";
  if (fs::exists("/etc/pcr1/pcr1.conf", ec)) return fs::path("/etc/pcr1/pcr1.conf");
  return std::nullopt;
}

Settings Settings::load() {
  const auto file = locate();
  return file ? loadFile(*file) : Settings{};
}

Settings Settings::loadFile(const std::filesystem::path& file) {
  static LidoDoArquivo<Settings> lido;
  return lido.obtem(file, [](const std::filesystem::path& f) { return parseFile(f); });
}

Settings Settings::parseFile(const std::filesystem::path& file) {
  Settings s;
  s.source = file;
  const std::string texto = LeArquivoComum(file, kLimiteConfiguracao, "Arquivo de configuração");
  const int rc = ini_parse_string(texto.c_str(), onEntry, &s);
  if (rc != 0)
    throw std::runtime_error("Arquivo de configuração inválido: " + file.string() + ", linha " + std::to_string(rc));
  return s;
}

std::string Settings::resolveDatabase(const std::string& name) const {
  const auto it = databases.find(name);
  return it != databases.end() ? it->second : name;
}

} // namespace pcr1::database
