/*
 * Requests a barcode for each row of a dataset and stores the reply. For each row,
 * MontaMembrosJSON builds the members and MontaConsultaCodigoBarras turns four of them into a
 * query string, selects the barcode operation and resource and sets the display texts; each row
 * gets up to three attempts of login, GET send, storage and log. When the client is bound by
 * database name, GravaCarcacaPesagemEcoTrace reads the reply's "msg" member as a nested JSON
 * object and inserts one row into VORTA_PEC.CARCACA_PESAGEM_ECOTRACE. A failure in any row's
 * attempt is logged and retried; a failure while logging it ends the whole run.
 */
#include "traceability/TFMXEcoTrace.h"

#include "traceability/EcoTraceError.h"
#include "traceability/JsonReading.h"
#include "traceability/LogIntegracao.h"
#include "traceability/MapeamentoDadosParaJSON.h"
#include "traceability/MontaJSON.h"
#include "traceability/NamedDatabases.h"
#include "traceability/ServiceAddress.h"

#include "database/Query.h"

namespace pcr1::traceability {

namespace {

// Linear search returning the first member with that name; a missing member throws, and inside the
// attempt loop the retry's rebuild throws again, ending the run through the outer handler.
const PayloadValue& membro(const PayloadObject& objeto, const char* nome) {
  for (const auto& m : objeto)
    if (m.name == nome) return m.value;
  throw EcoTraceError(std::string("Membro \"") + nome + "\" ausente");
}

std::string textoMembro(const PayloadObject& objeto, const char* nome) { return TextoDoValor(membro(objeto, nome)); }

// A missing member throws before execSql, so no partial row is inserted.
std::string exigeMembro(const nlohmann::json& registro, const char* nome) {
  auto texto = JsonMemberText(registro, nome);
  if (!texto) throw EcoTraceError(std::string("Código de barras sem o membro \"") + nome + "\"");
  return *texto;
}

// The service sends numbers as texts; they go to the number columns as numbers, so every engine
// stores them alike. A text that is no number is left for the engine to refuse.
database::Value numeroDoServico(const std::string& texto) {
  // "12.5" is bound as the number 12.5; "abc" stays text.
  double v = 0;
  if (!database::parseNumber(texto, v)) return database::Value(texto);
  return database::Value(v);
}

// "yyyy-mm-dd[Thh...]" to "dd/mm/yyyy".
std::string formataDataBR(const std::string& data) {
  // Only the part before 'T' is kept, and dashes become slashes.
  std::string dia = data.substr(0, data.find('T'));
  for (auto& c : dia)
    if (c == '-') c = '/';
  // A day shorter than ten characters, such as "5-3", is returned as "5/3" without reordering; a
  // full one is rebuilt from characters 8-9, 5-6 and 0-3 as day/month/year.
  if (dia.size() < 10) return dia;
  return dia.substr(8, 2) + "/" + dia.substr(5, 2) + "/" + dia.substr(0, 4);
}

} // namespace

std::string TFMXEcoTrace::MontaConsultaCodigoBarras(const PayloadObject& objeto) {
  // Values that would change the address are percent-encoded; dates, numbers and lot texts go
  // out unchanged.
  const std::string dataAbate = textoMembro(objeto, "in_dt_abate");
  const std::string sequencial = textoMembro(objeto, "in_nr_sequencial");
  const std::string lote = textoMembro(objeto, "in_nr_lote_abate");
  const std::string lado = textoMembro(objeto, "in_nr_lado");
  const std::string consulta = "in_dt_abate=" + EncodeQueryValue(dataAbate) +
                               "&in_nr_sequencial=" + EncodeQueryValue(sequencial) +
                               "&in_nr_lote_abate=" + EncodeQueryValue(lote) + "&in_nr_lado=" + EncodeQueryValue(lado);
  // Operation and resource are selected here, so every attempt reselects them after its login.
  FIntegracao = TIntegracao::tiCodigoDeBarra;
  Recursos().SolicitaCodigoBarras();
  // Sequencial "15" gives "Sequência: 15"; the lot and band texts start with a space so the three
  // can be joined.
  FSeqCodBarras = "Sequência: " + sequencial;
  FLoteCodBarras = " Lote: " + lote;
  FBandaCodBarras = " Banda: " + lado;
  return consulta;
}

bool TFMXEcoTrace::SolicitaCodigoBarrasEcotraceMETODO(ResultSet* ADataSet) {
  // Set first, even when the dataset is null.
  FisMSGCodigoBarras = true;
  if (ADataSet == nullptr) {
    GravaLogIntegracao("Problema com a geração do JSON em SolicitaCodigoBarrasMETODO",
                       MontaRetornoFalha("Não foi possível gerar o JSON em SolicitaCodigoBarrasMETODO."));
    return false;
  }
  bool feito = false;
  try {
    // Rows are taken from the first; each row succeeds or fails on its own, and one success makes
    // the result true.
    for (ADataSet->first(); !ADataSet->eof(); ADataSet->next()) {
      const PayloadObject objeto = MontaMembrosJSON(*ADataSet, ListaCodigoBarras());
      for (int tentativa = 0; tentativa < 3; ++tentativa) {
        std::string retornoTentativa;
        try {
          const std::string token = AutenticacaoExceptionEcoTraceMETODO();
          // Must follow the login, which leaves FMetodo at POST; set earlier, the barcode request
          // would go out as POST.
          FMetodo = "GET";
          const std::string consulta = MontaConsultaCodigoBarras(objeto);
          // The reply is read from FMSGRetorno after the step.
          EnviaEtapa(TIntegracao::tiCodigoDeBarra, token, consulta);
          retornoTentativa = FMSGRetorno;
          // A failing insert throws into the handler below, so the attempt counts as failed and is
          // retried.
          if (!FDataBaseNameLog.empty())
            GravaCarcacaPesagemEcoTrace(retornoTentativa, ADataSet->field("ID_CARCACA_PESAGEM").asInteger());
          GravaLogIntegracao(consulta, retornoTentativa);
          // A success stops the attempts for this row only.
          feito = true;
          break;
        } catch (const std::exception& e) {
          const std::string mensagem = e.what();
          // Building the query string again may fail too: that ends the run (outer handler).
          const std::string envio = retornoTentativa.empty() ? MontaConsultaCodigoBarras(objeto) : retornoTentativa;
          GravaLogIntegracao(envio, MontaRetornoFalha(mensagem));
        }
      }
    }
  } catch (const std::exception& e) {
    // Ends the remaining rows; rows already done still make the result true.
    GravaLogIntegracao("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". ",
                       MontaRetornoFalha(e.what()));
  }
  return feito;
}

void TFMXEcoTrace::GravaCarcacaPesagemEcoTrace(const std::string& retorno, std::int64_t idCarcacaPesagem) {
  // Only a client bound by database name keeps the barcode record.
  if (FDataBaseNameLog.empty()) return;
  // Three layers: the reply is an object, its "msg" member is text, and that text is parsed again
  // as an object.
  const auto resposta = ParseJsonObject(retorno);
  if (!resposta) throw EcoTraceError("Resposta do código de barras inválida: não é um objeto JSON");
  const auto msg = JsonMemberText(*resposta, "msg");
  if (!msg) throw EcoTraceError("Resposta do código de barras sem o membro \"msg\"");
  const auto registro = ParseJsonObject(*msg);
  if (!registro) throw EcoTraceError("Código de barras inválido: \"msg\" não é um objeto JSON");

  database::Query insert(NamedDatabase(FDataBaseNameLog),
                         "INSERT INTO VORTA_PEC.CARCACA_PESAGEM_ECOTRACE (ID_CARCACA_PESAGEM, DATA_ABATE, "
                         "CODIGO_BARRA, SEQUENCIAL, NUMERO_LOTE_ABATE, TIPO_SELO, PESO_VIVO, PESO_CARCACA, "
                         "PESO_PAGADORIA, NUMERO_LADO) VALUES (:ID_CARCACA_PESAGEM, :DATA_ABATE, :CODIGO_BARRA, "
                         ":SEQUENCIAL, :NUMERO_LOTE_ABATE, :TIPO_SELO, :PESO_VIVO, :PESO_CARCACA, :PESO_PAGADORIA, "
                         ":NUMERO_LADO)");
  insert.bindInteger("ID_CARCACA_PESAGEM", idCarcacaPesagem)
      .bindText("DATA_ABATE", formataDataBR(exigeMembro(*registro, "dt_abate")))
      .bindText("CODIGO_BARRA", exigeMembro(*registro, "cod_barra"))
      .bind("SEQUENCIAL", numeroDoServico(exigeMembro(*registro, "nr_sequencial")))
      .bindText("NUMERO_LOTE_ABATE", exigeMembro(*registro, "nr_lote_abate"))
      .bindText("TIPO_SELO", exigeMembro(*registro, "tipo_selo"))
      .bind("PESO_VIVO", numeroDoServico(exigeMembro(*registro, "pesoVivo")));
  // An absent "pesoCarcaca" is stored as 0; every other member is required.
  if (auto carcaca = JsonMemberText(*registro, "pesoCarcaca"))
    insert.bind("PESO_CARCACA", numeroDoServico(*carcaca));
  else
    insert.bindInteger("PESO_CARCACA", 0);
  insert.bind("PESO_PAGADORIA", numeroDoServico(exigeMembro(*registro, "pesoPagadoria")))
      .bind("NUMERO_LADO", numeroDoServico(exigeMembro(*registro, "nr_lado")));
  // Failures are not caught here; they reach the caller.
  insert.execSql();
}

} // namespace pcr1::traceability
