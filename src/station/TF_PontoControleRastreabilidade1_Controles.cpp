// The station window's controls as designed: names, places, captions and colours.

#include "station/TF_PontoControleRastreabilidade1.h"

namespace pcr1::station {

namespace {

// Field fonts are 32 pixels high; the lot, sequence and month figures are large blue text.
constexpr int kFonteCampo = 32;
constexpr int kFonteTitulo = 13;
// Width of each shortcut key legend. A legend at left 8 ends at 48, leaving 4 pixels before the
// field panels that start at 52. Likewise F12 at 560 ends at 600, 4 pixels before btnConfirma at
// 604.
constexpr int kLarguraLegenda = 40;

// Fills the window's control list. Each helper sets a control's name, kind, parent name and
// rectangle through add, then returns the same control so the caller can chain one more setting.
// The list holds pointers to the window's own members in creation order. That is the order
// control() searches and the closing loops walk.
struct Builder {
  std::vector<Control*>& all;

  // Rectangles read {left, top, width, height}. For example, pnlEstacao {0, 37, 753, ClientHeight
  // - 37} starts under the 37-pixel toolbar and reaches the window's bottom. Parents are stored by
  // name, and podeFocar later resolves them through control().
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
  // A bold black title on the button face colour at the title size. The caption is the only thing
  // the caller chooses.
  Control& titulo(Control& c, const char* name, const char* parent, Rect r, const char* caption) {
    Control& t = add(c, name, ControlKind::Label, parent, r);
    t.caption = caption;
    t.fontPixels = kFonteTitulo;
    t.bold = true;
    t.color = clBtnFace;
    t.fontColor = clBlack;
    return t;
  }
  // Display figures start as "?" until data fills them. Callers clear the caption where a blank
  // start is wanted, as for the months figure.
  Control& figura(Control& c, const char* name, const char* parent, Rect r) {
    Control& f = add(c, name, ControlKind::Label, parent, r);
    f.caption = "?";
    f.fontPixels = kFonteCampo;
    f.bold = true;
    f.fontColor = clBlue;
    return f;
  }
  // Legends always go into pnlEstacao; rows 8 and 9 move theirs into a container afterwards
  // through the returned reference. The name is pnlAtalho plus the key, so "F3" gives pnlAtalhoF3,
  // and the key text is also the caption. Rows 1 to 5 use the default height 52, and the list rows
  // pass 58.
  Control& legenda(Control& c, const char* tecla, int top, int left, const char* hint, int altura = 52) {
    Control& l = add(c, (std::string("pnlAtalho") + tecla).c_str(), ControlKind::Legend, "pnlEstacao",
                     {left, top, kLarguraLegenda, altura});
    l.name = std::string("pnlAtalho") + tecla;
    l.caption = tecla;
    l.hint = hint;
    l.color = clSilver;
    l.fontPixels = 16;
    l.bold = true;
    return l;
  }
  // Editable fields start with "?" in bold blue at the field size. edtSexo and edtIdade clear that
  // text right after.
  Edit& campo(Edit& e, const char* name, const char* parent, Rect r) {
    add(e, name, ControlKind::Edit, parent, r);
    e.fontPixels = kFonteCampo;
    e.bold = true;
    e.fontColor = clBlue;
    e.text = "?";
    return e;
  }
  // keyField names the column whose value selectedKey holds, and listField the column shown.
  // KeyDown steps selectedKey through the rows by keyField.
  LookupList& lista(LookupList& l, const char* name, const char* parent, Rect r, const char* key, const char* display) {
    add(l, name, ControlKind::Lookup, parent, r);
    l.fontPixels = kFonteCampo;
    l.fontColor = clBlue;
    l.keyField = key;
    l.listField = display;
    return l;
  }
  // Buttons are 70 wide at top 5, so the lefts 4, 74, 144 and so on up to 424 place them edge to
  // edge, and the next item starts at 494. The tag is the button's place in the toolbar order.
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

// Must run once the client size is known, since the toolbar, the station panel's height and the
// right-hand grid are sized from ClientWidth and ClientHeight.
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
  // The separator's 127-pixel width, from 494 to 621, pushes the two reader lights further right.
  b.add(ToolButton1, "ToolButton1", ControlKind::Separator, "ToolBar1", {494, 5, 127, 26}).tag = 0;
  // Reader lights start grey. Tags 9 and 10 place them after the buttons' 0 to 6 in the toolbar
  // order.
  b.add(ComLed1, "ComLed1", ControlKind::Light, "ToolBar1", {621, 5, 26, 26}).tag = 9;
  ComLed1.hint = "Leitor Ativado";
  ComLed1.color = clGray;
  b.add(ComLedRFID, "ComLedRFID", ControlKind::Light, "ToolBar1", {647, 5, 26, 26}).tag = 10;
  ComLedRFID.hint = "Leitor Ativado";
  ComLedRFID.color = clGray;
  b.panel(Panel_Separator_1, "Panel_Separator_1", "ToolBar1", {673, 5, 1, 26}).tag = 1;
  Panel_Separator_1.color = clWhite;

