/*
 * Truncates text to a byte limit, stepping back over UTF-8 continuation bytes so that no character
 * is split, and appends an ellipsis.
 */
#include "database/ExcertoDaEntrada.h"

namespace pcr1::database {

std::string ExcertoDaEntrada(std::string_view entrada, std::size_t limite) {
  if (entrada.size() <= limite) return std::string(entrada);
  std::size_t corte = limite;
  while (corte > 0 && (static_cast<unsigned char>(entrada[corte]) & 0xC0) == 0x80) --corte;
  return std::string(entrada.substr(0, corte)) + "…";
}

} // namespace pcr1::database
