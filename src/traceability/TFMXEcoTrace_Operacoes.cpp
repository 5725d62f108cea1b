/*
 * Sends the plant operations. Most operations clear the barcode flag, select their resource, build
 * a JSON payload from dataset rows through a field list and pass it to TresTentativas, or log a
 * row through RegistroSemJSON when no payload was built. The correlation throws the last error
 * after failed attempts; the schedule sends all rows as one array; the classification sends one
 * request per row from the current position; the weight cancellation sends the last row. The
 * dead-weight cancellation sends an empty body after the quiet login, and the sequential query
 * builds a query string and tries three times with the _IA login.
 */
#include "traceability/TFMXEcoTrace.h"

#include "traceability/EcoTraceError.h"
#include "traceability/JsonWriter.h"
#include "traceability/LogIntegracao.h"
#include "traceability/MapeamentoDadosParaJSON.h"
#include "traceability/MontaJSON.h"
#include "traceability/ServiceAddress.h"

#include <fmt/format.h>

namespace pcr1::traceability {

namespace {

// Paired with semJsonMensagem: the sent text and the reply message of the log row for the same
// operation name.
std::string semJsonEnvio(const std::string& operacao) {
  return fmt::format("Problema com a geração do JSON em {}", operacao);
}

std::string semJsonMensagem(const std::string& operacao) {
  return fmt::format("Não foi possível gerar o JSON em {}.", operacao);
}

// The correlation's own failure reply: "success" as the text "false".
std::string retornoFalhaTexto(const std::string& mensagem) {
  JsonWriter w;
  w.beginObject().key("msg").string(mensagem).key("success").string("false").endObject();
  return w.take();
}

} // namespace

// Returns false so operations can return its result directly.
bool TFMXEcoTrace::RegistroSemJSON(const std::string& operacao) {
  GravaLogIntegracao(semJsonEnvio(operacao), MontaRetornoFalha(semJsonMensagem(operacao)));
  return false;
}

bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(ResultSet* ADataSet) {
  constexpr const char* kOperacao = "EnviaCorrelacionamentoAbateMETODO";
  FisMSGCodigoBarras = false;
  std::string payload;
  try {
    // The resource and method are chosen before the build; a failure in any of the three is logged
    // with the exception's message.
    Recursos().EnviaCorrelacionamentoAbate();
    FMetodo = "POST";
    payload = MontaObjetoJSON(ADataSet, ListaCorrelacionamento());
  } catch (const std::exception& e) {
    GravaLogIntegracao(semJsonEnvio(kOperacao), retornoFalhaTexto(e.what()));
    return false;
  }
  if (payload.empty()) {
    GravaLogIntegracao(semJsonEnvio(kOperacao), retornoFalhaTexto(semJsonMensagem(kOperacao)));
    return false;
  }
  // Any reply delivered without a transport or HTTP error counts as done, whatever it says.
  std::string ultimoErro;
  // Failure is thrown, not returned, with the last error TresTentativas recorded.
  if (TresTentativas(TIntegracao::tiCorrelacionamento, payload, &ultimoErro)) return true;
  throw EcoTraceError(ultimoErro);
}

bool TFMXEcoTrace::EscalaAbateEcotraceMETODO(ResultSet* ADataSet, ResultSet* ANotaFiscalDS) {
  FisMSGCodigoBarras = false;
  // Outside any try: a failure selecting the resource reaches the caller.
  Recursos().EscalaAbate();
  // The schedule goes out with the characters up to U+00FF as they are; written so directly,
  // no escape is ever undone afterwards.
  std::string objetos;
  int linhas = 0;
  if (ADataSet != nullptr) {
    for (ADataSet->first(); !ADataSet->eof(); ADataSet->next()) {
      // The notes array is built again for every schedule row and embedded in that row's object.
      const std::string notas = MontaArrayJSON(ANotaFiscalDS, ListaNotaFiscal(), JsonEscapes::Latin1Raw);
      // A comma precedes every object but the first: three rows give "[a,b,c]".
      if (linhas++ > 0) objetos += ',';
      objetos += MontaObjetoJSON(ADataSet, ListaEscalaAbate(), true, notas, JsonEscapes::Latin1Raw);
    }
  }
  // A null dataset or one without rows is logged and returns false.
  if (linhas == 0) {
    GravaLogIntegracao(semJsonEnvio("EscalaAbateEcotraceMETODO"),
                       MontaRetornoFalha(semJsonMensagem("EscalaAbateEcotraceMETODO")));
    return false;
  }
  return TresTentativas(TIntegracao::tiEscalaAbate, "[" + objetos + "]", nullptr);
}

bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(ResultSet* ADataSet) {
  FisMSGCodigoBarras = false;
  Recursos().EnviaClassificacaoAbate();
  FMetodo = "POST";
  if (ADataSet == nullptr) return false;
  bool enviou = false;
  // Starts at the dataset's current row, not the first; an empty payload is logged and the row
  // skipped.
  for (; !ADataSet->eof(); ADataSet->next()) {
    const std::string payload = MontaObjetoJSON(ADataSet, ListaClassificacaoAbate());
    if (payload.empty()) {
      RegistroSemJSON("EnviaClassificacaoAbateMETODO");
      continue;
    }
    if (TresTentativas(TIntegracao::tiClassificacaoAbate, payload, nullptr)) enviou = true;
  }
  return enviou;
}

bool TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO(ResultSet* ADataSet) {
  FisMSGCodigoBarras = false;
  Recursos().AtualizaPesoResgate();
  const std::string payload = MontaObjetoJSON(ADataSet, ListaPesoResgate());
  if (payload.empty()) return RegistroSemJSON("AtualizaPesoResgateMETODO");
  return TresTentativas(TIntegracao::tiPesoResgate, payload, nullptr);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(ResultSet* ADataSet) {
  FisMSGCodigoBarras = false;
  Recursos().AtualizaPeso();
  const std::string payload = MontaObjetoJSON(ADataSet, ListaAtualizaPeso());
  if (payload.empty()) return RegistroSemJSON("AtualizaPesoMETODO");
  return TresTentativas(TIntegracao::tiAtualizaPeso, payload, nullptr);
}

bool TFMXEcoTrace::CancelaPesoEcotraceMETODO(ResultSet* ADataSet) {
  FisMSGCodigoBarras = false;
  Recursos().CancelaPeso();
  FMetodo = "POST";
  // The payload is built from the last row.
  if (ADataSet != nullptr) ADataSet->last();
  const std::string payload = MontaObjetoJSON(ADataSet, ListaCancelaPeso());
  if (payload.empty()) return RegistroSemJSON("CancelaPesoMETODO");
  return TresTentativas(TIntegracao::tiCancelaPeso, payload, nullptr);
}

bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO() {
  FisMSGCodigoBarras = false;
  Recursos().CancelaPesoMorto();
  FMetodo = "POST";
  // The quiet login: an empty token means three failed attempts, each already logged.
  const std::string token = AutenticacaoEcoTraceMETODO();
  if (!token.empty()) {
    // Sent with an empty body; true once a token was obtained, and exceptions from the send reach
    // the caller.
    EnviaEtapa(TIntegracao::tiCancelaPesoMorto, token, "");
    return true;
  }
  GravaLogIntegracao("Problema com a geração do Token", FMSGRetorno);
  return false;
}

bool TFMXEcoTrace::ConsultaSequencialMETODO_IA(const database::DateTime& ADataAbate, const std::string& ASequencia,
                                               std::int32_t ABanda, std::string& ARetorno) {
  FisMSGCodigoBarras = false;
  Recursos().ConsultaSequencialIA();
  // Cleared so that ARetorno stays empty on failure.
  ARetorno.clear();
  const auto dia = ADataAbate.fields();
  // Sequence "15" on band 2 gives "sequenceNr=15&sideNr=2&slaughterDt=" followed by the
  // zero-padded year, month and day, month 3 being "03".
  const std::string consulta = fmt::format("sequenceNr={}&sideNr={}&slaughterDt={:04}-{:02}-{:02}",
                                           EncodeQueryValue(ASequencia), ABanda, dia.year, dia.month, dia.day);
  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    try {
      // Each attempt logs in again; any exception from the login or the send is logged with the
      // query and the next attempt follows.
      const std::string token = AutenticacaoExceptionEcoTraceMETODO_IA();
      EnviaEtapa(TIntegracao::tiConsultaSequencialIA, token, consulta);
      GravaLogIntegracao(consulta, FMSGRetorno);
      ARetorno = FMSGRetorno;
      return true;
    } catch (const std::exception& e) {
      GravaLogIntegracao(consulta, MontaRetornoFalha(e.what()));
    }
  }
  return false;
}

} // namespace pcr1::traceability
