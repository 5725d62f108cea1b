#pragma once

#include <string>
#include <vector>

namespace pcr1::labels {

// What a printer, or the print queue in front of it, said about itself just before a print.
struct EstadoImpressora {
  // The printer answered its status query, or the queue's state could be read. A printer that
  // does not answer is printed to all the same: not every model answers.
  bool conhecido = false;
  // The conditions that stop a print, in the operator's words ("Impressora sem etiquetas", ...),
  // in a fixed order and without repeats; empty when the printer can print.
  std::vector<std::string> impedimentos;
  // Plain words for plant IT on what was read ("ready", "queue etiquetas: idle", "no answer to the
  // host-status query").
  std::string detalhe;

  bool podeImprimir() const { return impedimentos.empty(); }
  // The conditions joined with "; ".
  std::string textoImpedimentos() const;
};

} // namespace pcr1::labels
