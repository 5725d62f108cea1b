/*
 * Shows the GRF upload window for its logic: confirm, port and exit buttons on the toolbar, and
 * two tabs holding the package grid with its three selection buttons and the layout grid. Clicks,
 * ticks and Esc go through evento, which runs the logic's handler inside dialogs().Executa and
 * then either accepts the dialog once the logic set Fechada or redraws everything. Current-row
 * moves are written into the logic directly. desenhando_ keeps refresh's own grid signals from
 * reaching the logic.
 */
#include "ui/ImpressaoGrfView.h"

#include "labels/TF_ImpressaoGRF7.h"
#include "ui/GrfViewSupport.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <tuple>

namespace pcr1::ui {

namespace {

constexpr int kMargem = 4;
constexpr int kAlturaBotao = 26;
constexpr int kLarguraSelecao = 120;

} // namespace

ImpressaoGrfView::ImpressaoGrfView(labels::TF_ImpressaoGRF7& logica, QWidget* parent)
    : TCF_Single_Form7(parent), logica_(logica) {
  setObjectName(QStringLiteral("F_ImpressaoGRF7"));
  setWindowTitle(grf::texto(logica_.Caption));
  setClientSize(logica_.ClientWidth, logica_.ClientHeight);

  btnConfirmar = grf::botao(logica_.btnConfirmar, this);
  addToolBarWidget(btnConfirmar, logica_.btnConfirmar.tag);
  btnPorta = grf::botao(logica_.btnPorta, this);
  addToolBarWidget(btnPorta, logica_.btnPorta.tag);
  // The base window's handler for B_Sair is dropped, so exit goes only through the logic's
  // B_SairClick and evento.
  disconnect(B_Sair, nullptr, this, nullptr);
  connect(B_Sair, &QToolButton::clicked, this, [this] { evento([this] { logica_.B_SairClick(); }); });
  connect(btnConfirmar, &QPushButton::clicked, this, [this] { evento([this] { logica_.btnConfirmarClick(); }); });
  connect(btnPorta, &QPushButton::clicked, this, [this] { evento([this] { logica_.btnPortaClick(); }); });

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setGeometry(kMargem, ToolBarHeight + kMargem, logica_.ClientWidth - 2 * kMargem,
                            logica_.ClientHeight - ToolBarHeight - 2 * kMargem);
  auto* tsPacotes = new QWidget;
  // abas must hold at least two entries: the first names and titles the package tab, the second
  // the layout tab.
  tsPacotes->setObjectName(grf::texto(logica_.abas[0].name));
  auto* tsLayouts = new QWidget;
  tsLayouts->setObjectName(grf::texto(logica_.abas[1].name));
  PageControl1->addTab(tsPacotes, grf::texto(logica_.abas[0].caption));
  PageControl1->addTab(tsLayouts, grf::texto(logica_.abas[1].caption));
  // The space left on a page is the tab widget's contents less a margin on each side and 30 pixels
  // in height; the package grid then leaves room below it for one row of buttons.
  const QSize pagina = PageControl1->contentsRect().size() - QSize(2 * kMargem, 30);

  grdPacotes = grf::grade(logica_.colunasPacotes, "grdPacotes", tsPacotes);
  grdPacotes->setGeometry(kMargem, kMargem, pagina.width(), pagina.height() - kAlturaBotao - 2 * kMargem);
  int x = kMargem;
  const auto selecao = [&](QPushButton*& botao, const auto& estado) {
    botao = grf::botao(estado, tsPacotes);
    // Each button sits one margin below the grid, and x advances by its width plus a margin, so
    // the three buttons start at x = 4, 128 and 252.
    botao->setGeometry(x, grdPacotes->geometry().bottom() + kMargem, kLarguraSelecao, kAlturaBotao);
    x += kLarguraSelecao + kMargem;
  };
  selecao(b_InverterSelecao, logica_.b_InverterSelecao);
  selecao(b_DesmarcarTodos, logica_.b_DesmarcarTodos);
  selecao(b_SelecionarTodos, logica_.b_SelecionarTodos);
  connect(b_InverterSelecao, &QPushButton::clicked, this,
          [this] { evento([this] { logica_.b_InverterSelecaoClick(); }); });
  connect(b_DesmarcarTodos, &QPushButton::clicked, this,
          [this] { evento([this] { logica_.b_DesmarcarTodosClick(); }); });
  connect(b_SelecionarTodos, &QPushButton::clicked, this,
          [this] { evento([this] { logica_.b_SelecionarTodosClick(); }); });
  connect(grdPacotes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (desenhando_ || !logica_.colunasPacotes[static_cast<std::size_t>(item->column())].caixaMarcacao) return;
    const bool marcado = item->checkState() == Qt::Checked;
    // The row and tick are copied in when the event is made; refresh replaces every item of the
    // grid afterwards.
    evento([this, linha = static_cast<std::size_t>(item->row()), marcado] { logica_.MarcaPacote(linha, marcado); });
  });
  connect(grdPacotes, &QTableWidget::currentCellChanged, this, [this](int linha) {
    if (!desenhando_ && linha >= 0) logica_.linhaPacote = linha;
  });

