// Opening, closing, layout, colours, the Confirm button, the message line and the field commits.

#include "station/TF_PontoControleRastreabilidade1.h"

#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "station/OrganizaToolBar.h"

namespace pcr1::station {

namespace {

// Replaces the list's columns and rows with the query result in column order. The list's selected
// key is not touched here.
void abreLista(database::Connection& connection, LookupList& lista, const std::string& sql,
               const std::vector<std::pair<std::string, database::Value>>& binds = {}) {
  database::Query q(connection, sql);
  for (const auto& [name, value] : binds) q.bind(name, value);
  q.open();
  lista.fields.clear();
  lista.rows.clear();
  for (int i = 0; i < q.fieldCount(); ++i) lista.fields.push_back(q.fieldName(i));
  for (; !q.eof(); q.next()) {
    std::vector<database::Value> row;
    for (int i = 0; i < q.fieldCount(); ++i) row.push_back(q.field(i));
    lista.rows.push_back(std::move(row));
  }
}

// The quantity test of the flow: slaughtered below the lot's total (null sorts below every value).
bool aindaHaCabecas(const TRegistroAbate& r) { return r.quantidadeCbAbatidaLote < r.quantidadeCbLote; }

} // namespace

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(database::Connection& connection,
                                                                   StationDialogs& dialogs, StationHost& host)
    : connection_(connection), dialogs_(dialogs), host_(host) {
  // The controls exist before FormCreate runs, because FormCreate records the window's height.
  criaControles();
  FormCreate();
}

void TF_PontoControleRastreabilidade1::FormCreate() {
  vDIAOld.clear();
  vAlturaForm = Height;
  LoteCorrelacionamentoEcoTrace = 0;
}

void TF_PontoControleRastreabilidade1::FormShow() {
  vCodigoBarraUSB.clear();
  AbreTestaMetodo();
  SetText(edtDataAbate, database::DataHoraServidor(connection_).toBr());
  segundaVia = false;
  ultimaEtiqueta = false;
  PanelSequenciaAbate.visible = false;
  // Parameters load before any step below reads Parametros.
  CarregaParametros(connection_, Parametros, FLayout_EXP_GRF, RegistroAbate.anomalias);
  // The printer button appears only for the "E" identification method when the badge is read at
  // this point.
  B_Impressora.visible = igual(Parametros.metodoIdentificaAnimalAbate, "E") && igual(Parametros.pontoLeituraCracha, 1);
  AbreListaRacas();
  AbreListaMotivos();
  parametroPeriferico = peripherals::LerParametrizacaoPeriferico(
      connection_, static_cast<int>(Parametros.defaultCompany.asInteger()), database::NomeEstacao());
  // Readers open only on terminals that have a serial port.
  if (parametroPeriferico.TerminalSemPortaSerial == 0) AbreLeitores();
  dblkDesclassificacao.items.clear();
  // One unchecked item is made per active motive, in sigla order.
  for (const auto& [sigla, descricao] : listaMotivos) dblkDesclassificacao.items.push_back({sigla, false});
  AjustaQuadroSequencias();
  if (igual(Parametros.metodoIdentificaAnimalAbate, "C")) {
    lblTituloCracha.caption = "Crachá";
    pnlAtalhoF4.caption = "F4";
  } else {
    lblTituloCracha.caption = "Etiqueta";
    pnlAtalhoF4.caption.clear();
  }
  CarregaLegendaIdade();
  operacaoTela.atalhoAcionado = kPassoInicio;
  // The start step runs before the automatic lot sequence, which repeats the flow as if F3 were
  // pressed.
  ExecutaPasso();
  AtualizaListaGeneros();
  if (igual(Parametros.utilizaSeqLoteAutomatica, 1)) {
    operacaoTela.atalhoAcionado = VK_F3;
    ExecutaPasso();
  }
  AjustaLayout();
  // The method query is reopened if a step left it inactive.
  if (!Q_TestaMetodo.Active) AbreTestaMetodo();
  OrganizaToolBar(ToolBar1.name, controls_);
  // The GRF button hides when the probe cannot be opened.
  if (!AbreSondaGrf()) B_CarregarGRF.visible = false;
  Visible = true;
}

void TF_PontoControleRastreabilidade1::FormClose() {
  // The readers close before the host hides the window.
  Q_TestaMetodo.Active = false;
  FechaLeitores();
  Visible = false;
  host_.Hide();
}

void TF_PontoControleRastreabilidade1::AbreTestaMetodo() {
  database::Query q(connection_, "select id_integracao_api from vorta_mat.integracao_api where nome = 'ECOTRACE'");
  q.open();
  Q_TestaMetodo.Active = true;
  // When no ECOTRACE row exists, Found is false and the ID is null.
  Q_TestaMetodo.Found = !q.eof();
  Q_TestaMetodo.id_integracao_api = q.eof() ? database::Value() : q.field(0);
}

void TF_PontoControleRastreabilidade1::AbreListaRacas() {
  abreLista(connection_, dblkRaca, "SELECT * FROM VORTA_PEC.RACA ORDER BY DESCRICAO");
}

void TF_PontoControleRastreabilidade1::AbreListaMotivos() {
  database::Query q(connection_, "SELECT SIGLA, SUBSTR(DESCRICAO, 1, 20) DESCRICAO\n"
                                 "  FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO\n"
                                 " WHERE VISIB_CALHA = 1 AND NVL(ATIVO,1) = 1\n"
                                 " ORDER BY SIGLA");
  listaMotivos.clear();
  // The list is rebuilt on each call; descriptions are cut to 20 characters by SUBSTR.
  for (q.open(); !q.eof(); q.next()) listaMotivos.emplace_back(q.field(0).asText(), q.field(1).asText());
}

void TF_PontoControleRastreabilidade1::AbreListaTipificacoes() {
  abreLista(connection_, DBLkTipificacao,
            "SELECT ID_TIPIFICACAO_CARCACA, DESCRICAO FROM VORTA_PEC.TIPIFICACAO_CARCACA WHERE ATIVO = 1");
}

void TF_PontoControleRastreabilidade1::AbreListaQualidades() {
  abreLista(connection_, DBLkQualidade, "SELECT ID_QUALIDADE_CARCACA, DESCRICAO FROM VORTA_PEC.QUALIDADE_CARCACA");
}

void TF_PontoControleRastreabilidade1::CarregaLegendaIdade() {
  mmLegendaIdade.lines.clear();
  try {
    database::Query q(connection_, "SELECT CODIGO_IDADE || ' - ' || DESCRICAO LEGENDA\n"
                                   "  FROM VORTA_PEC.IDADE ORDER BY MESES_INICIO");
    // The lines are cleared first, so a failing query leaves only the lines read before the error.
    for (q.open(); !q.eof(); q.next()) mmLegendaIdade.lines.push_back(q.field("LEGENDA").asText());
  } catch (const std::exception&) {
    // The legend is a help for the operator; the station works without it.
  }
}

void TF_PontoControleRastreabilidade1::CarregaCarimbos(const database::Value& idLoteAbate) {
  // The stamp list is filled only when the vehicle is entered at this point; otherwise it keeps
  // its rows.
  if (!igual(Parametros.informar_veiculo_ponto1, 1)) return;
  // One row per stamp, carrying the lot's lowest receiving ID for that stamp.
  abreLista(connection_, dblkCarimbo,
            "select e.carimbo_recepcao, lc.id_lote_abate, min(r.id_recebimento_gado) as id_recebimento_gado\n"
            "  from VORTA_FRO.EQUIPAMENTO e, VORTA_PEC.RECEBIMENTO_GADO r, VORTA_PEC.ITEM_RECEBIMENTO_GADO ir,\n"
            "       VORTA_PEC.LOTE_ABATE_CURRAL lc\n"
            " where e.codigo_equipamento = r.equipamento_codigo\n"
            "   and r.id_recebimento_gado = ir.id_recebimento_gado\n"
            "   and ir.id_item_recebimento_gado = lc.id_item_recebimento_gado\n"
            "   and lc.id_lote_abate = :id_lote_abate\n"
            " group by e.carimbo_recepcao, lc.id_lote_abate",
            {{"id_lote_abate", idLoteAbate}});
}

void TF_PontoControleRastreabilidade1::AjustaLayout() {
  // Every show starts from the designed places, so showing the window again never widens twice.
  for (Control* c : controls_) c->rect = desenho_.at(c->name);
  const Nullable& V = Parametros.informar_veiculo_ponto1;
  const Nullable& G = Parametros.informa_genero_primeiro_ponto;
  pnlGeneroCarimbo.visible = pnlGeneroContainer.visible = pnlCarimboContainer.visible = true;
  // With neither gender nor vehicle entered here, the whole block hides.
  if (!igual(V, 1) && !igual(G, 1)) {
    pnlGeneroCarimbo.visible = false;
    pnlGeneroContainer.visible = false;
    pnlCarimboContainer.visible = false;
  } else if (!igual(G, 0)) {
    // With gender on and vehicle exactly 0, the gender widens by the stamp's width, and its
    // container by 10 more.
    if (igual(V, 0)) {
      const int w = pnlCarimboContainer.rect.width;
      pnlCarimboContainer.visible = false;
      pnlGenero.rect.width += w;
      DBLkGenero.rect.width += w;
      pnlGeneroContainer.rect.width += w + 10;
    }
  } else {
    // Gender is 0 here, so the vehicle must be 1: the stamp moves left into the gender's
    // container.
    const int w = pnlGeneroContainer.rect.width;
    pnlGeneroContainer.visible = false;
    // The stamp takes the gender's place: its legend under F7's, its panel under the race's.
    const int desloca = pnlRaca.rect.left - pnlCarimbo.rect.left;
    pnlCarimboContainer.rect.left = pnlGeneroContainer.rect.left;
    pnlAtalhoF10.rect.left = pnlAtalhoF7.rect.left;
    for (Control* c : {&pnlCarimbo, static_cast<Control*>(&lblTituloCarimbo), static_cast<Control*>(&dblkCarimbo)})
      c->rect.left += desloca;
    pnlCarimbo.rect.width += w + 3;
    dblkCarimbo.rect.width += w - 7;
    pnlCarimboContainer.rect.width += w + 3;
  }
  operacaoTela.erroLeituraRFID = false;
  // Without the second reader, the badge fields take its 128 pixels.
  const bool rfid = parametroPeriferico.AtivaLeitor2 == 1;
  pnlIdentificadorRFIDContainer.visible = rfid;
  btnLeitorRFID.visible = rfid;
  btnLeitorRFID.enabled = rfid;
  ComLedRFID.visible = rfid;
  if (!rfid) {
    pnlCracha.rect.width += 128;
    edtCracha.rect.width += 128;
    pnlAvisoPontoCracha.rect.width += 128;
  }
  aplicaAltura();
}

void TF_PontoControleRastreabilidade1::aplicaAltura() {
  const bool classifica = igual(Parametros.NaoAlteraClassifPontoAnt, 1);
  Height = classifica ? 742 : 664;
  // The client area is always 29 pixels shorter than the window: 664 gives 635.
  ClientHeight = Height - (742 - 713);
  pnlTipificacaoQualidade.visible = classifica;
}

void TF_PontoControleRastreabilidade1::PreparaTela() {
  // Each of the twelve shortcut legends turns grey.
  for (Control* l : legendas()) l->color = clSilver;
  for (auto [painel, campo] : camposComPainel()) {
    painel->color = clBtnFace;
    campo->color = clBtnFace;
    campo->fontColor = clBlue;
    // Every field panel except the lot's is disabled until the flow enables it.
    if (painel != &pnlLote) painel->enabled = false;
  }
  pnlAguardandoBrinco.visible = false;
  lblMensagem.fontColor = clWhite;
  // The badge is readable here only at value 1, and the notice shows only at value 2.
  pnlCracha.enabled = igual(Parametros.pontoLeituraCracha, 1);
  pnlAvisoPontoCracha.visible = igual(Parametros.pontoLeituraCracha, 2);
  aplicaAltura();
}

void TF_PontoControleRastreabilidade1::FechaListas() {
  for (LookupList* l : {&dblkRaca, &DBLkGenero, &dblkCarimbo, &DBLkTipificacao, &DBLkQualidade}) l->droppedDown = false;
  dblkDesclassificacao.droppedDown = false;
}

void TF_PontoControleRastreabilidade1::pintaCampo(Control& painel, Control& campo, bool anomalia) {
  painel.color = anomalia ? clRed : clBtnFace;
  campo.color = anomalia ? clRed : clBtnFace;
  campo.fontColor = anomalia ? clWhite : clBlue;
}

void TF_PontoControleRastreabilidade1::AtualizaCoresAnomalias() {
  const TAnomalia& a = RegistroAbate.anomalias;
  pintaCampo(pnlBrinco, edtBrinco, a.DIA.conta());
  // The sex field turns red for either a document or a receiving disagreement, and the age field
  // for either age or chronology.
  pintaCampo(pnlSexo, edtSexo, a.sexo.conta() || a.sexoRecebimento.conta());
  pintaCampo(pnlIdade, edtIdade, a.idade.conta() || a.cronologia.conta());
  pintaCampo(pnlRaca, dblkRaca, a.raca.conta());
  pintaCampo(pnlDesclassificacao, dblkDesclassificacao, a.desclassificadoCanaleta);
  // Pending messages are processed so the new colours show at once.
  ProcessMessages();
}

void TF_PontoControleRastreabilidade1::AtualizaConfirma() {
  const TOperacao& o = operacaoTela;
  // Confirm needs no RFID error, a selected lot, a read ear tag and heads still to slaughter.
  bool habilita = !o.erroLeituraRFID && o.selecionouLoteAbate && o.leuBrinco && aindaHaCabecas(RegistroAbate);
  // A badge is required only when it is read here and the method is "C".
  if (igual(Parametros.pontoLeituraCracha, 1) && igual(Parametros.metodoIdentificaAnimalAbate, "C"))
    habilita = habilita && o.leuCracha;
  btnConfirma.enabled = habilita;
  DestacaAtalhos();
}

void TF_PontoControleRastreabilidade1::DestacaAtalhos() {
  // Only these eight legends are reset to grey.
  for (Control* l : {&pnlAtalhoF3, &pnlAtalhoF2, &pnlAtalhoF4, &pnlAtalhoF5, &pnlAtalhoF6, &pnlAtalhoF7, &pnlAtalhoF12,
                     &pnlAtalhoF9})
    l->color = clSilver;
  Control* atual = nullptr;
  switch (operacaoTela.atalhoAcionado) {
  case kPassoInicio: atual = &pnlAtalhoF3; break;
  case kPassoProximoAnimal: atual = &pnlAtalhoF2; break;
  case VK_F1: atual = &pnlAtalhoF1; break;
  case VK_F2: atual = &pnlAtalhoF2; break;
  case VK_F3: atual = &pnlAtalhoF3; break;
  case VK_F4: atual = &pnlAtalhoF4; break;
  case VK_F5: atual = &pnlAtalhoF5; break;
  case VK_F6: atual = &pnlAtalhoF6; break;
  case VK_F7: atual = &pnlAtalhoF7; break;
  case VK_F9: atual = &pnlAtalhoF9; break;
  case VK_F10: atual = &pnlAtalhoF10; break;
  case VK_F11: atual = &pnlAtalhoF11; break;
  // Any other step highlights F12 when it was pressed or when Confirm is enabled.
  default:
    if (operacaoTela.atalhoAcionado == VK_F12 || btnConfirma.enabled) atual = &pnlAtalhoF12;
  }
  if (atual != nullptr) atual->color = corDestaque;
  const TOperacao& o = operacaoTela;
  bool pronto = o.selecionouLoteAbate && o.leuBrinco && aindaHaCabecas(RegistroAbate);
  // Unlike AtualizaConfirma, this needs the badge whenever it is read here, whatever the method,
  // and counts an RFID error only when the second reader is active.
  if (igual(Parametros.pontoLeituraCracha, 1)) pronto = pronto && o.leuCracha;
  if (parametroPeriferico.AtivaLeitor2 == 1) pronto = pronto && !o.erroLeituraRFID;
  if (pronto)
    for (Control* l :
         {&pnlAtalhoF12, &pnlAtalhoF5, &pnlAtalhoF6, &pnlAtalhoF7, &pnlAtalhoF9, &pnlAtalhoF1, &pnlAtalhoF11})
      l->color = corDestaque;
}

void TF_PontoControleRastreabilidade1::Mensagem(const std::string& texto, Color cor) {
  lblMensagem.caption = texto;
  lblMensagem.fontColor = cor;
}

void TF_PontoControleRastreabilidade1::MensagemTecnica(const std::string& texto, int tamanhoFonte) {
  lblMensagemTecnica.caption = texto;
  // Points become pixels at 4/3 with integer division: 12 gives 16 and 10 gives 13. A size of 0 or
  // less keeps the current font.
  if (tamanhoFonte > 0) lblMensagemTecnica.fontPixels = tamanhoFonte * 4 / 3;
}

void TF_PontoControleRastreabilidade1::LimpaMensagens() {
  lblMensagem.caption.clear();
  lblMensagemTecnica.caption.clear();
}

void TF_PontoControleRastreabilidade1::TimerLimpaMensagemTimer() {
  LimpaMensagens();
  // The RFID error clears with the message, and Confirm is recomputed at the end.
  operacaoTela.erroLeituraRFID = false;
  setTimer(false);
  SetText(edtIdentificadorRFID, "");
  pnlIdentificadorRFID.color = clBtnFace;
  edtIdentificadorRFID.color = clBtnFace;
  edtIdentificadorRFID.fontColor = clBlue;
  AtualizaConfirma();
}

void TF_PontoControleRastreabilidade1::setTimer(bool enabled) {
  // The host is told only when the state actually changes.
  if (TimerLimpaMensagem.enabled == enabled) return;
  TimerLimpaMensagem.enabled = enabled;
  host_.TimerChanged(TimerLimpaMensagem.name);
}

// ---- Field commits ----

void TF_PontoControleRastreabilidade1::GravaRaca() {
  // The race is stored without the disqualification rule, unlike AvaliaRaca.
  RegistroAbate.raca.idRaca = dblkRaca.selectedKey;
  RegistroAbate.raca.descricao = dblkRaca.selectedKey.isNull() ? Nullable() : Nullable(dblkRaca.selectedText());
}

void TF_PontoControleRastreabilidade1::GravaTipificacao() {
  RegistroAbate.Tipificacao.idTipificacao = DBLkTipificacao.selectedKey;
  RegistroAbate.Tipificacao.descricao =
      DBLkTipificacao.selectedKey.isNull() ? Nullable() : Nullable(DBLkTipificacao.selectedText());
}

void TF_PontoControleRastreabilidade1::GravaQualidade() {
  RegistroAbate.Qualidade.idQualidade = DBLkQualidade.selectedKey;
  RegistroAbate.Qualidade.descricao =
      DBLkQualidade.selectedKey.isNull() ? Nullable() : Nullable(DBLkQualidade.selectedText());
}

void TF_PontoControleRastreabilidade1::ConfirmaTipificacao() {
  // The classification is kept only when its panel is shown, under the same parameter aplicaAltura
  // reads; otherwise it is emptied.
  if (igual(Parametros.NaoAlteraClassifPontoAnt, 1))
    GravaTipificacao();
  else
    RegistroAbate.Tipificacao = {};
}

void TF_PontoControleRastreabilidade1::ConfirmaQualidade() {
  if (igual(Parametros.NaoAlteraClassifPontoAnt, 1))
    GravaQualidade();
  else
    RegistroAbate.Qualidade = {};
}

void TF_PontoControleRastreabilidade1::ConfirmaGenero() {
  // Without gender entry at this point, the species is emptied.
  if (igual(Parametros.informa_genero_primeiro_ponto, 1)) {
    RegistroAbate.especie.idEspecieGado = DBLkGenero.selectedKey;
    RegistroAbate.especie.descricao =
        DBLkGenero.selectedKey.isNull() ? Nullable() : Nullable(DBLkGenero.selectedText());
  } else {
    RegistroAbate.especie = {};
  }
}

void TF_PontoControleRastreabilidade1::ConfirmaCarimbo() {
  // The receiving ID comes from the chosen stamp only when the vehicle is entered here; otherwise
  // it is null.
  RegistroAbate.id_recebimento_gado =
      igual(Parametros.informar_veiculo_ponto1, 1) ? dblkCarimbo.selectedKey : Nullable();
}

void TF_PontoControleRastreabilidade1::MarcaDesclassificacaoManual() {
  // Sets the chute disqualification and repaints; nothing in this file clears it again.
  RegistroAbate.anomalias.desclassificadoCanaleta = true;
  AtualizaCoresAnomalias();
}

void TF_PontoControleRastreabilidade1::DesmarcaMotivos() {
  // Only the checks are cleared, and the motive list itself stays.
  for (auto& item : dblkDesclassificacao.items) item.checked = false;
}

std::vector<Control*> TF_PontoControleRastreabilidade1::legendas() {
  return {&pnlAtalhoF1, &pnlAtalhoF2, &pnlAtalhoF3, &pnlAtalhoF4,  &pnlAtalhoF5,  &pnlAtalhoF6,
          &pnlAtalhoF7, &pnlAtalhoF8, &pnlAtalhoF9, &pnlAtalhoF10, &pnlAtalhoF11, &pnlAtalhoF12};
}

std::vector<std::pair<Control*, Control*>> TF_PontoControleRastreabilidade1::camposComPainel() {
  // The lot panel pairs with itself, so PreparaTela colours it like the others but skips disabling
  // it.
  return {{&pnlLote, &pnlLote},
          {&pnlBrinco, &edtBrinco},
          {&pnlCracha, &edtCracha},
          {&pnlIdentificadorRFID, &edtIdentificadorRFID},
          {&pnlSexo, &edtSexo},
          {&pnlIdade, &edtIdade},
          {&pnlRaca, &dblkRaca},
          {&pnlGenero, &DBLkGenero},
          {&pnlCarimbo, &dblkCarimbo},
          {&pnlDesclassificacao, &dblkDesclassificacao},
          {&pnlTipificacao, &DBLkTipificacao},
          {&pnlQualidade, &DBLkQualidade}};
}

} // namespace pcr1::station
