// A network printer's answer to the host-status query comes from the network: any bytes. Reading
// it must never fail, a state read from it names only the known conditions, each once, and an
// answer is whole whenever a state can be read from it with its third string.

#include "labels/RespostaHostStatus.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const std::set<std::string> kConhecidas = {"Impressora sem etiquetas", "Impressora sem ribbon",
                                           "Impressora com a cabeça de impressão aberta", "Impressora em pausa",
                                           "Impressora com a memória de recebimento cheia"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view resposta(reinterpret_cast<const char*>(data), size);
  const auto estado = pcr1::labels::LeRespostaHostStatus(resposta);
  if (!estado) return 0;
  check(estado->conhecido);
  const std::set<std::string> unicas(estado->impedimentos.begin(), estado->impedimentos.end());
  check(unicas.size() == estado->impedimentos.size());
  check(std::includes(kConhecidas.begin(), kConhecidas.end(), unicas.begin(), unicas.end()));
  // The same answer with its third string after it is whole and reads the same.
  const std::string comTerceira = std::string(resposta) + "\x02"
                                                          "1234,0\x03\r\n";
  check(pcr1::labels::RespostaHostStatusCompleta(comTerceira));
  const auto mesmo = pcr1::labels::LeRespostaHostStatus(comTerceira);
  check(mesmo && mesmo->impedimentos == estado->impedimentos);
  return 0;
}
