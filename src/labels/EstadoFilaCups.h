#pragma once

#include "labels/EstadoImpressora.h"

#include <string>
#include <string_view>

namespace pcr1::labels {

// A print queue's state as the printing service reports it: `printerState` is printer-state
// (3 idle, 4 processing, 5 stopped), `motivos` printer-state-reasons (comma-separated keywords,
// "none" when there are none) and `aceita` printer-is-accepting-jobs.
//
// A stopped queue, one that refuses jobs, and a printer without media, with its door or cover
// open, or offline stop the print: a job left waiting would come out later, on another animal's
// turn. A reason with the "-warning" suffix does not stop it, nor one with "-report" except
// offline, which the printing service only ever reports so.
EstadoImpressora EstadoDaFila(const std::string& fila, int printerState, std::string_view motivos, bool aceita);

} // namespace pcr1::labels