  // The station panel is 753 wide; pnlSequenciaGerada starts at left 753 and takes the rest of the
  // width.
  b.panel(pnlEstacao, "pnlEstacao", "", {0, 37, 753, ClientHeight - 37});

  // Row 1: lot and slaughter date.
  b.legenda(pnlAtalhoF3, "F3", 44, 8, "Escolha o Lote");
  // The lot panel leaves the date the room of its ten characters at the field size.
  b.panel(pnlLote, "pnlLote", E, {52, 44, 470, 52});
  // Child rectangles sit 4 pixels in from pnlLote's left edge (52 + 4 = 56) and 2 below its top
  // (44 + 2 = 46).
  b.titulo(lblTituloSeqLote, "lblTituloSeqLote", "pnlLote", {56, 46, 120, 16}, "Seq. Lote");
  b.figura(lblDescricaoLote, "lblDescricaoLote", "pnlLote", {56, 60, 120, 34});
  b.titulo(lblTituloQuantidade, "lblTituloQuantidade", "pnlLote", {180, 46, 170, 16}, "Quantidade");
  b.figura(lblDescricaoQtd, "lblDescricaoQtd", "pnlLote", {180, 60, 170, 34});
  b.titulo(lblTituloHabilitacao, "lblTituloHabilitacao", "pnlLote", {354, 46, 164, 16}, "Habilitação");
  b.figura(lblDescricaoDestino, "lblDescricaoDestino", "pnlLote", {354, 60, 164, 34});
  // The date column starts at 530, 8 pixels after the lot panel's right edge (52 + 470 = 522). It
  // ends at 745, 8 short of the station's 753 width.
  b.titulo(lblTituloDataAbate, "lblTituloDataAbate", E, {530, 44, 215, 16}, "Data Abate");
  b.add(edtDataAbate, "edtDataAbate", ControlKind::DateEdit, E, {530, 60, 215, 36});
  // The date is only shown. KeyPress types characters only into Edit and NumEdit kinds.
  edtDataAbate.readOnly = true;
  edtDataAbate.fontPixels = kFonteCampo;
  edtDataAbate.bold = true;
  edtDataAbate.fontColor = clBlue;

  // Row 2: ear tag and Confirm.
  b.legenda(pnlAtalhoF2, "F2", 102, 8, "Informa o Brinco");
  b.panel(pnlBrinco, "pnlBrinco", E, {52, 102, 500, 52});
  b.titulo(lblTituloBrinco, "lblTituloBrinco", "pnlBrinco", {56, 104, 200, 14}, "Brinco");
  b.campo(edtBrinco, "edtBrinco", "pnlBrinco", {56, 116, 492, 36}).upperCase = true;
  // Same rectangle as pnlBrinco: when shown, this notice is laid over the ear tag field.
  b.panel(pnlAguardandoBrinco, "pnlAguardandoBrinco", E, {52, 102, 500, 52});
  pnlAguardandoBrinco.caption = "Aguardando Leitura de Brinco ...";
  pnlAguardandoBrinco.fontPixels = 24;
  pnlAguardandoBrinco.bold = true;
  pnlAguardandoBrinco.fontColor = clBlue;
  pnlAguardandoBrinco.visible = false;
  b.legenda(pnlAtalhoF12, "F12", 102, 560, "Confirma");
  // Starts disabled, so podeFocar refuses it and Click ignores it until something enables it.
  b.add(btnConfirma, "btnConfirma", ControlKind::Button, E, {604, 102, 141, 52});
  btnConfirma.caption = "Confirma";
  btnConfirma.color = clGreen;
  btnConfirma.fontColor = clWhite;
  btnConfirma.fontPixels = 20;
  btnConfirma.bold = true;
  btnConfirma.enabled = false;

