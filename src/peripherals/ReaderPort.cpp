/*
 * Turns a stored reader port name into a device path, and probes whether that device opens.
 */
#include "peripherals/ReaderPort.h"

#include "database/Settings.h"
#include "peripherals/SerialPort.h"

#include <algorithm>
#include <cctype>

namespace pcr1::peripherals {

std::optional<std::string> resolveReaderPort(const std::string& porta, const std::map<std::string, std::string>& mapa) {
  if (porta.empty()) return std::nullopt;
  std::string chave = porta;
  std::transform(chave.begin(), chave.end(), chave.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (const auto it = mapa.find(chave); it != mapa.end()) return it->second;
  // A length of 4 to 6 allows one to three digits: "COM3" gives /dev/ttyS2 and "COM0" nothing,
  // while "COM1234" falls through to the path check.
  if (chave.size() > 3 && chave.compare(0, 3, "COM") == 0 && chave.size() <= 6 &&
      std::all_of(chave.begin() + 3, chave.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
    const int n = std::stoi(chave.substr(3));
    if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    return std::nullopt;
  }
  // The name as given is used here, not the upper-cased key, so a path keeps its case.
  if (porta.front() == '/') return porta;
  return std::nullopt;
}

std::optional<std::string> resolveReaderPort(const std::string& porta) {
  std::map<std::string, std::string> mapa;
  try {
    mapa = database::Settings::load().portMap;
  } catch (const std::exception&) {
    // An unreadable settings file leaves the plain names.
  }
  return resolveReaderPort(porta, mapa);
}

bool PortaDisponivel(const std::string& porta) {
  const auto caminho = resolveReaderPort(porta);
  if (!caminho) return false;
  std::string erro;
  // The opened device lives only until the end of this statement.
  return static_cast<bool>(SerialPort::openDevice(*caminho, erro));
}

} // namespace pcr1::peripherals
