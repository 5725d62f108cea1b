// Confirmation: the animal on the screen becomes a registration, with its anomaly history and
// the service's correlation in one transaction; the labels follow the commit.

#include "station/TF_PontoControleRastreabilidade1.h"

#include "database/EscritaPerdida.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "database/plant/StoredRoutines.h"
#include "station/FaultPoint.h"
#include "station/Ocupacao.h"
#include "station/Texto.h"
#include "traceability/EnviaCorrelacionamentoEcoTrace.h"
#include "traceability/LogIntegracao.h"
#include "traceability/TFMXEcoTrace.h"

#include <fmt/format.h>

#include <stdexcept>

namespace pcr1::station {

namespace {

const char* const kSqlDocumentoRegistrado =
    // At least three digits, never cut: LPAD to three would turn 1724 into 172.
    " SELECT R.ID_REGISTRO_ABATE, CASE WHEN R.SEQUENCIA_ABATE < 1000 THEN LPAD(R.SEQUENCIA_ABATE,3,0) "
    "ELSE LTRIM(LPAD(R.SEQUENCIA_ABATE,10,0),'0') END  SEQUENCIA_ABATE \n"
    "    FROM VORTA_PEC.REGISTRO_ABATE R \n"
    "   WHERE R.DATA_ABATE = :DATA_ABATE \n"
    "     AND R.ID_DIA     = :ID_DIA ";

const char* const kSqlInsereRegistro =
    "INSERT INTO VORTA_PEC.REGISTRO_ABATE\n"
    "  (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, CRACHA, NUMERO_BRINCO, ID_DIA, ID_LOTE_ABATE,\n"
    "   SEQUENCIA_ABATE, SEXO, ID_IDADE, IDADE_MESES, ID_RACA, RESULTADO_CLASSIFICACAO, MANUAL,\n"
    "   ID_LINHA_ABATE, ID_ESPECIE, ID_RECEBIMENTO_GADO, TAG_RFID, ID_TIPIFICACAO, ID_QUALIDADE)\n"
    "VALUES\n"
    "  (:ID_REGISTRO_ABATE, :DATA_ABATE, :CODIGO_EMPRESA, :CRACHA, :NUMERO_BRINCO, :ID_DIA, :ID_LOTE_ABATE,\n"
    "   :SEQUENCIA_ABATE, :SEXO, :ID_IDADE, :IDADE_MESES, :ID_RACA, :RESULTADO_CLASSIFICACAO, :MANUAL,\n"
    "   :ID_LINHA_ABATE, :ID_ESPECIE, :ID_RECEBIMENTO_GADO, :TAG_RFID, :ID_TIPIFICACAO, :ID_QUALIDADE)";

// One history row per motive and point: a motive already recorded there is not recorded again.
const char* const kSqlAuxiliarUpd =
    "INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA\n"
    "  (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)\n"
    "SELECT NEXTVAL('VORTA_PEC.SQ_HISTORICO_ANOMALIA'), :ID_REGISTRO_ABATE, :RESULTADO_CLASSIFICACAO,\n"
    "       :MOTIVO_DESCLASSIFICACAO, NVL(:PONTO_CONTROLE, 'CAL' )\n"
    " WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.HISTORICO_ANOMALIA H\n"
    "                    WHERE H.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"
    "                      AND H.MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO\n"
    "                      AND H.PONTO_CONTROLE = NVL(:PONTO_CONTROLE, 'CAL' ))";

const char* const kPontoLinha = "CAL";
const char* const kPontoCurral = "CUR";
const char* const kJaRegistrado = "Atenção! Brinco já registrado na sequência ";
const char* const kInformadoSemRegistro =
    "Atenção! O serviço de rastreabilidade foi informado, mas o registro não foi gravado: ";

// Parameters typed as the insert declares them; a null stays NULL.
void comoFloat(database::Query& q, const char* nome, const Nullable& v) {
  if (v.isNull())
    q.bindNull(nome);
  else
    q.bindFloat(nome, v.asFloat());
}
void comoInteiro(database::Query& q, const char* nome, const Nullable& v) {
  if (v.isNull())
    q.bindNull(nome);
  else
    q.bindInteger(nome, v.asInteger());
}
void comoTexto(database::Query& q, const char* nome, const Nullable& v) {
  if (v.isNull())
    q.bindNull(nome);
  else
    q.bindText(nome, v.asText());
}

// The integration-log row of a registration the service was told of and the plant did not keep,
// under the correlation's own identifier: the service's record of it can be traced back here.
// Written on its own once the plant can take it.
void AnotaInformadoSemRegistro(database::Connection& c, const Nullable& idIntegracaoApi, const Nullable& idLoteAbate,
                               const Nullable& idRegistroAbate, const Nullable& sequencia, const std::string& erro) {
  const std::string datahora = traceability::DataHoraLog(database::DateTime::now());
  c.writeWhenPossible([=](database::Connection& conexao) {
    database::Query recurso(conexao, "SELECT ID_INTEGRACAO_RECURSO FROM VORTA_MAT.INTEGRACAO_RECURSO"
                                     " WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API"
                                     "   AND NOME_RECURSO = 'EnviaCorrelacionamentoAbate'");
    comoFloat(recurso, "ID_INTEGRACAO_API", idIntegracaoApi);
    recurso.open();
    const std::int64_t idRecurso = recurso.eof() ? 0 : recurso.field(0).asInteger();
    database::Query lote(conexao, "SELECT ID_ORDEM_COMPRA_GADO || '-' || SEQUENCIA FROM VORTA_PEC.LOTE_ABATE"
                                  " WHERE ID_LOTE_ABATE = :ID_LOTE_ABATE");
    comoFloat(lote, "ID_LOTE_ABATE", idLoteAbate);
    lote.open();
    const std::string numeroLote = lote.eof() ? std::string() : lote.field(0).asText();
    const std::int64_t seq = sequencia.isNull() ? 0 : sequencia.asInteger();
    database::plant::InserirLogEcoTrace(
        conexao, idRecurso, datahora, traceability::IdentificadorCorrelacionamento(numeroLote, seq), idRecurso,
        traceability::kSituacaoFalha, std::string(), database::Value(),
        fmt::format("{}{} (ID_REGISTRO_ABATE {})", kInformadoSemRegistro, erro,
                    idRegistroAbate.isNull() ? std::string("?") : idRegistroAbate.asText()));
  });
}

bool vazio(const Nullable& v) { return v.isNull() || v.asText().empty(); }

int caracteres(const std::string& s) {
  int n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The label identification's badge: the slaughter sequence with at least four digits.
std::string crachaDaSequencia(const Nullable& sequencia) { return fmt::format("{:04d}", sequencia.asInteger()); }

// A check that stops the confirmation before anything is written.
struct Recusa {};

// A failure that carries only a blank: the operator's message is already on the screen.
class ErroJaExplicado : public std::runtime_error {
public:
  ErroJaExplicado() : std::runtime_error(" ") {}
};

} // namespace

void TF_PontoControleRastreabilidade1::btnConfirmaClick() {
  const Ocupacao ocupacao(*this);
  TOperacao& o = operacaoTela;
  TRegistroAbate& r = RegistroAbate;
  const auto recusa = [&](const std::string& mensagem, Color cor, int passo) {
    Mensagem(mensagem, cor);
    o.atalhoAcionado = passo;
    DestacaAtalhos();
    throw Recusa{};
  };

  try {
    // 1. The ear tag as the field shows it, when the record has none.
    if (vazio(r.numeroBrinco)) r.numeroBrinco = Nullable(edtBrinco.text);
    vDIAOld = r.numeroBrinco.asText();

    // 2. What the station requires before anything is written.
    if (!VerificaIdentificadorRFID()) {
      DestacaAtalhos();
      throw Recusa{};
    }
    if (!o.selecionouLoteAbate) recusa("Selecione o LOTE para poder CONFIRMAR!", clWhite, VK_F3);
    if (!o.leuBrinco || caracteres(semBrancos(r.numeroBrinco.asText())) < 2)
      recusa("Informe o BRINCO para poder CONFIRMAR!", clWhite, VK_F2);
    const bool crachaNestePonto = igual(Parametros.pontoLeituraCracha, 1);
    if (crachaNestePonto && igual(Parametros.metodoIdentificaAnimalAbate, "C") &&
        (!o.leuCracha || vazio(r.numeroCracha) || r.numeroCracha.asText() == "?"))
      recusa("Informe o CRACHÁ para poder CONFIRMAR!", clWhite, VK_F4);
    if (crachaNestePonto && vazio(r.sexo.value)) recusa("Informe o SEXO para poder CONFIRMAR!", clWhite, VK_F5);
    if (crachaNestePonto && r.idade.idFaixa.isNull()) {
      if (semBrancos(edtIdade.text).empty())
        recusa("Informe a IDADE para poder CONFIRMAR!", clWhite, VK_F6);
      else if (!ExisteCodigoIdade(edtIdade.text))
        recusa("IDADE informada não cadastrada!!", clWhite, VK_F6);
      else
        recusa(lblMensagem.caption, clWhite, VK_F6);
    }
    if (igual(Parametros.obriga_raca_primeiro_ponto, 1) && r.raca.idRaca.isNull())
      recusa("Informe a RAÇA para poder CONFIRMAR!", clWhite, VK_F7);
    if (igual(Parametros.informa_genero_primeiro_ponto, 1)) {
      if (r.especie.idEspecieGado.isNull()) recusa("Informe o GÊNERO para poder CONFIRMAR!", clWhite, VK_F9);
      const std::int64_t genero = r.especie.idEspecieGado.asInteger();
      if (!ExisteClassificacaoPesagem(Parametros.defaultCompany.asInteger(), genero))
        recusa("Não existe Classificação Pesagem para o Gênero Selecionado!", clRed, VK_F9);
      if (!SexoConfereComGenero(genero, r.sexo.value.asText()))
        recusa("Sexo informado difere do Sexo do Gênero Selecionado!", clRed, VK_F5);
    }
    if (igual(Parametros.informar_veiculo_ponto1, 1) && r.id_recebimento_gado.isNull())
      recusa("Informe o CARIMBO para poder CONFIRMAR!", clRed, VK_F10);
    // The printers, before anything is written or reported: a label refused after the commit
    // would take the registration back after the service was told of it.
    if (!PrintersReady()) {
      o.atalhoAcionado = VK_F12;
      DestacaAtalhos();
      throw Recusa{};
    }

    // 3. The age once more, by the disqualification mode; the generated sequences are
    // refreshed whatever happens from here on.
    struct AoFinal {
      TF_PontoControleRastreabilidade1& f;
      ~AoFinal() {
        try {
          f.AcrescentaSequenciasGeradas();
        } catch (...) {
          // A grid that cannot be refreshed keeps its rows; the registration is what matters.
        }
      }
    } aoFinal{*this};
    if (igual(Parametros.modoDesclassificacaoRastreab, 2))
      AvaliaIdade();
    else
      CarregaFaixaIdade();

    registra();
  } catch (const Recusa&) {
    // The operator has been told what is missing; nothing was written.
  }

  // 20. A keyboard reader always gets the ear-tag field back; its screen preparation leaves the
  // message line white.
  if (igual(Parametros.tipo_leitor, "L")) executa(VK_F2);
}

void TF_PontoControleRastreabilidade1::registra() {
  TOperacao& o = operacaoTela;
  TRegistroAbate& r = RegistroAbate;
  const double empresa = Parametros.defaultCompany.asFloat();
  bool gravado = false, falhou = false;

  // 4. A transaction left open by anything else is not ours to keep.
  if (connection_.inTransaction()) connection_.rollback();
  connection_.begin();
  try {
    // 5. The same document registered on this date, by this station or another.
    const auto jaRegistrado = [&](const std::string& sequencia) {
      Mensagem(kJaRegistrado + sequencia, lblMensagem.fontColor);
      o.atalhoAcionado = VK_F2;
      DestacaAtalhos();
      throw ErroJaExplicado();
    };
    // An animal without a document (an acronym) has nothing to be found by: it may be confirmed
    // again, and each confirmation is a registration of its own.
    if (!r.DIA.idDIA.isNull()) {
      if (!sequenciaConfirmada.isNull()) jaRegistrado(fmt::format("{:03d}", sequenciaConfirmada.asInteger()));
      database::Query q(connection_, kSqlDocumentoRegistrado);
      q.bindDate("DATA_ABATE", dataAbate()).bind("ID_DIA", r.DIA.idDIA).open();
      if (!q.eof()) jaRegistrado(q.field("SEQUENCIA_ABATE").asText());
    }

    // 6 and 7. The identifier and the slaughter sequence, computed under the write lock.
    r.idRegistroAbate = Nullable(database::ProximoSequencial(connection_, "VORTA_PEC.SQ_REGISTRO_ABATE"));
    CalculaSequenciaAbate();

    // 8. The overall result, first match wins.
    const std::string brinco = r.numeroBrinco.asText();
    const bool sigla = SiglaRastreabilidade.contem(brinco);
    const TAnomalia& a = r.anomalias;
    if (brinco == SiglaRastreabilidade.SB || brinco == SiglaRastreabilidade.NR)
      r.resultadoClassificacao = Nullable("NR");
    else if (brinco == SiglaRastreabilidade.SB_EX)
      r.resultadoClassificacao = Nullable("EX");
    else if ((a.validarPreAbate && a.desclassificadoPreAbate) || a.DIA.conta() || a.sexo.conta() || a.idade.conta() ||
             a.raca.conta() || a.cronologia.conta())
      r.resultadoClassificacao = Nullable("NE");
    else
      r.resultadoClassificacao = Nullable("EX");

    // 9 and 10. The registration row. A sequence of 0 is computed again before the badge and
    // the rest take it.
    {
      database::Query q(connection_, kSqlInsereRegistro);
      comoFloat(q, "ID_REGISTRO_ABATE", r.idRegistroAbate);
      q.bindDate("DATA_ABATE", dataAbate());
      q.bindInteger("MANUAL", o.brincoManual);
      comoFloat(q, "CODIGO_EMPRESA", Parametros.defaultCompany);
      comoTexto(q, "NUMERO_BRINCO", r.numeroBrinco);
      if (!r.sequenciaAbate.isNull() && r.sequenciaAbate.asFloat() == 0) CalculaSequenciaAbate();
      if (igual(Parametros.metodoIdentificaAnimalAbate, "E") && igual(Parametros.pontoLeituraCracha, 1))
        q.bindText("CRACHA", crachaDaSequencia(r.sequenciaAbate));
      else
        comoTexto(q, "CRACHA", r.numeroCracha);
      comoInteiro(q, "ID_DIA", r.DIA.idDIA);
      comoFloat(q, "ID_LOTE_ABATE", r.idLoteAbate);
      comoFloat(q, "SEQUENCIA_ABATE", r.sequenciaAbate);
      comoTexto(q, "SEXO", r.sexo.value);
      comoFloat(q, "ID_IDADE", r.idade.idFaixa);
      comoInteiro(q, "IDADE_MESES", r.idade.meses);
      comoInteiro(q, "ID_RACA", r.raca.idRaca);
      comoTexto(q, "RESULTADO_CLASSIFICACAO", r.resultadoClassificacao);
      comoFloat(q, "ID_LINHA_ABATE", r.idLinhaAbate);
      comoFloat(q, "ID_ESPECIE", r.especie.idEspecieGado);
      comoFloat(q, "ID_RECEBIMENTO_GADO", r.id_recebimento_gado);
      comoTexto(q, "TAG_RFID", r.tagRFID);
      comoFloat(q, "ID_TIPIFICACAO", r.Tipificacao.idTipificacao);
      comoFloat(q, "ID_QUALIDADE", r.Qualidade.idQualidade);
      q.execSql();
    }
    faultPoint("confirmacao-apos-insercao");

    // 11. The anomaly history, in this order.
    const std::string resultado = r.resultadoClassificacao.asText();
    int historicos = 0;
    const auto historico = [&](const std::string& res, const std::string& motivo, const char* ponto) {
      database::Query q(connection_, kSqlAuxiliarUpd);
      comoFloat(q, "ID_REGISTRO_ABATE", r.idRegistroAbate);
      q.bindText("MOTIVO_DESCLASSIFICACAO", motivo);
      q.bindText("PONTO_CONTROLE", ponto);
      q.bindText("RESULTADO_CLASSIFICACAO", res);
      q.execSql();
      if (++historicos == 1) faultPoint("confirmacao-historico");
    };
    if (a.DIA.conta() && !sigla) historico(resultado, kMotivoDIA, kPontoLinha);
    if (a.DIA.desclassificado && (brinco == SiglaRastreabilidade.SB || brinco == SiglaRastreabilidade.SB_EX) &&
        r.Gta.qtdDIAGTA > 0) {
      const auto linha = Q_MotivoDesclassifica(SiglaRastreabilidade.SB);
      if (linha && igual(*linha, 1)) historico("NE", SiglaRastreabilidade.SB, kPontoLinha);
    }
    if (a.sexo.conta() && !sigla) historico(resultado, kMotivoSexo, kPontoLinha);
    if (a.sexoRecebimento.conta()) historico(resultado, kMotivoSexoRecebimento, kPontoLinha);
    if (a.idade.conta() && !sigla) historico(resultado, kMotivoIdade, kPontoLinha);
    if (a.cronologia.conta()) historico(resultado, a.cronologia.siglaMotivo, kPontoLinha);
    if (a.raca.conta() && !sigla) historico(resultado, kMotivoRaca, kPontoLinha);
    if (a.desclassificadoCanaleta) {
      for (const auto& item : dblkDesclassificacao.items) {
        if (!item.checked) continue;
        const auto linha = Q_MotivoDesclassifica(item.text);
        if (!linha) continue;
        historico(igual(*linha, 1) ? "NE" : "EX", item.text, kPontoLinha);
      }
    }
    if (a.desclassificadoPreAbate && a.validarPreAbate && !sigla) {
      for (const auto& item : a.preAbate) {
        const auto linha = Q_MotivoDesclassifica(item.siglaMotivo);
        if (linha && igual(*linha, 1)) historico(item.resultadoClassificacao, item.siglaMotivo, kPontoCurral);
      }
    }

    // 12. The service learns of the registration before it is committed; without its
    // acknowledgement nothing is kept.
    if (!Q_TestaMetodo.Active) AbreTestaMetodo();
    // A transaction the engine already took back (a failed write) is never reported.
    if (!connection_.inTransaction()) throw std::runtime_error(traceability::kTransacaoDesfeita);
    // Nor one whose commit could still fail for want of disk space: its pages are written and the
    // space the commit needs is held before the service is told.
    if (Q_TestaMetodo.Found) connection_.sealForCommit();
    if (Q_TestaMetodo.Found) {
      try {
        traceability::EnviaCorrelacionamentoEcoTrace(connection_, static_cast<std::int32_t>(empresa), r.idLoteAbate,
                                                     r.idRegistroAbate);
      } catch (const std::exception&) {
        Mensagem("Falha na Integração Ecotrace - Correlacionamento", clRed);
        o.atalhoAcionado = VK_F12;
        DestacaAtalhos();
        throw;
      }
    }

    // 13. From here on the animal is registered.
    faultPoint("confirmacao-antes-commit");
    try {
      connection_.commit();
    } catch (const std::exception& e) {
      // Still possible (the held space taken by another program at that instant, a disk error):
      // the operator and the integration log learn that the service holds what the plant lacks.
      if (Q_TestaMetodo.Found) {
        Mensagem(kInformadoSemRegistro + std::string(e.what()), clRed);
        o.atalhoAcionado = VK_F12;
        DestacaAtalhos();
        AnotaInformadoSemRegistro(connection_, Q_TestaMetodo.id_integracao_api, r.idLoteAbate, r.idRegistroAbate,
                                  r.sequenciaAbate, e.what());
      }
      throw;
    }
    gravado = true;
    sequenciaConfirmada = r.sequenciaAbate;

    // 14 and 15. The labels of the registration just committed.
    if (igual(Parametros.metodoIdentificaAnimalAbate, "E")) EmitirEtiquetaIdentificacao();
    EmitirEtiquetaCouro();

    // 16 and 17. The next animal; its RFID reading starts clean before waiting events run.
    executa(kPassoProximoAnimal);
    LimpaIdentificadorRFID();
    lblMensagem.caption = "CONFIRMADO!";
  } catch (const std::exception& e) {
    // 18. Nothing half-written stays: what was not committed goes back.
    try {
      if (connection_.inTransaction()) connection_.rollback();
    } catch (const std::exception&) {
      // The engine rolls back by itself what it could not finish.
    }
    if (gravado) sequenciaConfirmada = aindaRegistrado() ? r.sequenciaAbate : Nullable();
    lblMensagemTecnica.fontColor = clWhite;
    MensagemTecnica(std::string("Mensagem Técnica: ") + e.what(), 11);
    falhou = true;
  }
  // 19. Bookkeeping the cycle could not write (an integration-log row, a layout stamp) never
  // undoes the registration, and is never lost without a word.
  std::string perdidas;
  for (const auto& m : database::EscritasPerdidas()) perdidas += (perdidas.empty() ? "" : " | ") + m;
  if (!perdidas.empty()) {
    const std::string antes = falhou ? lblMensagemTecnica.caption : std::string();
    lblMensagemTecnica.fontColor = clRed;
    MensagemTecnica((antes.empty() ? std::string("Mensagem Técnica: ") : antes + " | ") + perdidas, 9);
  }
}

bool TF_PontoControleRastreabilidade1::aindaRegistrado() {
  try {
    database::Query q(connection_,
                      "SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE");
    comoFloat(q, "ID_REGISTRO_ABATE", RegistroAbate.idRegistroAbate);
    q.open();
    return !q.eof();
  } catch (const std::exception&) {
    // Unknown: refusing a second registration is the safe side.
    return true;
  }
}

} // namespace pcr1::station
