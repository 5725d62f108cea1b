/*
 * Turns an error body into a message. An empty body gives the fixed text, a JSON object gives the
 * first listed member it has, and anything else gives the prefix followed by the whole body.
 */
#include "traceability/RespostaDeErro.h"

#include "traceability/JsonReading.h"

namespace pcr1::traceability {

std::string MensagemDaRespostaDeErro(std::string_view corpo, const LeituraDoErro& leitura) {
  if (corpo.empty()) return std::string(leitura.semCorpo);
  if (const auto erro = ParseJsonObject(corpo)) {
    for (const char* membro : leitura.membros)
      if (auto texto = JsonMemberText(*erro, membro)) return std::move(*texto);
  }
  return std::string(leitura.antesDoCorpo) + std::string(corpo);
}

} // namespace pcr1::traceability
