#include "peripherals/ReaderOverrides.h"

namespace pcr1::peripherals {

ReaderOverrides& readerOverrides() {
  static ReaderOverrides overrides;
  return overrides;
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
