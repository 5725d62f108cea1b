/*
 * Joins the conditions in their order with "; " between each two; with none the text is empty.
 */
#include "labels/EstadoImpressora.h"

namespace pcr1::labels {

std::string EstadoImpressora::textoImpedimentos() const {
  std::string out;
  for (const auto& i : impedimentos) out += (out.empty() ? "" : "; ") + i;
  return out;
}

} // namespace pcr1::labels
