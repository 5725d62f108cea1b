#pragma once

#include <string>

namespace pcr1::labels {

// The printer port chosen for graphics uploads lives in "PORT.INI" of the current working
// folder (not the readers' settings file): one line, "[PORTA] " followed by the port name,
// without a line end. It survives from one opening of the station to the next.
inline constexpr const char* kArquivoPorta = "PORT.INI";

bool ExisteArquivoPorta();
// The first line from its eighth character on, trimmed of blanks and control characters.
std::string LeArquivoPorta();
// Replaces the file at once (a temporary file renamed into place), so a failed write never
// leaves half a port behind.
void GravaArquivoPorta(const std::string& porta);

} // namespace pcr1::labels
