// Whatever a service replies, the integration log's decision never fails and keeps its rules;
// the failure reply of any message is JSON that carries the message.

#include "traceability/JsonReading.h"
#include "traceability/LogIntegracao.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void check(bool condition) {
  if (!condition) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pcr1::traceability;
  const std::string reply(reinterpret_cast<const char*>(data), size);
  // What the client reads as an object (a JSON object within the nesting the client accepts).
  const bool isObject = ParseJsonObject(reply).has_value();

  for (const auto ligacao : {LigacaoSessao::Conexao, LigacaoSessao::NomeBanco}) {
    for (const bool barcode : {false, true}) {
      ContextoLog contexto;
      contexto.ligacao = ligacao;
      contexto.codigoDeBarra = barcode;
      contexto.identificador = "Lote 57-2 - Sequêncial 15";
      contexto.identificadorCodigoBarras = "Sequência: 15 Banda: 1 Lote: 57-2";
      const auto linha = MontaLinhaLog("enviado", reply, contexto);
      if (!linha) continue;
      check(linha->situacao == kSituacaoExecutada || linha->situacao == kSituacaoFalha);
      check(linha->jsonRetorno.isNull() == !isObject);
      if (!isObject) check(linha->situacao == kSituacaoFalha && linha->mensagemRetorno == reply);
      check(linha->identificador == (barcode ? contexto.identificadorCodigoBarras : contexto.identificador));
    }
  }

  const auto failure = nlohmann::json::parse(MontaRetornoFalha(reply), nullptr, false);
  check(!failure.is_discarded() && failure.is_object() && failure.size() == 2);
  check(failure["success"] == false && failure["msg"].is_string());
  return 0;
}