  // Row 3: message lines.
  b.add(lblMensagem, "lblMensagem", ControlKind::Label, E, {8, 160, 560, 70});
  lblMensagem.caption = "--";
  lblMensagem.color = clGray;
  lblMensagem.fontColor = clWhite;
  lblMensagem.fontPixels = 24;
  lblMensagem.bold = true;
  b.add(lblMensagemTecnica, "lblMensagemTecnica", ControlKind::Label, E, {8, 230, 560, 22});
  lblMensagemTecnica.color = clGray;
  lblMensagemTecnica.fontColor = clWhite;
  lblMensagemTecnica.fontPixels = 11;
  b.panel(pnlEtiquetaCouro, "pnlEtiquetaCouro", E, {575, 160, 170, 92});
  pnlEtiquetaCouro.caption = "Impressão Etiqueta Couro Ativa";
  pnlEtiquetaCouro.fontPixels = 16;
  pnlEtiquetaCouro.fontColor = clMaroon;
  pnlEtiquetaCouro.bold = true;
  pnlEtiquetaCouro.visible = false;

  // Row 4: badge and RFID.
  b.legenda(pnlAtalhoF4, "F4", 256, 8, "Ler Crachá");
  b.panel(pnlCracha, "pnlCracha", E, {52, 256, 360, 52});
  b.titulo(lblTituloCracha, "lblTituloCracha", "pnlCracha", {56, 258, 200, 14}, "Crachá\\Etiqueta");
  b.campo(edtCracha, "edtCracha", "pnlCracha", {56, 270, 352, 36});
  // Hidden notice over the badge field, in the same rectangle as pnlCracha.
  b.panel(pnlAvisoPontoCracha, "pnlAvisoPontoCracha", E, {52, 256, 360, 52});
  pnlAvisoPontoCracha.caption = "Exec no Ponto de Ctrl #2";
  pnlAvisoPontoCracha.fontPixels = 22;
  pnlAvisoPontoCracha.bold = true;
  pnlAvisoPontoCracha.fontColor = clBlue;
  pnlAvisoPontoCracha.visible = false;
  b.panel(pnlIdentificadorRFIDContainer, "pnlIdentificadorRFIDContainer", E, {416, 256, 329, 52});
  b.titulo(lblTituloIdentificadorRFID, "lblTituloIdentificadorRFID", "pnlIdentificadorRFIDContainer",
           {420, 258, 200, 14}, "Identificador RFID");
  b.panel(pnlIdentificadorRFID, "pnlIdentificadorRFID", "pnlIdentificadorRFIDContainer", {418, 270, 325, 36});
  b.campo(edtIdentificadorRFID, "edtIdentificadorRFID", "pnlIdentificadorRFID", {419, 270, 323, 36});
  edtIdentificadorRFID.readOnly = true;
  edtIdentificadorRFID.upperCase = true;
  // typeInto refuses a further character once the field holds 15, counting UTF-8 characters rather
  // than bytes.
  edtIdentificadorRFID.maxLength = 15;
  // Fifteen digits at the field size fit only without bold.
  edtIdentificadorRFID.bold = false;

