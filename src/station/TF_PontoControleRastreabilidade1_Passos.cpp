// The step controller, the code dispatcher and the window's own keys.

#include "station/TF_PontoControleRastreabilidade1.h"

#include "database/SharedHelpers.h"
#include "station/Texto.h"

#include <algorithm>
#include <cctype>

namespace pcr1::station {

namespace {

// Codes come from readers that end a packet with Tab, CR or LF as well as from the keyboard:
// control characters are blanks like the space.
std::string trim(const std::string& s) { return semBrancos(s); }

// Each char goes through unsigned char, because passing a negative char to std::toupper is
// undefined behaviour.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// A number as the module reads one: decimal comma, nothing else around it but blanks.
bool leNumero(const std::string& texto, double& numero) {
  // Examples: "12,5" gives 12.5, " 3 " gives 3, and "12.5" is rejected, because only the decimal
  // comma is accepted.
  std::string s = trim(texto);
  if (s.find('.') != std::string::npos) return false;
  std::replace(s.begin(), s.end(), ',', '.');
  return database::parseNumber(s, numero);
}

const char* const kLerBrincoAntes = "É necessário LER O BRINCO antes !";

} // namespace

// Walks from the control up its parent chain; any hidden ancestor makes the control count as
// hidden. The walk also ends when control() returns no control for a name.
bool TF_PontoControleRastreabilidade1::visivel(const std::string& name) {
  for (Control* c = control(name); c != nullptr; c = c->parent.empty() ? nullptr : control(c->parent))
    if (!c->visible) return false;
  return true;
}

// Does nothing at all while the previous animal's acronym is kept (anteriorTinhaSigla), so the
// last animal's data stays on screen.
void TF_PontoControleRastreabilidade1::LimpaAnimalNaTela() {
  if (anteriorTinhaSigla()) return;
  SetText(edtCracha, "?");
  SetText(edtIdentificadorRFID, "?");
  SetText(edtSexo, "");
  SetText(edtIdade, "");
  for (LookupList* l : {&dblkRaca, &DBLkTipificacao, &DBLkQualidade}) l->selectedKey = Nullable();
  DesmarcaMotivos();
}

void TF_PontoControleRastreabilidade1::MostraRotulosLote() {
  const TRegistroAbate& r = RegistroAbate;
  lblDescricaoLote.caption = r.sequenciaLote.asText();
  lblDescricaoQtd.caption = r.quantidadeCbAbatidaLote.asText() + " - " + r.quantidadeCbLote.asText();
  lblDescricaoDestino.caption = r.destino.siglaDestinoAbate.asText();
}

// Returns true, after showing the message and steering the next step to F2, when no ear tag has
// been read yet. Callers then break out of their step.
bool TF_PontoControleRastreabilidade1::naoLido() {
  if (operacaoTela.leuBrinco) return false;
  Mensagem(kLerBrincoAntes, clWhite);
  operacaoTela.atalhoAcionado = VK_F2;
  return true;
}

void TF_PontoControleRastreabilidade1::habilita(Control& painel, Control& campo) {
  painel.enabled = true;
  campo.enabled = true;
}

// Runs the step named by atalhoAcionado. Most steps leave in it the next step they expect, and
// ProcessaCodigoLido uses that to decide what a bare code means. Every step that does not return
// early then refreshes the anomaly colours and the confirm state. The confirmation itself runs
// when the step leaves F12.
void TF_PontoControleRastreabilidade1::ExecutaPasso() {
  FechaListas();
  PreparaTela();
  TOperacao& o = operacaoTela;
  TRegistroAbate& r = RegistroAbate;
  switch (o.atalhoAcionado) {
  // Clears the animal and the lot, then waits for a lot selection (F3). While anteriorTinhaSigla
  // holds, the ear tag field and the animal fields are kept.
  case kPassoInicio:
    o.leuCracha = false;
    LimpaAnimal();
    LimpaIdentificadorRFID();
    o.atalhoAcionado = VK_F3;
    o.selecionouLoteAbate = false;
    lblDescricaoLote.caption = lblDescricaoQtd.caption = lblDescricaoDestino.caption = "?";
    if (!anteriorTinhaSigla()) {
      SetText(edtBrinco, "?");
      LimpaAnimalNaTela();
      lblDescricaoIdadeMeses.caption.clear();
    }
    break;

  // With manual lots, the current lot is reread; with automatic lots, the lot is picked again from
  // the schedule. The sequence is then computed again. The lot counts as closed once its
  // slaughtered count reaches its head count. Either way, the next code is read as an ear tag.
  case kPassoProximoAnimal:
    o.leuCracha = false;
    LimpaMensagens();
    LimpaAnimal();
    SetText(edtBrinco, "?");
    pnlAguardandoBrinco.visible = true;
    if (!anteriorTinhaSigla()) {
      LimpaAnimalNaTela();
      lblDescricaoIdadeMeses.caption.clear();
    }
    if (!igual(Parametros.utilizaSeqLoteAutomatica, 1))
      RecarregaLote();
    else
      SelecionaLoteEscala();
    MostraRotulosLote();
    CalculaSequenciaAbate();
    if (r.quantidadeCbAbatidaLote >= r.quantidadeCbLote)
      Mensagem("LOTE ENCERRADO!", clRed);
    else if (o.selecionouLoteAbate)
      Mensagem("Aguardando Leitura do BRINCO!", clWhite);
    o.leuCracha = false;
    o.atalhoAcionado = VK_F2;
    break;

  case VK_F1:
  case VK_F11: {
    // Returning here skips the refresh of colours and confirm state that every other step gets. F9
    // and F10 return the same way.
    if (!visivel(pnlTipificacaoQualidade.name)) return;
    if (naoLido()) break;
    const bool tipificacao = o.atalhoAcionado == VK_F1;
    if (tipificacao)
      AbreListaTipificacoes();
    else
      AbreListaQualidades();
    MensagemTecnica("");
    Control& painel = tipificacao ? pnlTipificacao : pnlQualidade;
    LookupList& lista = tipificacao ? DBLkTipificacao : DBLkQualidade;
    habilita(painel, lista);
    SetFocus(lista.name);
    if (tipificacao)
      ConfirmaTipificacao();
    else
      ConfirmaQualidade();
    break;
  }

  // Without a lot, the ear tag field is not opened and the next step becomes the lot selection.
  case VK_F2:
    if (o.selecionouLoteAbate) {
      pnlAguardandoBrinco.visible = false;
      habilita(pnlBrinco, edtBrinco);
      SetFocus(edtBrinco.name);
      edtBrinco.selectAll();
    } else {
      o.atalhoAcionado = VK_F3;
      Mensagem("Selecione o Lote para informar o Brinco!", clWhite);
    }
    break;

  case VK_F3:
    LimpaMensagens();
    if (!igual(Parametros.utilizaSeqLoteAutomatica, 1)) {
      SelecionaLoteManual();
    } else {
      SelecionaLoteEscala();
      Mensagem("Está parametrizado para seguir a sequência da ESCALA DE ABATE.", clWhite);
    }
    // Reader type "L" has already run F2 from SelecionaLoteManual, so only the other types set up
    // the ear tag wait here.
    if (o.selecionouLoteAbate && !igual(Parametros.tipo_leitor, "L")) {
      o.atalhoAcionado = VK_F2;
      pnlAguardandoBrinco.visible = true;
      CalculaSequenciaAbate();
      SetText(edtBrinco, "?");
      LimpaAnimalNaTela();
    }
    MostraRotulosLote();
    if (!r.idLoteAbate.isNull()) CarregaCarimbos(r.idLoteAbate);
    r.id_recebimento_gado = Nullable();
    break;

  // When pontoLeituraCracha is not 1, the badge is read at the second point: method "C" moves on
  // to sex (F5), or to the ear tag when it has not been read yet. When it is 1, method "C" opens
  // the badge field once the ear tag has been read.
  case VK_F4:
    if (!igual(Parametros.pontoLeituraCracha, 1)) {
      if (!igual(Parametros.metodoIdentificaAnimalAbate, "C")) {
        Mensagem("A Etiqueta será impressa no 2º PONTO!", clWhite);
      } else {
        dialogs_.MostraAviso("O Crachá será lido no 2º Ponto de Controle!", 15);
        if (o.leuBrinco) {
          o.atalhoAcionado = VK_F5;
        } else {
          Mensagem("É necessário LER O BRINCO antes!", clWhite);
          o.atalhoAcionado = VK_F2;
        }
      }
    } else if (!igual(Parametros.metodoIdentificaAnimalAbate, "C")) {
      if (igual(Parametros.metodoIdentificaAnimalAbate, "E"))
        Mensagem("A Etiqueta será impressa ao CONFIRMAR com F12!", clWhite);
    } else if (o.leuBrinco) {
      habilita(pnlCracha, edtCracha);
      SetFocus(edtCracha.name);
      edtCracha.selectAll();
    } else {
      Mensagem("É necessário LER O BRINCO antes!", clWhite);
      o.atalhoAcionado = VK_F2;
    }
    break;

  // Each F5 flips the sex: "F" becomes "M" and any other value, null included, becomes "F". A
  // second F5 for the same key flips it back.
  case VK_F5:
    if (!o.leuBrinco) {
      Mensagem(kLerBrincoAntes, clWhite);
      break;
    }
    habilita(pnlSexo, edtSexo);
    SetFocus(edtSexo.name);
    r.sexo.value = igual(r.sexo.value, "F") ? Nullable("M") : Nullable("F");
    SetText(edtSexo, r.sexo.value.asText());
    AvaliaSexo();
    break;

  case VK_F6:
    if (naoLido()) break;
    habilita(pnlIdade, edtIdade);
    SetFocus(edtIdade.name);
    edtIdade.selectAll();
    AvaliaIdade();
    break;

  case VK_F7:
    if (naoLido()) break;
    habilita(pnlRaca, dblkRaca);
    SetFocus(dblkRaca.name);
    AvaliaRaca();
    break;

  // The reasons list is rebuilt with nothing checked, and each F8 toggles the drop-down open or
  // shut.
  case VK_F8:
    if (naoLido()) break;
    r.anomalias.desclassificadoCanaleta = false;
    dblkDesclassificacao.items.clear();
    for (const auto& [sigla, descricao] : listaMotivos) dblkDesclassificacao.items.push_back({sigla, false});
    habilita(pnlDesclassificacao, dblkDesclassificacao);
    SetFocus(dblkDesclassificacao.name);
    dblkDesclassificacao.droppedDown = !dblkDesclassificacao.droppedDown;
    DesmarcaMotivos();
    MarcaDesclassificacaoManual();
    break;

  // The gender needs an age that exists as an age code. Otherwise the next step goes back to the
  // age (F6).
  case VK_F9:
    if (!visivel(pnlGeneroContainer.name)) return;
    if (trim(edtIdade.text).empty()) {
      o.atalhoAcionado = VK_F6;
      lblMensagemTecnica.fontColor = clWhite;
      MensagemTecnica("É necessário informar a Idade antes !", 15);
    } else if (!ExisteCodigoIdade(trim(edtIdade.text))) {
      o.atalhoAcionado = VK_F6;
      lblMensagemTecnica.fontColor = clWhite;
      MensagemTecnica("IDADE informada não cadastrada!!", 15);
    } else if (!naoLido()) {
      AtualizaListaGeneros();
      MensagemTecnica("");
      habilita(pnlGenero, DBLkGenero);
      SetFocus(DBLkGenero.name);
      ConfirmaGenero();
    }
    break;

  case VK_F10:
    if (!visivel(pnlCarimboContainer.name)) return;
    if (naoLido()) break;
    habilita(pnlCarimbo, dblkCarimbo);
    // A single stamp row is selected automatically.
    if (dblkCarimbo.rows.size() == 1) dblkCarimbo.selectedKey = dblkCarimbo.value(0, dblkCarimbo.keyField);
    SetFocus(dblkCarimbo.name);
    ConfirmaCarimbo();
    break;

  default: // 123 and -1: the prologue and epilogue only
    break;
  }
  AtualizaCoresAnomalias();
  AtualizaConfirma();
  if (o.atalhoAcionado == VK_F12) btnConfirmaClick();
  ProcessMessages();
}

// Sets the step and runs it. Code handlers call this before filling the field the step opened.
void TF_PontoControleRastreabilidade1::executa(int passo) {
  operacaoTela.atalhoAcionado = passo;
  ExecutaPasso();
}

// Only acts when the ear tag was read and the badge is read at this point. The next step is sex
// (F5) when the method is not "C" or the badge is already read; otherwise it is the badge (F4).
void TF_PontoControleRastreabilidade1::proximoPassoAposBrinco() {
  if (operacaoTela.leuBrinco && igual(Parametros.pontoLeituraCracha, 1))
    operacaoTela.atalhoAcionado =
        (!igual(Parametros.metodoIdentificaAnimalAbate, "C") || operacaoTela.leuCracha) ? VK_F5 : VK_F4;
}

// Codes that exactly match a command run that step; "900000" leads to the confirmation. Otherwise
// the first characters choose the field. The rest is read as a number and, for lists, matched
// against a column. A code with no known prefix is an ear tag under F2, a badge under F4, and
// ignored under any other step.
void TF_PontoControleRastreabilidade1::ProcessaCodigoLido(const std::string& lido) {
  LimpaMensagens();
  const std::string codigo = trim(lido);
  static const std::pair<const char*, int> comandos[] = {
      {"900000", VK_F12}, {"F11", VK_F11}, {"F1", VK_F1}, {"F2", VK_F2}, {"F3", VK_F3}, {"F4", VK_F4},
      {"F5", VK_F5},      {"F6", VK_F6},   {"F7", VK_F7}, {"F8", VK_F8}, {"F9", VK_F9}};
  for (const auto& [texto, passo] : comandos) {
    if (codigo == texto) {
      executa(passo);
      finalizaCodigo();
      return;
    }
  }
  const auto resto = [&](std::size_t desde) {
    return codigo.size() > desde ? trim(codigo.substr(desde)) : std::string();
  };
  double numero = 0;
  // Selects the first row whose column equals the number after the one-letter prefix. When the
  // rest is not a number, or no row matches, the selection stays as it was.
  const auto selecionaPorCampo = [&](LookupList& lista, const std::string& campo) {
    if (!leNumero(resto(1), numero)) return;
    for (std::size_t i = 0; i < lista.rows.size(); ++i) {
      const Nullable& v = lista.value(i, campo);
      if (!v.isNull() && v == Nullable(numero)) {
        lista.selectedKey = lista.value(i, lista.keyField);
        return;
      }
    }
  };
  const char c0 = codigo.empty() ? '\0' : codigo[0];
  const char c1 = codigo.size() > 1 ? codigo[1] : '\0';
  // "S1" sets "M" and "S2" sets "F"; any other number leaves the field as F5 flipped it. A code
  // starting "SB" falls through to the ear tag branch.
  if (c0 == 'S' && c1 != 'B') {
    executa(VK_F5);
    if (leNumero(resto(1), numero)) {
      if (numero == 1)
        SetText(edtSexo, "M");
      else if (numero == 2)
        SetText(edtSexo, "F");
    }
    AvaliaSexo();
  } else if (c0 == 'I') {
    executa(VK_F6);
    if (leNumero(resto(1), numero)) SetText(edtIdade, database::formatNumber(numero));
    AvaliaIdade();
  } else if (c0 == 'R') {
    executa(VK_F7);
    selecionaPorCampo(dblkRaca, "CODIGO_RACA");
    AvaliaRaca();
  } else if (c0 == 'T') {
    executa(VK_F1);
    selecionaPorCampo(DBLkTipificacao, DBLkTipificacao.keyField);
    ConfirmaTipificacao();
  } else if (c0 == 'Q') {
    executa(VK_F11);
    selecionaPorCampo(DBLkQualidade, DBLkQualidade.keyField);
    ConfirmaQualidade();
  } else if (c0 == 'G') {
    AtualizaListaGeneros();
    executa(VK_F9);
    selecionaPorCampo(DBLkGenero, DBLkGenero.keyField);
    ConfirmaGenero();
  } else if (c0 == 'D' && c1 == 'M') {
    executa(VK_F8);
    const std::string sigla = resto(2);
    // The field is hidden while its items are replaced, and shown again whatever happens.
    dblkDesclassificacao.visible = false;
    dblkDesclassificacao.items.clear();
    const bool existe =
        std::any_of(listaMotivos.begin(), listaMotivos.end(), [&](const auto& m) { return m.first == sigla; });
    if (existe) dblkDesclassificacao.items.push_back({sigla, true});
    dblkDesclassificacao.visible = true;
    MarcaDesclassificacaoManual();
  } else if (c0 == 'B' && c1 == 'C') {
    executa(VK_F2);
    const std::string brinco = codigo.substr(2);
    SetText(edtBrinco, brinco);
    ProcessaBrinco(brinco);
    proximoPassoAposBrinco();
  } else {
    const std::string t = NormalizaBrinco(codigo);
    if (!trim(t).empty()) {
      if (operacaoTela.atalhoAcionado == VK_F2) {
        SetText(edtBrinco, t);
        ProcessaBrinco(t);
        proximoPassoAposBrinco();
      } else if (operacaoTela.atalhoAcionado == VK_F4) {
        SetText(edtCracha, t);
        ProcessaCracha(t);
        if (operacaoTela.leuCracha) operacaoTela.atalhoAcionado = VK_F5;
      }
    }
  }
  finalizaCodigo();
}

void TF_PontoControleRastreabilidade1::finalizaCodigo() {
  // The screen is prepared again, which leaves the message line white whatever the code said.
  PreparaTela();
  AtualizaCoresAnomalias();
  AtualizaConfirma();
}

// While an ear tag is awaited, the key preview is turned on and the F2 step runs again before the
// tag is shown and checked.
void TF_PontoControleRastreabilidade1::ProcessaLeituraRFID(const std::string& leitura) {
  if (operacaoTela.atalhoAcionado == VK_F2) {
    KeyPreview = true;
    executa(VK_F2);
  }
  SetText(edtIdentificadorRFID, NormalizaIdentificadorRFID(leitura));
  RegistroAbate.tagRFID = Nullable(edtIdentificadorRFID.text);
  VerificaIdentificadorRFID();
}

void TF_PontoControleRastreabilidade1::ComDataPacketPacket(const std::string& pacote) {
  // When adia returns true, the handler stops here. The lambda holds its own copy of the packet
  // and calls this handler again with it.
  if (adia([this, pacote] { ComDataPacketPacket(pacote); })) return;
  // A code from a reader (or typed into the manual barcode box) was not typed in the field.
  if (operacaoTela.atalhoAcionado == VK_F2) operacaoTela.brincoManual = 0;
  ProcessaCodigoLido(pacote);
}

void TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket(const std::string& pacote) {
  if (adia([this, pacote] { ComDataPacketRFIDPacket(pacote); })) return;
  ProcessaLeituraRFID(pacote);
}

// For function keys, the step runs once and key becomes 0. Ctrl+Shift+B sends a typed code through
// the reader path in upper case. Ctrl+Shift+D sets the date, using the server's date when the
// input does not parse. Enter reprints the labels that are switched on for a positive sequence;
// otherwise it hides the sequence panel and empties it.
void TF_PontoControleRastreabilidade1::FormKeyDown(int& key, ShiftState shift) {
  if (isFunctionKey(key)) {
    // One handler acts on a key: a field that kept the focus with preview on must not run the
    // same step again (a second F5 flip, a second confirmation).
    executa(key);
    key = 0;
  } else if (shift.shift && shift.ctrl && key == 'B') {
    const auto codigo = dialogs_.InputBox("Código de Barras - MANUAL", "Código de Barras:", "");
    if (codigo && !trim(*codigo).empty()) ComDataPacketPacket(upper(*codigo));
  } else if (shift.shift && shift.ctrl && key == 'D') {
    const auto data = dialogs_.InputBox("Alteração Data Abate", "Data Abate:", edtDataAbate.text);
    if (data && !trim(*data).empty()) {
      const auto lida = database::DateTime::parseBr(trim(*data));
      SetText(edtDataAbate, lida ? lida->toBr() : database::DataHoraServidor(connection_).toBr());
    }
  } else if (key == VK_RETURN) {
    double sequencia = 0;
    if (leNumero(edtSequenciaAbate.text, sequencia) && sequencia > 0) {
      if (vReimprimirEtiquetaIdentificacao) {
        segundaVia = true;
        EmitirEtiquetaIdentificacao();
      }
      if (vReimprimirEtiquetaCouro) {
        segundaVia = true;
        EmitirEtiquetaCouro();
      }
    } else {
      PanelSequenciaAbate.visible = false;
      SetText(edtSequenciaAbate, "");
    }
  }
}

// Trace: the keys "x", "1", "2" and Enter build "x", "x1" and "x12", and none of them reaches a
// field. The Enter then sends "12" to ProcessaCodigoLido.
void TF_PontoControleRastreabilidade1::FormKeyPress(std::string& key) {
  // Enter moves to the next field, as Tab would, and never reaches the field. The Enter that
  // ends a wedge scan is the scan's own: moving on first would land in whatever field comes
  // next (the badge field takes its step with it) and the code would be read there.
  if (key == "\r" && vCodigoBarraUSB.empty()) {
    FocaProximo();
    key.clear();
  }
  // A keyboard-wedge reader types "X", the code and Enter; while capturing, nothing reaches a field.
  if ((key == "x" || key == "X") && upper(vCodigoBarraUSB).rfind('X', 0) != 0) {
    vCodigoBarraUSB = key;
    key.clear();
    return;
  }
  if (vCodigoBarraUSB.empty()) return;
  if (!key.empty() && key != "\r") {
    vCodigoBarraUSB += key;
    key.clear();
    return;
  }
  key.clear();
  const std::string codigo = upper(vCodigoBarraUSB.substr(1));
  vCodigoBarraUSB.clear();
  ProcessaCodigoLido(codigo);
}

} // namespace pcr1::station
