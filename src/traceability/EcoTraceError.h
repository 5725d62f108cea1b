#pragma once

#include "traceability/TextoGuardado.h"

#include <stdexcept>
#include <string>

namespace pcr1::traceability {

// A failure of the traceability service client; what() is the Portuguese (or transport) text the
// station shows after "Mensagem Técnica: " and the integration log keeps. Whatever the service
// echoed into it, the password and the tokens are blotted out, and it is valid UTF-8 of at most
// kLimiteMensagem bytes.
class EcoTraceError : public std::runtime_error {
public:
  explicit EcoTraceError(const std::string& mensagem) : std::runtime_error(TextoGuardado(mensagem, kLimiteMensagem)) {}
};

// A transport failure as the operator reads it: any text that speaks of a socket error becomes
// "Socket Error - Servidor não Localizado"; other texts stay as they are.
std::string MensagemDeFalhaDeTransporte(const std::string& texto);

// A refusal whose body says nothing (a redirect, an empty error page): what the status says, so
// the technical message is never blank.
std::string RespostaSemTexto(long status, const std::string& statusLine);

} // namespace pcr1::traceability
