/*
 * Decides the integration-log row for one exchange. MontaLinhaLog reads the reply through the JSON
 * helpers and picks the message, the outcome and the identifier. The other two functions format
 * the failure reply and the log's timestamp.
 */
#include "traceability/LogIntegracao.h"

#include "traceability/JsonReading.h"
#include "traceability/JsonWriter.h"

#include <fmt/format.h>

namespace pcr1::traceability {

namespace {

// Every byte at or below the space counts as blank, so an empty reply is blank too.
bool blank(const std::string& s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

} // namespace

std::optional<LinhaLogIntegracao> MontaLinhaLog(const std::string& envio, const std::string& retorno,
                                                const ContextoLog& contexto) {
  if (blank(retorno)) return std::nullopt;
  LinhaLogIntegracao linha;
  linha.jsonEnvio = envio;
  std::string sucesso;
  if (const auto reply = ParseJsonObject(retorno)) {
    linha.jsonRetorno = retorno;
    if (auto msg = JsonMemberText(*reply, "msg")) {
      linha.mensagemRetorno = std::move(*msg);
    } else if (contexto.ligacao == LigacaoSessao::NomeBanco) {
      auto error = JsonMemberText(*reply, "error");
      if (!error) return std::nullopt;
      linha.mensagemRetorno = std::move(*error);
    } else {
      linha.mensagemRetorno = retorno;
    }
    auto success = JsonMemberText(*reply, "success");
    if (!success) return std::nullopt;
    // A null or empty success reads as "false". Only that exact text marks failure, so "true" or 1
    // count as executed.
    sucesso = success->empty() ? "false" : std::move(*success);
  } else {
    // A reply that is not a JSON object is kept only as the message; jsonRetorno stays at its
    // default.
    linha.mensagemRetorno = retorno;
    sucesso = "false";
  }
  linha.situacao = sucesso == "false" ? kSituacaoFalha : kSituacaoExecutada;
  if (contexto.codigoDeBarra) {
    linha.identificador = contexto.identificadorCodigoBarras;
    // For barcodes, a successful row gets a fixed message in place of the reply's.
    if (linha.situacao == kSituacaoExecutada) linha.mensagemRetorno = "Código Solicitado com Sucesso";
  } else {
    linha.identificador = contexto.identificador;
  }
  return linha;
}

std::string MontaRetornoFalha(const std::string& mensagem) {
  JsonWriter w;
  w.beginObject().key("msg").string(mensagem).key("success").boolean(false).endObject();
  return w.take();
}

std::string DataHoraLog(const database::DateTime& quando) {
  const auto f = quando.fields();
  return fmt::format("{:02}/{:02}/{:04}  {:02}:{:02}:{:02}", f.day, f.month, f.year, f.hour, f.minute, f.second);
}

} // namespace pcr1::traceability
