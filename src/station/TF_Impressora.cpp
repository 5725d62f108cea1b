/*
 * Backs the port drop-downs of the printer dialogs: every list shares one fixed list of eight port
 * names, selects by exact name and reads the chosen name back.
 */
#include "station/TF_Impressora.h"

namespace pcr1::station {

const std::vector<std::string>& PortaLista::Items() {
  static const std::vector<std::string> items = {"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"};
  return items;
}

void PortaLista::Seleciona(const std::string& porta) {
  itemIndex = -1;
  for (std::size_t i = 0; i < Items().size(); ++i)
    if (Items()[i] == porta) itemIndex = static_cast<int>(i);
}

std::string PortaLista::Text() const {
  // An index outside the list reads as empty text, never out of range.
  return itemIndex >= 0 && itemIndex < static_cast<int>(Items().size()) ? Items()[static_cast<std::size_t>(itemIndex)]
                                                                        : std::string();
}

} // namespace pcr1::station
