/*
 * Loads the station's plant parameters in a fixed order: company and workstation name, two
 * configuration values, the company's parameter row with its two label layouts, the reader type
 * for this workstation, and finally the fixed motive acronyms of the anomaly items. Only the two
 * queries are wrapped; an exception from an earlier step reaches the caller with `p` already
 * reset.
 */
#include "station/Parametros.h"

#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"

namespace pcr1::station {

namespace {

// Only the first row is read; nvl turns a null month tolerance and a null previous-point switch
// into 0, and the LEFT JOINs keep the row when a layout id matches no layout, its layout columns
// then coming back null.
const char* const kSqlParametros =
    "SELECT UTILIZA_SEQ_ESCALA_ABATE, PERMITE_ALTERAR_SEQ_ABATE, PONTO_LEITURA_CRACHA_RASTREAB,\n"
    "       METODO_IDENTIFICA_ANIMAL_ABATE, ID_LAYOUT_ETQ_IDENTIFICA_ABATE, MODO_DESCLASSIFICACAO_RASTREAB,\n"
    "       MOTIVO_DESCLASSIFICA_CANALETA, LIMPA_BRINCO_PRIMEIRO_PONTO, OBRIGA_RACA_PRIMEIRO_PONTO,\n"
    "       INFORMA_GENERO_PRIMEIRO_PONTO, nvl(TOLERANCIA_MES,0) as TOLERANCIA_MES, UTILIZA_TOLERANCIA_DESCL_IDADE,\n"
    "       L.ATIVO as LAYOUT_ATIVO, L.NOVO_LAYOUT, LC.ATIVO as LAYOUT_ATIVO_COURO, LC.NOVO_LAYOUT as "
    "NOVO_LAYOUT_COURO,\n"
    "       P.INFORMAR_VEICULO_PONTO1, P.EXIBIR_QUADRO_PONTO1, P.PONTO_DESCLASS_CRONOLOGIA,\n"
    "       nvl(P.NAO_ALTERA_CLASSIF_PONTO_ANT,0) as NAO_ALTERA_CLASSIF_PONTO_ANT, p.imprimir_etiqueta_couro_p1,\n"
    "       p.id_layout_etiqueta_couro, p.porta_impressao_ponto1_couro\n"
    "  FROM VORTA_PEC.PARAMETROS P\n"
    "  LEFT JOIN VORTA_VEN.LAYOUT_EXP L ON P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE = L.ID_LAYOUT_EXP\n"
    "  LEFT JOIN VORTA_VEN.LAYOUT_EXP LC ON P.id_layout_etiqueta_couro = LC.ID_LAYOUT_EXP\n"
    " WHERE P.CODIGO_EMPRESA = :EMPRESA";

// Keyed on both workstation name and company; no matching row leaves tipo_leitor null.
const char* const kSqlTipoLeitor = "select tipo_leitor from VORTA_PCP.parametro_balanca\n"
                                   " where estacao = :estacao and codigo_empresa = :codigo_empresa";

// Null becomes integer 0; any other value is rebuilt from its asInteger() reading as a long long.
Nullable inteiroOuZero(const Nullable& v) {
  return v.isNull() ? Nullable(0) : Nullable(static_cast<long long>(v.asInteger()));
}

} // namespace

void CarregaParametros(database::Connection& connection, TParametros& p, double& layoutExpGrf, TAnomalia& anomalias) {
  // Steps 1 and 2 are not guarded: a failure here aborts the window's show handler.
  const Nullable empresa(database::EmpresaAtual(connection));
  const Nullable estacao(database::NomeEstacao());
  // Resetting first means a field the reads below leave untouched is null (or the "TSPRN" port
  // default), not a leftover from the previous show.
  p = TParametros{};
  p.defaultCompany = empresa;
  p.estacao = estacao;
  p.buscaSequenciaRastreabilidade = database::ValorConfig(connection, "BUSCAR_SEQ_RASTREABILIDADE");
  p.tipo_sequencia_abate = database::ValorConfig(connection, "TIPO_SEQUENCIA_ABATE");

  // A throw part-way through the row keeps the fields already copied and leaves the rest reset.
  try {
    database::Query q(connection, kSqlParametros);
    // The company is bound as a float, so :EMPRESA is compared as a number.
    q.bindFloat("EMPRESA", empresa.asFloat()).open();
    // When the company has no row, every field stays reset and layoutExpGrf keeps whatever value
    // the caller passed in.
    if (!q.eof()) {
      p.pontoLeituraCracha = q.field("PONTO_LEITURA_CRACHA_RASTREAB");
      p.metodoIdentificaAnimalAbate = q.field("METODO_IDENTIFICA_ANIMAL_ABATE");
      p.idLayoutEtqIdentificaAbate = q.field("ID_LAYOUT_ETQ_IDENTIFICA_ABATE");
      // For example a null layout id gives 0 and a layout id of 12 gives 12.0.
      layoutExpGrf = p.idLayoutEtqIdentificaAbate.isNull() ? 0 : p.idLayoutEtqIdentificaAbate.asFloat();
      p.modoDesclassificacaoRastreab = q.field("MODO_DESCLASSIFICACAO_RASTREAB");
      p.motivoDesclassificacaoCanaleta = q.field("MOTIVO_DESCLASSIFICA_CANALETA");
      p.utilizaSeqLoteAutomatica = q.field("UTILIZA_SEQ_ESCALA_ABATE");
      p.permiteAlterarSeq = q.field("PERMITE_ALTERAR_SEQ_ABATE");
      p.limpa_brinco_primeiro_ponto = q.field("LIMPA_BRINCO_PRIMEIRO_PONTO");
      p.obriga_raca_primeiro_ponto = q.field("OBRIGA_RACA_PRIMEIRO_PONTO");
      p.informa_genero_primeiro_ponto = q.field("INFORMA_GENERO_PRIMEIRO_PONTO");
      p.tolerancia_mes = q.field("TOLERANCIA_MES");
      p.utiliza_tolerancia_descl_idade = q.field("UTILIZA_TOLERANCIA_DESCL_IDADE");
      p.layout_etiqueta_ativo = q.field("LAYOUT_ATIVO");
      p.exibi_quadro_sequencia_gerada = q.field("EXIBIR_QUADRO_PONTO1");
      p.informar_veiculo_ponto1 = q.field("INFORMAR_VEICULO_PONTO1");
      p.ponto_desclass_cronologia = q.field("PONTO_DESCLASS_CRONOLOGIA");
      p.novo_layout = q.field("NOVO_LAYOUT");
      p.NaoAlteraClassifPontoAnt = q.field("NAO_ALTERA_CLASSIF_PONTO_ANT");
      // Whenever a row exists, this replaces the "TSPRN" default with the column's text.
      p.portaImpressoraCouro = q.field("porta_impressao_ponto1_couro").asText();
      p.layout_etiqueta_couro = q.field("id_layout_etiqueta_couro");
      // Null becomes 0, otherwise the float reading; unlike the two layout switches below, it is
      // not truncated to an integer.
      p.imprimir_etiqueta_couro_p1 = q.field("imprimir_etiqueta_couro_p1").isNull()
                                         ? Nullable(0)
                                         : Nullable(q.field("imprimir_etiqueta_couro_p1").asFloat());
      p.layout_etiqueta_couro_ativo = inteiroOuZero(q.field("LAYOUT_ATIVO_COURO"));
      p.novo_layout_etiqueta_couro = inteiroOuZero(q.field("NOVO_LAYOUT_COURO"));
    }
  } catch (const std::exception&) {
    // The station goes on with what the record holds; nothing is shown.
  }

  try {
    database::Query q(connection, kSqlTipoLeitor);
    // The workstation name is bound as text and the company as a float.
    q.bindText("estacao", estacao.asText()).bindFloat("codigo_empresa", empresa.asFloat()).open();
    if (!q.eof()) p.tipo_leitor = q.field("tipo_leitor");
  } catch (const std::exception&) {
  }

  // Runs after both reads whether or not they failed, so the acronyms are set on every call that
  // gets this far.
  anomalias.DIA.siglaMotivo = kMotivoDIA;
  anomalias.sexo.siglaMotivo = kMotivoSexo;
  anomalias.idade.siglaMotivo = kMotivoIdade;
  anomalias.raca.siglaMotivo = kMotivoRaca;
  anomalias.sexoRecebimento.siglaMotivo = kMotivoSexoRecebimento;
}

} // namespace pcr1::station