  // Row 5: sex, months, age band, sequence.
  b.legenda(pnlAtalhoF5, "F5", 314, 8, "Informar Sexo");
  b.panel(pnlSexo, "pnlSexo", E, {52, 314, 80, 52});
  b.titulo(lblTituloSexo, "lblTituloSexo", "pnlSexo", {56, 316, 72, 14}, "Sexo");
  // Sex starts blank rather than "?". With maxLength 1 and the whole text selected on entry, a new
  // letter replaces the old one.
  b.campo(edtSexo, "edtSexo", "pnlSexo", {56, 328, 72, 36}).text.clear();
  edtSexo.maxLength = 1;
  b.add(mmLegendaSexo, "mmLegendaSexo", ControlKind::Memo, E, {136, 314, 92, 52});
  mmLegendaSexo.lines = {"M - Macho", "F - Fêmea"};
  b.titulo(lblTituloIdadeMeses, "lblTituloIdadeMeses", E, {232, 314, 96, 14}, "Idade Meses");
  // The months figure starts blank instead of "?".
  b.figura(lblDescricaoIdadeMeses, "lblDescricaoIdadeMeses", E, {232, 328, 96, 38}).caption.clear();
  b.legenda(pnlAtalhoF6, "F6", 314, 332, "Informar a Idade");
  b.panel(pnlIdade, "pnlIdade", E, {376, 314, 80, 52});
  b.titulo(lblTituloIdade, "lblTituloIdade", "pnlIdade", {380, 316, 72, 14}, "Idade Faixa");
  b.campo(edtIdade, "edtIdade", "pnlIdade", {380, 328, 72, 36}).text.clear();
  b.add(mmLegendaIdade, "mmLegendaIdade", ControlKind::Memo, E, {460, 314, 160, 90});
  b.titulo(lblTituloSeqAbate, "lblTituloSeqAbate", E, {626, 314, 119, 14}, "Seq. Abate");
  b.figura(lblDescricaoSeqAbate, "lblDescricaoSeqAbate", E, {626, 328, 119, 38});
  // Hidden panel laid over the sequence figure. B_SegundaViaClick shows it so a sequence number
  // can be typed, and limpaSequencia hides it again.
  b.panel(PanelSequenciaAbate, "PanelSequenciaAbate", E, {626, 314, 119, 52}).visible = false;
  b.add(edtSequenciaAbate, "edtSequenciaAbate", ControlKind::NumEdit, "PanelSequenciaAbate", {628, 316, 115, 48});
  edtSequenciaAbate.color = clSilver;
  edtSequenciaAbate.fontColor = clBlue;
  edtSequenciaAbate.fontPixels = 35;
  edtSequenciaAbate.bold = true;

  // Rows 6 to 9: the lists, a little taller than the edits so their descriptions' descenders
  // show, under titles whose own descenders (ç) the list does not cover.
  b.legenda(pnlAtalhoF7, "F7", 410, 8, "Informar a Raça", 58);
  b.panel(pnlRaca, "pnlRaca", E, {52, 410, 693, 58});
  b.titulo(lblTituloRaca, "lblTituloRaca", "pnlRaca", {56, 411, 200, 16}, "Raça");
  // The 16-high title ends at 427, where the 40-high list starts. The list then ends at 467,
  // inside the panel's 410 + 58 = 468.
  b.lista(dblkRaca, "dblkRaca", "pnlRaca", {56, 427, 685, 40}, "ID_RACA", "DESCRICAO");

  // Row 7: manual disqualification.
  b.legenda(pnlAtalhoF8, "F8", 474, 8, "Desclassificação Manual", 58);
  b.panel(pnlDesclassificacao, "pnlDesclassificacao", E, {52, 474, 693, 58});
  b.titulo(lblTituloDesclassificacao, "lblTituloDesclassificacao", "pnlDesclassificacao", {56, 475, 250, 16},
           "Desclassificação Manual");
  // A check list rather than a lookup: CheckItem ticks its items by text instead of by a selected
  // key.
  b.add(dblkDesclassificacao, "dblkDesclassificacao", ControlKind::CheckList, "pnlDesclassificacao",
        {56, 491, 685, 40});
  dblkDesclassificacao.fontPixels = kFonteCampo;
  dblkDesclassificacao.fontColor = clBlue;

  // Row 8: gender and stamp.
  b.panel(pnlGeneroCarimbo, "pnlGeneroCarimbo", E, {0, 538, 753, 64});
  b.panel(pnlGeneroContainer, "pnlGeneroContainer", "pnlGeneroCarimbo", {4, 538, 370, 64});
  // The parent is changed after legenda has set pnlEstacao, through the returned reference.
  b.legenda(pnlAtalhoF9, "F9", 540, 8, "Informar o Gênero", 58).parent = "pnlGeneroContainer";
  b.panel(pnlGenero, "pnlGenero", "pnlGeneroContainer", {52, 540, 318, 58});
  b.titulo(lblTituloGenero, "lblTituloGenero", "pnlGenero", {56, 541, 200, 16}, "Gênero");
  b.lista(DBLkGenero, "DBLkGenero", "pnlGenero", {56, 557, 310, 40}, "ID_ESPECIE_GADO", "DESCRICAO");
  b.panel(pnlCarimboContainer, "pnlCarimboContainer", "pnlGeneroCarimbo", {378, 538, 371, 64});
  b.legenda(pnlAtalhoF10, "F10", 540, 382, "Informar o Carimbo", 58).parent = "pnlCarimboContainer";
  b.panel(pnlCarimbo, "pnlCarimbo", "pnlCarimboContainer", {426, 540, 319, 58});
  b.titulo(lblTituloCarimbo, "lblTituloCarimbo", "pnlCarimbo", {430, 541, 200, 16}, "Carimbo");
  b.lista(dblkCarimbo, "dblkCarimbo", "pnlCarimbo", {430, 557, 311, 40}, "ID_RECEBIMENTO_GADO", "CARIMBO_RECEPCAO");

