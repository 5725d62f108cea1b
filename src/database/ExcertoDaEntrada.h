#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pcr1::database {

// What a message repeats of an outside input (a server name, a path, a reply): at most `limite`
// bytes of it, cut where a character starts, and "…" where it was cut. A message that named a
// 10 MB input in full would carry it into every log and caller that keeps the message.
std::string ExcertoDaEntrada(std::string_view entrada, std::size_t limite = 200);

} // namespace pcr1::database
