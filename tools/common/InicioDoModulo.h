#pragma once

// The start of the module as the programs that play the host do it: the login from a connection
// file, the company from "--company N", and one run from login to release.

#include "host/Module.h"

#include <optional>
#include <string>

namespace pcr1::tools {

// The connection file's text in the module's code page (a file written on Linux is usually
// UTF-8). Only a small regular file is read; anything else throws with what is wrong with it.
std::string LeArquivoConexao(const std::string& arquivo);

// The company number of "--company N"; nothing when the text is not a number.
std::optional<double> NumeroDaEmpresa(const char* texto);

// Load, login, the company when given, the station (modal), then LibExit whatever happened:
// the message of the first failure, or nothing.
std::optional<std::string> ExecutaModulo(host::Module& modulo, const std::string& textoAnsi,
                                         std::optional<double> empresa);

} // namespace pcr1::tools
