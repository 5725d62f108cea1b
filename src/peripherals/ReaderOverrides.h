#pragma once

#include "peripherals/TParametrizacaoPeriferico.h"

#include <optional>
#include <string>

namespace pcr1::peripherals {

// Reader ports given for one run of the program (pcr1-host --reader1/--reader2), in place of
// the workstation row's: the reader becomes a serial reader on that device (reader 2 also
// active), and the row's framing strings and line settings still apply. Meant for trying a
// station with a reader on another device, a pseudo-terminal included, without changing the
// plant's row.
struct ReaderOverrides {
  std::optional<std::string> leitor1;
  std::optional<std::string> leitor2;
};

// The port of a reader as given for the run: a path (anything with a slash, or a file of that
// name in the working directory) made absolute, so a relative path names the same device as it
// did where it was typed; any other text stays a port name (COMn, a name of the port map).
std::string readerOverridePort(const std::string& dado);

// The overrides of this process (none unless the host program sets them at start).
ReaderOverrides& readerOverrides();
// Applies them to a workstation record just read.
void applyReaderOverrides(TParametrizacaoPeriferico& r, const ReaderOverrides& overrides);

} // namespace pcr1::peripherals
