/*
 * Reads the INI settings file into a Settings value. locate picks the path and load hands it to
 * loadFile, which keeps one cache through LidoDoArquivo and calls parseFile only when that cache
 * asks for a read. parseFile reads the whole text under a size limit and passes it to
 * ini_parse_string, which calls onEntry once per entry with the Settings being filled as its user
 * pointer. onEntry sorts entries by section into fields, and sends [server] entries through
 * leiaServidor, whose rejection stops the parse at that line. Sections and names it does not know
 * are skipped.
 */
#include "database/Settings.h"

#include "database/ArquivoComum.h"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace pcr1::database {

namespace {

// Each byte is converted on its own, through unsigned char, so bytes above 0x7F never reach
// toupper as negative values.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Used on section and key names, so "[Server]" and "STATEMENT_TIMEOUT" match the lower-case names
// below.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A [server] time-out: a whole number from 0 (no limit) to a day.
bool leiaPrazo(const std::string& valor, int maximo, int& destino) {
  // std::stol skips leading whitespace and takes a sign. `fim` rejects trailing text such as
  // "30s", and the parse exceptions become false. destino is written only on success, so a
  // rejected value keeps the default. For example, "86400001" exceeds a millisecond limit and
  // fails.
  try {
    std::size_t fim = 0;
    const long v = std::stol(valor, &fim);
    if (fim != valor.size() || v < 0 || v > maximo) return false;
    destino = static_cast<int>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Names arrive lower-cased. Millisecond time-outs allow up to a day (86 400 000), second ones 86
// 400, and keepalives_count 1000. An unknown name returns true, so it is ignored rather than
// rejected.
bool leiaServidor(SessaoServidor& s, const std::string& nome, const std::string& valor) {
  constexpr int kDiaMs = 86'400'000, kDiaS = 86'400;
  if (nome == "statement_timeout") return leiaPrazo(valor, kDiaMs, s.statementTimeoutMs);
  if (nome == "lock_timeout") return leiaPrazo(valor, kDiaMs, s.lockTimeoutMs);
  if (nome == "idle_in_transaction_timeout") return leiaPrazo(valor, kDiaMs, s.idleInTransactionTimeoutMs);
  if (nome == "keepalives_idle") return leiaPrazo(valor, kDiaS, s.keepalivesIdleS);
  if (nome == "keepalives_interval") return leiaPrazo(valor, kDiaS, s.keepalivesIntervalS);
  if (nome == "keepalives_count") return leiaPrazo(valor, 1000, s.keepalivesCount);
  if (nome == "tcp_user_timeout") return leiaPrazo(valor, kDiaMs, s.tcpUserTimeoutMs);
  if (nome == "time_zone") {
    if (!nomeDeZonaValido(valor)) return false;
    s.timeZone = valor;
    return true;
  }
  return true;
}

// Returning 0 makes ini_parse_string report this entry's line. Keys of [databases] are stored
// exactly as written and keys of [ports] upper-cased, so "com3" and "COM3" name the same port. A
// repeated key overwrites the earlier value.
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
  else if (section == "server" && !leiaServidor(s.servidor, lower(name), value))
    return 0; // reported with the file's line
  return 1;
}

} // namespace

std::optional<std::filesystem::path> Settings::locate() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An empty PCR1_CONFIG counts as unset and falls through to the lookup.
  if (const char* explicitPath = std::getenv("PCR1_CONFIG"); explicitPath != nullptr && *explicitPath != '\0') {
    // An explicit choice is honoured even when missing, so a typo is reported, not ignored.
    return fs::path(explicitPath);
  }
  // XDG_CONFIG_HOME wins over HOME; with neither set, only the system file is tried.
  fs::path xdg;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && *x != '\0')
    xdg = x;
  else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    xdg = fs::path(home) / ".config";
  // The error_code form of exists returns false instead of throwing, so an unreadable folder is
  // skipped.
  if (!xdg.empty() && fs::exists(xdg / "pcr1" / "pcr1.conf", ec)) return xdg / "pcr1" / "pcr1.conf";
  if (fs::exists("/etc/pcr1/pcr1.conf", ec)) return fs::path("/etc/pcr1/pcr1.conf");
  return std::nullopt;
}

Settings Settings::load() {
  const auto file = locate();
  // No file gives default Settings with an empty source.
  return file ? loadFile(*file) : Settings{};
}

Settings Settings::loadFile(const std::filesystem::path& file) {
  static LidoDoArquivo<Settings> lido;
  // A function-local static, so every call shares one cache; parseFile runs only when
  // LidoDoArquivo asks for it.
  return lido.obtem(file, [](const std::filesystem::path& f) { return parseFile(f); });
}

Settings Settings::parseFile(const std::filesystem::path& file) {
  Settings s;
  s.source = file;
  // The read is bounded by kLimiteConfiguracao, and the text is then parsed from memory.
  const std::string texto = LeArquivoComum(file, kLimiteConfiguracao, "Arquivo de configuração");
  // rc is 0 on success, or the line of the first error: a syntax error or an entry onEntry
  // rejected.
  const int rc = ini_parse_string(texto.c_str(), onEntry, &s);
  if (rc != 0)
    throw std::runtime_error("Arquivo de configuração inválido: " + file.string() + ", linha " + std::to_string(rc));
  return s;
}

std::string Settings::resolveDatabase(const std::string& name) const {
  const auto it = databases.find(name);
  // The key match is exact and case-sensitive; an unknown name is taken as the folder itself.
  return it != databases.end() ? it->second : name;
}

} // namespace pcr1::database
