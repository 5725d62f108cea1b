#include "database/SessaoServidor.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pcr1::database {

namespace {

// A zone file path names its zone by what follows the zoneinfo folder.
std::string zonaDoCaminho(const std::string& caminho) {
  const auto pos = caminho.find("zoneinfo/");
  return pos == std::string::npos ? std::string() : caminho.substr(pos + 9);
}

} // namespace

bool nomeDeZonaValido(std::string_view zona) {
  if (zona.empty() || zona.size() > 64) return false;
  for (const unsigned char c : zona)
    if (std::isalnum(c) == 0 && std::string_view("/_+-:.<>,").find(static_cast<char>(c)) == std::string_view::npos)
      return false;
  return true;
}

std::string zonaDaEstacao() {
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    std::string z = tz;
    if (z.front() == ':') z.erase(0, 1);
    if (!z.empty() && z.front() == '/') return zonaDoCaminho(z);
    return z;
  }
  std::error_code ec;
  const auto alvo = std::filesystem::read_symlink("/etc/localtime", ec);
  if (!ec) {
    const std::string z = zonaDoCaminho(alvo.string());
    if (!z.empty()) return z;
  }
  // Without a zone file the C library runs the station in UTC.
  if (!std::filesystem::exists("/etc/localtime", ec)) return "UTC";
  std::ifstream f("/etc/timezone");
  std::string z;
  if (f && std::getline(f, z)) {
    while (!z.empty() && (z.back() == ' ' || z.back() == '\r')) z.pop_back();
    return z;
  }
  return {};
}

} // namespace pcr1::database
