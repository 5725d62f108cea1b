// The station window's controls as designed: names, places, captions and colours.

#include "station/TF_PontoControleRastreabilidade1.h"

namespace pcr1::station {

namespace {

// Field fonts are 32 pixels high; the lot, sequence and month figures are large blue text.
constexpr int kFonteCampo = 32;
constexpr int kFonteTitulo = 13;
constexpr int kLarguraLegenda = 40;

struct Builder {
  std::vector<Control*>& all;

  Control& add(Control& c, const char* name, ControlKind kind, const char* parent, Rect r) {
    c.name = name;
    c.kind = kind;
    c.parent = parent;
    c.rect = r;
    all.push_back(&c);
    return c;
  }
  Control& panel(Control& c, const char* name, const char* parent, Rect r) {
    return add(c, name, ControlKind::Panel, parent, r);
  }
  Control& titulo(Control& c, const char* name, const char* parent, Rect r, const char* caption) {
    Control& t = add(c, name, ControlKind::Label, parent, r);
    t.caption = caption;
    t.fontPixels = kFonteTitulo;
    t.bold = true;
    t.color = clBtnFace;
    t.fontColor = clBlack;
    return t;
  }
  Control& figura(Control& c, const char* name, const char* parent, Rect r) {
    Control& f = add(c, name, ControlKind::Label, parent, r);
    f.caption = "?";
    f.fontPixels = kFonteCampo;
    f.bold = true;
    f.fontColor = clBlue;
    return f;
  }
  Control& legenda(Control& c, const char* tecla, int top, int left, const char* hint) {
    Control& l = add(c, (std::string("pnlAtalho") + tecla).c_str(), ControlKind::Legend, "pnlEstacao",
                     {left, top, kLarguraLegenda, 52});
    l.name = std::string("pnlAtalho") + tecla;
    l.caption = tecla;
    l.hint = hint;
    l.color = clSilver;
    l.fontPixels = 16;
    l.bold = true;
    return l;
  }
  Edit& campo(Edit& e, const char* name, const char* parent, Rect r) {
    add(e, name, ControlKind::Edit, parent, r);
    e.fontPixels = kFonteCampo;
    e.bold = true;
    e.fontColor = clBlue;
    e.text = "?";
    return e;
  }
  LookupList& lista(LookupList& l, const char* name, const char* parent, Rect r, const char* key, const char* display) {
    add(l, name, ControlKind::Lookup, parent, r);
    l.fontPixels = 24;
    l.fontColor = clBlue;
    l.keyField = key;
    l.listField = display;
    return l;
  }
  Control& botao(Control& c, const char* name, const char* caption, const char* hint, int tag, int left) {
    Control& b = add(c, name, ControlKind::Button, "ToolBar1", {left, 5, 70, 26});
    b.caption = caption;
    b.hint = hint;
    b.tag = tag;
    b.color = clWhite;
    b.fontColor = clNavy;
    b.bold = true;
    return b;
  }
};

} // namespace

void TF_PontoControleRastreabilidade1::criaControles() {
  Builder b{controls_};
  const char* const E = "pnlEstacao";

  // Toolbar (the base window's), with the order numbers OrganizaToolBar lays it out by.
  b.panel(Panel_ToolBar, "Panel_ToolBar", "", {0, 0, ClientWidth, 37}).color = clWhite;
  b.panel(ToolBar1, "ToolBar1", "Panel_ToolBar", {0, 5, ClientWidth, 29}).color = clWhite;
  b.add(Template_Separator1, "Template_Separator1", ControlKind::Separator, "ToolBar1", {0, 5, 4, 26}).tag = 1;
  b.botao(B_Sair, "B_Sair", "Sair", "Fechar a janela", 0, 4);
  b.botao(btnLeitorRFID, "btnLeitorRFID", "Leitor RFID", "Leitor de Código de Barras", 1, 74);
  b.botao(SpeedButton1, "SpeedButton1", "Leitor CodBar", "Leitor de Código de Barras", 2, 144);
  b.botao(SpeedButton2, "SpeedButton2", "Segunda Via", "Emitir segunda Via", 3, 214);
  b.botao(B_UltimaEtiqueta, "B_UltimaEtiqueta", "Ultima Etiqueta", "Emitir Última Etiqueta", 4, 284);
  b.botao(B_Impressora, "B_Impressora", "Impressora", "Configurar Impressora", 5, 354);
  b.botao(B_CarregarGRF, "B_CarregarGRF", "Carregar GRF", "Carregar Arquivos GRF", 6, 424);
  b.add(ToolButton1, "ToolButton1", ControlKind::Separator, "ToolBar1", {494, 5, 127, 26}).tag = 0;
  b.add(ComLed1, "ComLed1", ControlKind::Light, "ToolBar1", {621, 5, 26, 26}).tag = 9;
  ComLed1.hint = "Leitor Ativado";
  ComLed1.color = clGray;
  b.add(ComLedRFID, "ComLedRFID", ControlKind::Light, "ToolBar1", {647, 5, 26, 26}).tag = 10;
  ComLedRFID.hint = "Leitor Ativado";
  ComLedRFID.color = clGray;
  b.panel(Panel_Separator_1, "Panel_Separator_1", "ToolBar1", {673, 5, 1, 26}).tag = 1;
  Panel_Separator_1.color = clWhite;

  b.panel(pnlEstacao, "pnlEstacao", "", {0, 37, 753, ClientHeight - 37});

  // Row 1: lot and slaughter date.
  b.legenda(pnlAtalhoF3, "F3", 44, 8, "Escolha o Lote");
  b.panel(pnlLote, "pnlLote", E, {52, 44, 500, 52});
  b.titulo(lblTituloSeqLote, "lblTituloSeqLote", "pnlLote", {56, 46, 150, 16}, "Seq. Lote");
  b.figura(lblDescricaoLote, "lblDescricaoLote", "pnlLote", {56, 60, 150, 34});
  b.titulo(lblTituloQuantidade, "lblTituloQuantidade", "pnlLote", {210, 46, 170, 16}, "Quantidade");
  b.figura(lblDescricaoQtd, "lblDescricaoQtd", "pnlLote", {210, 60, 170, 34});
  b.titulo(lblTituloHabilitacao, "lblTituloHabilitacao", "pnlLote", {384, 46, 164, 16}, "Habilitação");
  b.figura(lblDescricaoDestino, "lblDescricaoDestino", "pnlLote", {384, 60, 164, 34});
  b.titulo(lblTituloDataAbate, "lblTituloDataAbate", E, {560, 44, 185, 16}, "Data Abate");
  b.add(edtDataAbate, "edtDataAbate", ControlKind::DateEdit, E, {560, 60, 185, 36});
  edtDataAbate.readOnly = true;
  edtDataAbate.fontPixels = 24;
  edtDataAbate.bold = true;
  edtDataAbate.fontColor = clBlue;

  // Row 2: ear tag and Confirm.
  b.legenda(pnlAtalhoF2, "F2", 102, 8, "Informa o Brinco");
  b.panel(pnlBrinco, "pnlBrinco", E, {52, 102, 500, 52});
  b.titulo(lblTituloBrinco, "lblTituloBrinco", "pnlBrinco", {56, 104, 200, 14}, "Brinco");
  b.campo(edtBrinco, "edtBrinco", "pnlBrinco", {56, 116, 492, 36}).upperCase = true;
  b.panel(pnlAguardandoBrinco, "pnlAguardandoBrinco", E, {52, 102, 500, 52});
  pnlAguardandoBrinco.caption = "Aguardando Leitura de Brinco ...";
  pnlAguardandoBrinco.fontPixels = 24;
  pnlAguardandoBrinco.bold = true;
  pnlAguardandoBrinco.fontColor = clBlue;
  pnlAguardandoBrinco.visible = false;
  b.legenda(pnlAtalhoF12, "F12", 102, 560, "Confirma");
  b.add(btnConfirma, "btnConfirma", ControlKind::Button, E, {604, 102, 141, 52});
  btnConfirma.caption = "Confirma";
  btnConfirma.color = clGreen;
  btnConfirma.fontColor = clWhite;
  btnConfirma.fontPixels = 20;
  btnConfirma.bold = true;
  btnConfirma.enabled = false;

  // Row 3: message lines.
  b.add(lblMensagem, "lblMensagem", ControlKind::Label, E, {8, 160, 560, 54});
  lblMensagem.caption = "--";
  lblMensagem.color = clGray;
  lblMensagem.fontColor = clWhite;
  lblMensagem.fontPixels = 24;
  lblMensagem.bold = true;
  b.add(lblMensagemTecnica, "lblMensagemTecnica", ControlKind::Label, E, {8, 214, 560, 22});
  lblMensagemTecnica.color = clGray;
  lblMensagemTecnica.fontColor = clWhite;
  lblMensagemTecnica.fontPixels = 11;
  b.panel(pnlEtiquetaCouro, "pnlEtiquetaCouro", E, {575, 160, 170, 76});
  pnlEtiquetaCouro.caption = "Impressão Etiqueta Couro Ativa";
  pnlEtiquetaCouro.fontColor = clMaroon;
  pnlEtiquetaCouro.bold = true;
  pnlEtiquetaCouro.visible = false;

  // Row 4: badge and RFID.
  b.legenda(pnlAtalhoF4, "F4", 240, 8, "Ler Crachá");
  b.panel(pnlCracha, "pnlCracha", E, {52, 240, 360, 52});
  b.titulo(lblTituloCracha, "lblTituloCracha", "pnlCracha", {56, 242, 200, 14}, "Crachá\\Etiqueta");
  b.campo(edtCracha, "edtCracha", "pnlCracha", {56, 254, 352, 36});
  b.panel(pnlAvisoPontoCracha, "pnlAvisoPontoCracha", E, {52, 240, 360, 52});
  pnlAvisoPontoCracha.caption = "Exec no Ponto de Ctrl #2";
  pnlAvisoPontoCracha.fontPixels = 22;
  pnlAvisoPontoCracha.bold = true;
  pnlAvisoPontoCracha.fontColor = clBlue;
  pnlAvisoPontoCracha.visible = false;
  b.panel(pnlIdentificadorRFIDContainer, "pnlIdentificadorRFIDContainer", E, {420, 240, 325, 52});
  b.titulo(lblTituloIdentificadorRFID, "lblTituloIdentificadorRFID", "pnlIdentificadorRFIDContainer",
           {424, 242, 200, 14}, "Identificador RFID");
  b.panel(pnlIdentificadorRFID, "pnlIdentificadorRFID", "pnlIdentificadorRFIDContainer", {424, 254, 317, 36});
  b.campo(edtIdentificadorRFID, "edtIdentificadorRFID", "pnlIdentificadorRFID", {426, 255, 313, 34});
  edtIdentificadorRFID.readOnly = true;
  edtIdentificadorRFID.upperCase = true;
  edtIdentificadorRFID.maxLength = 15;
  edtIdentificadorRFID.fontPixels = 26;

  // Row 5: sex, months, age band, sequence.
  b.legenda(pnlAtalhoF5, "F5", 298, 8, "Informar Sexo");
  b.panel(pnlSexo, "pnlSexo", E, {52, 298, 80, 52});
  b.titulo(lblTituloSexo, "lblTituloSexo", "pnlSexo", {56, 300, 72, 14}, "Sexo");
  b.campo(edtSexo, "edtSexo", "pnlSexo", {56, 312, 72, 36}).text.clear();
  edtSexo.maxLength = 1;
  b.add(mmLegendaSexo, "mmLegendaSexo", ControlKind::Memo, E, {136, 298, 92, 52});
  mmLegendaSexo.lines = {"M - Macho", "F - Fêmea"};
  b.titulo(lblTituloIdadeMeses, "lblTituloIdadeMeses", E, {232, 298, 96, 14}, "Idade Meses");
  b.figura(lblDescricaoIdadeMeses, "lblDescricaoIdadeMeses", E, {232, 312, 96, 38}).caption.clear();
  b.legenda(pnlAtalhoF6, "F6", 298, 332, "Informar a Idade");
  b.panel(pnlIdade, "pnlIdade", E, {376, 298, 80, 52});
  b.titulo(lblTituloIdade, "lblTituloIdade", "pnlIdade", {380, 300, 72, 14}, "Idade Faixa");
  b.campo(edtIdade, "edtIdade", "pnlIdade", {380, 312, 72, 36}).text.clear();
  b.add(mmLegendaIdade, "mmLegendaIdade", ControlKind::Memo, E, {460, 298, 160, 90});
  b.titulo(lblTituloSeqAbate, "lblTituloSeqAbate", E, {626, 298, 119, 14}, "Seq. Abate");
  b.figura(lblDescricaoSeqAbate, "lblDescricaoSeqAbate", E, {626, 312, 119, 38});
  b.panel(PanelSequenciaAbate, "PanelSequenciaAbate", E, {626, 298, 119, 52}).visible = false;
  b.add(edtSequenciaAbate, "edtSequenciaAbate", ControlKind::NumEdit, "PanelSequenciaAbate", {628, 300, 115, 48});
  edtSequenciaAbate.color = clSilver;
  edtSequenciaAbate.fontColor = clBlue;
  edtSequenciaAbate.fontPixels = 35;
  edtSequenciaAbate.bold = true;

  // Row 6: race.
  b.legenda(pnlAtalhoF7, "F7", 394, 8, "Informar a Raça");
  b.panel(pnlRaca, "pnlRaca", E, {52, 394, 693, 52});
  b.titulo(lblTituloRaca, "lblTituloRaca", "pnlRaca", {56, 396, 200, 14}, "Raça");
  b.lista(dblkRaca, "dblkRaca", "pnlRaca", {56, 410, 685, 34}, "ID_RACA", "DESCRICAO");

  // Row 7: manual disqualification.
  b.legenda(pnlAtalhoF8, "F8", 452, 8, "Desclassificação Manual");
  b.panel(pnlDesclassificacao, "pnlDesclassificacao", E, {52, 452, 693, 52});
  b.titulo(lblTituloDesclassificacao, "lblTituloDesclassificacao", "pnlDesclassificacao", {56, 454, 250, 14},
           "Desclassificação Manual");
  b.add(dblkDesclassificacao, "dblkDesclassificacao", ControlKind::CheckList, "pnlDesclassificacao",
        {56, 468, 685, 34});
  dblkDesclassificacao.fontPixels = 20;
  dblkDesclassificacao.fontColor = clBlue;

  // Row 8: gender and stamp.
  b.panel(pnlGeneroCarimbo, "pnlGeneroCarimbo", E, {0, 510, 753, 58});
  b.panel(pnlGeneroContainer, "pnlGeneroContainer", "pnlGeneroCarimbo", {4, 510, 370, 58});
  b.legenda(pnlAtalhoF9, "F9", 512, 8, "Informar o Gênero").parent = "pnlGeneroContainer";
  b.panel(pnlGenero, "pnlGenero", "pnlGeneroContainer", {52, 512, 318, 52});
  b.titulo(lblTituloGenero, "lblTituloGenero", "pnlGenero", {56, 514, 200, 14}, "Gênero");
  b.lista(DBLkGenero, "DBLkGenero", "pnlGenero", {56, 528, 310, 34}, "ID_ESPECIE_GADO", "DESCRICAO");
  b.panel(pnlCarimboContainer, "pnlCarimboContainer", "pnlGeneroCarimbo", {378, 510, 371, 58});
  b.legenda(pnlAtalhoF10, "F10", 512, 382, "Informar o Carimbo").parent = "pnlCarimboContainer";
  b.panel(pnlCarimbo, "pnlCarimbo", "pnlCarimboContainer", {426, 512, 319, 52});
  b.titulo(lblTituloCarimbo, "lblTituloCarimbo", "pnlCarimbo", {430, 514, 200, 14}, "Carimbo");
  b.lista(dblkCarimbo, "dblkCarimbo", "pnlCarimbo", {430, 528, 311, 34}, "ID_RECEBIMENTO_GADO", "CARIMBO_RECEPCAO");

  // Row 9: typification and quality (shown only when this point classifies the carcass).
  b.panel(pnlTipificacaoQualidade, "pnlTipificacaoQualidade", E, {0, 640, 753, 58});
  b.legenda(pnlAtalhoF1, "F1", 642, 8, "Informar o Tipificação").parent = "pnlTipificacaoQualidade";
  b.panel(pnlTipificacao, "pnlTipificacao", "pnlTipificacaoQualidade", {52, 642, 318, 52});
  b.titulo(lblTituloTipificacao, "lblTituloTipificacao", "pnlTipificacao", {56, 644, 200, 14}, "Tipificação");
  b.lista(DBLkTipificacao, "DBLkTipificacao", "pnlTipificacao", {56, 658, 310, 34}, "ID_TIPIFICACAO_CARCACA",
          "DESCRICAO");
  b.legenda(pnlAtalhoF11, "F11", 642, 382, "Informar a Qualidade").parent = "pnlTipificacaoQualidade";
  b.panel(pnlQualidade, "pnlQualidade", "pnlTipificacaoQualidade", {426, 642, 319, 52});
  b.titulo(lblTituloQualidade, "lblTituloQualidade", "pnlQualidade", {430, 644, 200, 14}, "Qualidade");
  b.lista(DBLkQualidade, "DBLkQualidade", "pnlQualidade", {430, 658, 311, 34}, "ID_QUALIDADE_CARCACA", "DESCRICAO");

  // The "Sequências Geradas" panel fills the rest of the window on the right.
  b.panel(pnlSequenciaGerada, "pnlSequenciaGerada", "", {753, 37, ClientWidth - 753, ClientHeight - 37});
  pnlSequenciaGerada.caption = "Sequências Geradas";
  b.add(grdSequenciaGerada, "grdSequenciaGerada", ControlKind::Grid, "pnlSequenciaGerada",
        {757, 41, ClientWidth - 761, ClientHeight - 45});
  grdSequenciaGerada.caption = "Sequências Geradas";
  grdSequenciaGerada.columns = {{"SEQUENCIA_ABATE", "Seq."}, {"NUMERO_LOTE", "Lote"},      {"NUMERO_BRINCO", "Brinco"},
                                {"SIGLA", "Habilitação"},    {"IDADE_DESCRICAO", "Idade"}, {"SEXO", "Sexo"}};
  grdSequenciaGerada.color = clWhite;

  // The idle look of fields: button face, blue text.
  for (Control* c : controls_)
    if (c->kind == ControlKind::Edit || c->kind == ControlKind::Lookup || c->kind == ControlKind::CheckList)
      c->fontColor = clBlue;
  for (Control* c : controls_) desenho_[c->name] = c->rect;
}

std::vector<Control*> TF_PontoControleRastreabilidade1::controls() { return controls_; }

Control* TF_PontoControleRastreabilidade1::control(const std::string& name) {
  for (Control* c : controls_)
    if (c->name == name) return c;
  return nullptr;
}

} // namespace pcr1::station