  // Row 9: typification and quality (shown only when this point classifies the carcass), right
  // under row 8; the window's height rule leaves the rest as a margin below.
  b.panel(pnlTipificacaoQualidade, "pnlTipificacaoQualidade", E, {0, 608, 753, 64});
  b.legenda(pnlAtalhoF1, "F1", 610, 8, "Informar o Tipificação", 58).parent = "pnlTipificacaoQualidade";
  b.panel(pnlTipificacao, "pnlTipificacao", "pnlTipificacaoQualidade", {52, 610, 318, 58});
  b.titulo(lblTituloTipificacao, "lblTituloTipificacao", "pnlTipificacao", {56, 611, 200, 16}, "Tipificação");
  b.lista(DBLkTipificacao, "DBLkTipificacao", "pnlTipificacao", {56, 627, 310, 40}, "ID_TIPIFICACAO_CARCACA",
          "DESCRICAO");
  b.legenda(pnlAtalhoF11, "F11", 610, 382, "Informar a Qualidade", 58).parent = "pnlTipificacaoQualidade";
  b.panel(pnlQualidade, "pnlQualidade", "pnlTipificacaoQualidade", {426, 610, 319, 58});
  b.titulo(lblTituloQualidade, "lblTituloQualidade", "pnlQualidade", {430, 611, 200, 16}, "Qualidade");
  b.lista(DBLkQualidade, "DBLkQualidade", "pnlQualidade", {430, 627, 311, 40}, "ID_QUALIDADE_CARCACA", "DESCRICAO");

  // The "Sequências Geradas" panel fills the rest of the window on the right.
  b.panel(pnlSequenciaGerada, "pnlSequenciaGerada", "", {753, 37, ClientWidth - 753, ClientHeight - 37});
  pnlSequenciaGerada.caption = "Sequências Geradas";
  // The grid is inset 4 pixels on each side: left 753 + 4 = 757, width ClientWidth - 753 - 8 =
  // ClientWidth - 761, top 37 + 4 = 41, height ClientHeight - 37 - 8 = ClientHeight - 45.
  b.add(grdSequenciaGerada, "grdSequenciaGerada", ControlKind::Grid, "pnlSequenciaGerada",
        {757, 41, ClientWidth - 761, ClientHeight - 45});
  grdSequenciaGerada.caption = "Sequências Geradas";
  // Each pair is a data column and its heading.
  grdSequenciaGerada.columns = {{"SEQUENCIA_ABATE", "Seq."}, {"NUMERO_LOTE", "Lote"},      {"NUMERO_BRINCO", "Brinco"},
                                {"SIGLA", "Habilitação"},    {"IDADE_DESCRICAO", "Idade"}, {"SEXO", "Sexo"}};
  grdSequenciaGerada.color = clWhite;

  // The idle look of fields: button face, blue text.
  for (Control* c : controls_)
    if (c->kind == ControlKind::Edit || c->kind == ControlKind::Lookup || c->kind == ControlKind::CheckList)
      c->fontColor = clBlue;
  // Keeps each control's designed rectangle by name, taken after every rectangle above is final. A
  // repeated name would overwrite the earlier entry.
  for (Control* c : controls_) desenho_[c->name] = c->rect;
}

// Returns a copy of the pointer list; the controls it points to are the window's own.
std::vector<Control*> TF_PontoControleRastreabilidade1::controls() { return controls_; }

// Linear search in creation order. The first control with the name wins, and an unknown name gives
// nullptr, which also ends the parent walks in podeFocar and habilitado.
Control* TF_PontoControleRastreabilidade1::control(const std::string& name) {
  for (Control* c : controls_)
    if (c->name == name) return c;
  return nullptr;
}

} // namespace pcr1::station
