#pragma once

#include "database/Query.h"
#include "labels/OutputChannel.h"

#include <string>
#include <string_view>

namespace pcr1::labels {

// Hexadecimal digits read as bytes, the bytes as little-endian UTF-16: "4100" gives "A".
// A trailing odd digit or byte is ignored; a pair with a non-hexadecimal digit gives 0 for
// that digit.
std::string HexParaUnicode(std::string_view texto);

// One label of a ZPL template: every "<<NAME>>" and "<<UNICODE NAME>>" of the row's columns
// replaced. A value is printed data, never template: it is not scanned again for placeholders
// and its "^" and "~" never start printer commands. In a field's data they print as written,
// through the field's hexadecimal escapes (^FH, added before the field's ^FD when the template
// has none there); anywhere else they become look-alike letters.
std::string SubstituiMarcadores(const std::string& modelo, const database::Query& linha);
// The same over names and texts, for callers without a statement (and the fuzz target).
std::string SubstituiMarcadores(const std::string& modelo, const std::vector<std::string>& nomes,
                                const std::vector<std::string>& valores);

// A value as label text: null is empty, whole numbers have no decimals, dates are dd/mm/yyyy
// (with the time when it has one).
std::string TextoDoValor(const database::Value& valor);

// Sends one template label: nothing for a blank label, else UTF-8 plus CR LF in one
// open-write-close of the port's channel. A printer that reports a condition stopping the print
// raises PrinterStatusError, naming the condition; any other failure the sending message.
void EnviarParaImpressora(const std::string& texto, const std::string& porta, PortOrigin origem = PortOrigin::Stored);

} // namespace pcr1::labels
