#include "peripherals/ReaderOverrides.h"

#include <filesystem>
#include <system_error>

namespace pcr1::peripherals {

ReaderOverrides& readerOverrides() {
  static ReaderOverrides overrides;
  return overrides;
}

std::string readerOverridePort(const std::string& dado) {
  namespace fs = std::filesystem;
  if (dado.empty()) return dado;
  std::error_code ec;
  const bool caminho = dado.find('/') != std::string::npos || fs::exists(fs::path(dado), ec);
  if (!caminho) return dado;
  // The port is opened later and resolved as the plant stores names, where only an absolute
  // path stands for a device: a relative one is taken from the directory the program started in.
  const fs::path absoluto = fs::absolute(fs::path(dado), ec);
  return ec ? dado : absoluto.lexically_normal().string();
}

void applyReaderOverrides(TParametrizacaoPeriferico& r, const ReaderOverrides& o) {
  if (o.leitor1) {
    r.PortaComunicacaoLeitor = *o.leitor1;
    r.TipoLeitor = "S";
    r.TerminalSemPortaSerial = 0;
  }
  if (o.leitor2) {
    r.PortaComunicacaoLeitor2 = *o.leitor2;
    r.TipoLeitor2 = "S";
    r.AtivaLeitor2 = 1;
    r.TerminalSemPortaSerial = 0;
  }
}

} // namespace pcr1::peripherals
