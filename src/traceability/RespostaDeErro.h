#pragma once

// The one place a refusing reply's body becomes the message the client raises and logs: every
// caller that reads a service error goes through here.

#include <initializer_list>
#include <string>
#include <string_view>

namespace pcr1::traceability {

struct LeituraDoErro {
  // The members looked for, in order; the first the reply (a JSON object) has gives the message.
  std::initializer_list<const char*> membros;
  // Without such a member the body itself is the message, after this text.
  std::string_view antesDoCorpo;
  // The message of an empty body.
  std::string_view semCorpo;
};

std::string MensagemDaRespostaDeErro(std::string_view corpo, const LeituraDoErro& leitura);

} // namespace pcr1::traceability
