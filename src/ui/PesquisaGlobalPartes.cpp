/*
 * Builds the widgets shared by the global search dialogs on a TCF_Global_Form7, and closes such a
 * dialog according to its logic's decision. MontaPartesPesquisa creates the three toolbar buttons
 * at positions 0 to 2, the search panel just below the toolbar and the grid. It then wires OK,
 * Cancela and the panel's text signal; the grid's geometry is left to the caller.
 */
#include "ui/PesquisaGlobalPartes.h"

#include "ui/PainelPesquisaView.h"
#include "ui/TCF_Global_Form7.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace pcr1::ui {

namespace {

QPushButton* botaoDaBarra(TCF_Global_Form7& form, const QString& nome, const QString& texto, int posicao) {
  auto* b = new QPushButton(texto, &form);
  b->setObjectName(nome);
  form.addToolBarWidget(b, posicao);
  return b;
}

} // namespace

PesquisaGlobalPartes MontaPartesPesquisa(TCF_Global_Form7& form, database::search::PainelPesquisa& painel,
                                         int larguraPainel, const std::function<void()>& ok,
                                         const std::function<void()>& cancela) {
  PesquisaGlobalPartes p;
  p.B_Ok = botaoDaBarra(form, QStringLiteral("B_Ok"), QStringLiteral("&OK"), 0);
  p.B_Cancela = botaoDaBarra(form, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), 1);
  p.B_Localizar = botaoDaBarra(form, QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"), 2);

  p.pnlPesquisa = new PainelPesquisaView(painel, larguraPainel, &form);
  p.pnlPesquisa->move(0, TCF_Global_Form7::ToolBarHeight);

  p.grdPesquisa = new QTableWidget(&form);
  p.grdPesquisa->setObjectName(QStringLiteral("grdPesquisa"));
  p.grdPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
  p.grdPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
  p.grdPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
  p.grdPesquisa->verticalHeader()->hide();

  QObject::connect(p.B_Ok, &QPushButton::clicked, &form, ok);
  QObject::connect(p.B_Cancela, &QPushButton::clicked, &form, cancela);
  QPushButton* localizar = p.B_Localizar;
  // The button pointer is copied because p is returned by value, and painel is captured by
  // reference, so it must outlive the form. Localizar's enabled state changes only when the panel
  // reports a text change.
  QObject::connect(p.pnlPesquisa, &PainelPesquisaView::textoAlterado, &form,
                   [localizar, &painel] { localizar->setEnabled(painel.localizarHabilitado()); });
  return p;
}

void EncerraSeDecidido(QDialog& dialog, database::search::Decisao decisao) {
  using database::search::Decisao;
  if (decisao == Decisao::Ok)
    dialog.accept();
  else if (decisao == Decisao::Cancela)
    dialog.reject();
}

bool TeclaEnter(const QKeyEvent* event) {
  // Shift is allowed, and keypad Enter counts the same as Return.
  return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace pcr1::ui