  grdLayouts = grf::grade(logica_.colunasLayouts, "grdLayouts", tsLayouts);
  grdLayouts->setGeometry(kMargem, kMargem, pagina.width(), pagina.height());

  refresh();
}

void ImpressaoGrfView::refresh() {
  desenhando_ = true;
  // The order the logic laid the toolbar out in; the separators go after the buttons.
  int fim = 0;
  // Buttons take their x from the logic's left values, and fim ends as the rightmost right edge.
  // For example, lefts of 0, 75 and 150 with widths of 75 give fim = 225, where the first
  // separator goes; the second separator follows at 225 plus the first one's width.
  for (auto [botao, estado] : {std::pair<QWidget*, const labels::BotaoGrf*>{btnConfirmar, &logica_.btnConfirmar},
                               {btnPorta, &logica_.btnPorta},
                               {B_Sair, &logica_.B_Sair}}) {
    botao->move(estado->left, botao->y());
    fim = std::max(fim, estado->left + botao->width());
  }
  Template_Separator1->move(fim, Template_Separator1->y());
  Panel_Separator_1->move(fim + Template_Separator1->width(), Panel_Separator_1->y());
  // B_Sair is moved above, but its caption and state are not drawn from logica_.B_Sair here.
  grf::aplica(btnConfirmar, logica_.btnConfirmar);
  grf::aplica(btnPorta, logica_.btnPorta);
  for (auto [botao, estado] : {std::pair{b_InverterSelecao, &logica_.b_InverterSelecao},
                               std::pair{b_DesmarcarTodos, &logica_.b_DesmarcarTodos},
                               std::pair{b_SelecionarTodos, &logica_.b_SelecionarTodos}})
    grf::aplica(botao, *estado);

  grdPacotes->setRowCount(static_cast<int>(logica_.Q_Grf.size()));
  for (std::size_t r = 0; r < logica_.Q_Grf.size(); ++r) {
    const auto& p = logica_.Q_Grf[r];
    const int linha = static_cast<int>(r);
    grf::celula(grdPacotes, linha, 0, logica_.colunasPacotes[0], {}, p.SELECIONADO == 1);
    grf::celula(grdPacotes, linha, 1, logica_.colunasPacotes[1], grf::texto(p.ID_PACOTE_GRF), false);
    grf::celula(grdPacotes, linha, 2, logica_.colunasPacotes[2], grf::texto(p.DESCRICAO), false);
  }
  // With no current cell, currentColumn is -1, so column 0 is used; an empty package list leaves
  // the current cell alone.
  if (!logica_.Q_Grf.empty()) grdPacotes->setCurrentCell(logica_.linhaPacote, std::max(0, grdPacotes->currentColumn()));

  grdLayouts->setRowCount(static_cast<int>(logica_.Q_Layout.size()));
  for (std::size_t r = 0; r < logica_.Q_Layout.size(); ++r) {
    const auto& l = logica_.Q_Layout[r];
    grf::celula(grdLayouts, static_cast<int>(r), 0, logica_.colunasLayouts[0], grf::texto(l.ID_LAYOUT_EXP), false);
    grf::celula(grdLayouts, static_cast<int>(r), 1, logica_.colunasLayouts[1], grf::texto(l.DESCRICAO), false);
  }
  PageControl1->setCurrentIndex(logica_.abaAtiva);
  desenhando_ = false;
}

void ImpressaoGrfView::evento(const std::function<void()>& acao) {
  logica_.dialogs().Executa(acao);
  // A closed logic ends the modal exec with accept; otherwise the whole window is redrawn from the
  // state the handler left behind.
  if (logica_.Fechada)
    accept();
  else
    refresh();
}

bool ImpressaoGrfView::formKeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    evento([this] { logica_.B_SairClick(); });
    return true;
  }
  return TCF_Single_Form7::formKeyDown(event);
}

void ImpressaoGrfView::closeEvent(QCloseEvent* event) {
  // Closing from the window frame ends the window too, so the logic is told through B_SairClick
  // unless it has already closed itself.
  if (!logica_.Fechada) logica_.dialogs().Executa([this] { logica_.B_SairClick(); });
  TCF_Single_Form7::closeEvent(event);
}

void ImpressaoGrfView::mostra(labels::TF_ImpressaoGRF7& logica, QWidget* parent) {
  ImpressaoGrfView view(logica, parent);
  view.exec();
  // However the window went away, it was left.
  if (!logica.Fechada) logica.dialogs().Executa([&] { logica.B_SairClick(); });
}

} // namespace pcr1::ui
