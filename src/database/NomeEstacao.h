#pragma once

#include <string>
#include <string_view>

namespace pcr1::database {

// The workstation's name in upper case: the remote-desktop client's name ("ClientName") when
// it is a usable one, otherwise the computer's network name (at most 15 characters).
std::string NomeEstacao();
// As NomeEstacao, but the client name is read at any length and one holding "?" or "ÿ"
// (a name the client could not spell) is also refused.
std::string NomeEstacaoValidado();
// True at the first character outside "0" to "9".
bool ContemNaoNumerico(std::string_view texto);

// The rules above over given inputs (the environment and host name are the callers' part).
std::string nomeEstacaoDe(const char* clientName, const std::string& hostName, bool validado);
std::string hostName();

} // namespace pcr1::database
