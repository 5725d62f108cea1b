#pragma once

// The host-status query of the network label printers and the reading of its answer. The answer
// is three strings, each STX, comma-separated decimal fields, ETX, CR LF:
//   1: interface, paper out, pause, label length, formats in the buffer, buffer full,
//      diagnostic mode, partial format, unused, corrupt memory, under temperature, over temperature
//   2: function settings, unused, head open, ribbon out, thermal transfer, print mode, print width
//      mode, label waiting, labels remaining, format while printing, graphics stored
//   3: password, static memory

#include "labels/EstadoImpressora.h"

#include <optional>
#include <string_view>

namespace pcr1::labels {

// The query: a tilde command, acted on at once even while the printer is paused or printing.
inline constexpr std::string_view kConsultaHostStatus = "~HS";

// Whether `resposta` already holds three complete strings, so reading may stop.
bool RespostaHostStatusCompleta(std::string_view resposta);

// The printer's state from its answer; nothing when the first two strings are not both there
// and well formed (no answer, a cut answer, or something that is not this answer), so the state
// stays unknown rather than guessed.
std::optional<EstadoImpressora> LeRespostaHostStatus(std::string_view resposta);

} // namespace pcr1::labels
