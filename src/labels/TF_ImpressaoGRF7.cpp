/*
 * Loads the graphics packages and the staged layouts into the upload window, pre-ticks the
 * packages linked to those layouts, and on "&Arquivos" stages the ticked packages in list 1, loads
 * their files and hands them to the send window. The selection buttons and MarcaPacote all edit
 * the same SELECIONADO ticks in Q_Grf that btnConfirmarClick reads. FormShow must run first, and
 * the caller must have staged the layouts in list 99. List 1 is rebuilt on each confirm, and
 * "&Sair" clears list 99.
 */
#include "labels/TF_ImpressaoGRF7.h"

#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "labels/ArquivoPorta.h"
#include "labels/TF_ImpressaoGRF7_Enviar.h"
#include "labels/TF_PortaImpressao7.h"

namespace pcr1::labels {

using database::Query;

namespace {

// Every package starts unticked, and the list is ordered by id so that preSeleciona's walk lines
// up with kQ_ExpGRF.
const char* const kQ_Grf = "SELECT 0 SELECIONADO,\n"
                           "       P.*\n"
                           "FROM VORTA_PCP.PACOTE_GRF P\n"
                           "ORDER BY P.ID_PACOTE_GRF";

// Only the layouts whose ids are staged in CLAUSULA_IN under the bound key are read.
const char* const kQ_Layout = "SELECT L.ID_LAYOUT_EXP,\n"
                              "       L.DESCRICAO\n"
                              "FROM VORTA_VEN.LAYOUT_EXP L\n"
                              "WHERE L.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM CLAUSULA_IN C WHERE C.CHAVE = :CHAVE)\n"
                              "ORDER BY L.ID_LAYOUT_EXP";

// The ids come in package order, the same order as kQ_Grf, and a package linked to two staged
// layouts appears twice.
const char* const kQ_ExpGRF = "SELECT E.ID_PACOTE_GRF\n"
                              "FROM VORTA_VEN.LAYOUT_EXP_GRF E\n"
                              "WHERE E.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM CLAUSULA_IN C WHERE C.CHAVE = :CHAVE)\n"
                              "ORDER BY E.ID_PACOTE_GRF";

// Within a package the files keep the order they were stored in.
const char* const kQ_GrfItem = "SELECT 1 SELECIONADO,\n"
                               "       G.ID_ARQUIVOS_GRF,\n"
                               "       G.NOME_ARQUIVO,\n"
                               "       RPAD(' ', 254) STATUS,\n"
                               "       P.DESCRICAO DESCRICAO_PACOTE\n"
                               "FROM VORTA_PCP.ARQUIVOS_GRF G\n"
                               "JOIN VORTA_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF\n"
                               "WHERE G.ID_PACOTE_GRF IN (SELECT C.NUMERO FROM CLAUSULA_IN C WHERE C.CHAVE = :CHAVE)\n"
                               "ORDER BY P.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF";

} // namespace

void TF_ImpressaoGRF7::abrePacotes() {
  // The list is cleared so that reopening replaces the rows instead of appending to them.
  Q_Grf.clear();
  Query q(connection_, kQ_Grf);
  for (q.open(); !q.eof(); q.next())
    Q_Grf.push_back(
        {static_cast<int>(q.field("SELECIONADO").asInteger()), q.field("ID_PACOTE_GRF"), q.field("DESCRICAO")});
  linhaPacote = 0;
}

void TF_ImpressaoGRF7::abreLayouts() {
  Q_Layout.clear();
  Query q(connection_, kQ_Layout);
  q.bindInteger("CHAVE", kListaLayoutsGrf);
  for (q.open(); !q.eof(); q.next()) Q_Layout.push_back({q.field("ID_LAYOUT_EXP"), q.field("DESCRICAO")});
}

// Both lists are ordered by package number: a package row is ticked when it matches the
// current linked package, and only a match moves on to the next linked one. A package linked
// twice therefore holds the walk, and the packages after it are not reached.
void TF_ImpressaoGRF7::preSeleciona() {
  std::vector<std::string> vinculados;
  Query q(connection_, kQ_ExpGRF);
  q.bindInteger("CHAVE", kListaLayoutsGrf);
  // The ids are kept as text because they are compared with Q_Grf ids through asText.
  for (q.open(); !q.eof(); q.next()) vinculados.push_back(q.field(0).asText());
  std::size_t atual = 0;
  for (auto& pacote : Q_Grf) {
    // With Q_Grf ids 3, 5, 8 and linked ids 5, 8: row 3 does not match and atual stays 0, row 5
    // matches and atual becomes 1, row 8 matches and atual becomes 2, so 5 and 8 are ticked.
    if (atual < vinculados.size() && pacote.ID_PACOTE_GRF.asText() == vinculados[atual]) {
      pacote.SELECIONADO = 1;
      ++atual;
    }
  }
  linhaPacote = 0;
}

void TF_ImpressaoGRF7::organizaToolBar() {
  // Visible buttons are packed from the left with no gaps. With btnPorta hidden, btnConfirmar sits
  // at 0 and B_Sair at kLarguraBotaoGrf.
  int x = 0;
  for (BotaoGrf* b : {&btnConfirmar, &btnPorta, &B_Sair}) {
    if (!b->visible) continue;
    b->left = x;
    x += kLarguraBotaoGrf;
  }
}

void TF_ImpressaoGRF7::FormShow() {
  abrePacotes();
  abreLayouts();
  organizaToolBar();
  // With no packages, "&Arquivos" is disabled and the pre-selection walk is skipped.
  btnConfirmar.enabled = !Q_Grf.empty();
  if (!Q_Grf.empty()) preSeleciona();
  abaAtiva = 0;
}

void TF_ImpressaoGRF7::b_SelecionarTodosClick() {
  for (auto& p : Q_Grf) p.SELECIONADO = 1;
}

void TF_ImpressaoGRF7::b_DesmarcarTodosClick() {
  for (auto& p : Q_Grf) p.SELECIONADO = 0;
}

void TF_ImpressaoGRF7::b_InverterSelecaoClick() {
  // Any nonzero tick counts as ticked and becomes 0.
  for (auto& p : Q_Grf) p.SELECIONADO = p.SELECIONADO == 0 ? 1 : 0;
}

void TF_ImpressaoGRF7::MarcaPacote(std::size_t linha, bool marcado) {
  // A row outside the list is ignored, and linhaPacote keeps its old value.
  if (linha >= Q_Grf.size()) return;
  Q_Grf[linha].SELECIONADO = marcado ? 1 : 0;
  linhaPacote = static_cast<int>(linha);
}

void TF_ImpressaoGRF7::btnPortaClick() {
  TF_PortaImpressao7 dialogo(dialogs_);
  // The dialog's text is filled from the saved port before it is shown, and saving happens only in
  // its B_OKClick.
  dialogo.FormShow();
  dialogs_.PortaImpressao(dialogo);
}

void TF_ImpressaoGRF7::abreArquivos() {
  Q_GrfItem.clear();
  Query q(connection_, kQ_GrfItem);
  q.bindInteger("CHAVE", kListaPacotesGrf);
  for (q.open(); !q.eof(); q.next())
    Q_GrfItem.push_back({static_cast<int>(q.field("SELECIONADO").asInteger()), q.field("ID_ARQUIVOS_GRF"),
                         q.field("NOME_ARQUIVO").asText(), q.field("STATUS").asText(),
                         q.field("DESCRICAO_PACOTE").asText()});
}

void TF_ImpressaoGRF7::btnConfirmarClick() {
  // The list is emptied first so it holds only this confirm's packages. It is emptied even when
  // the port check below stops the confirm.
  database::LimpaClausulaIn(connection_, kListaPacotesGrf);
  if (!ExisteArquivoPorta()) {
    dialogs_.Mensagem("A porta de impressão não foi selecionada!", GrfDialogs::Tipo::Erro);
    return;
  }
  const std::string porta = LeArquivoPorta();
  // Only a tick of exactly 1 is staged.
  for (const auto& p : Q_Grf)
    if (p.SELECIONADO == 1) database::InsereClausulaIn(connection_, kListaPacotesGrf, p.ID_PACOTE_GRF);
  abreArquivos();
  // The list is empty both when no package is ticked and when the ticked packages have no files.
  if (Q_GrfItem.empty()) {
    dialogs_.Mensagem("É Necessário selecionar ao menos um pacote com arquivo!", GrfDialogs::Tipo::Aviso);
    return;
  }
  // Q_GrfItem is passed by reference, so the send window's ticks and statuses stay in this
  // window's list.
  TF_ImpressaoGRF7_Enviar janela(connection_, dialogs_, Q_GrfItem);
  janela.sPorta = porta;
  dialogs_.Enviar(janela);
}

void TF_ImpressaoGRF7::B_SairClick() {
  Fechada = true;
  // Only list 99 is cleared here, and list 1 keeps the last confirm's packages.
  database::LimpaClausulaIn(connection_, kListaLayoutsGrf);
}

} // namespace pcr1::labels
