/*
 * Wraps a PesquisaGlobal7 logic object in a window. Open gives the logic a callback that draws the
 * dialog and runs it modally, then returns the value the logic answers. Operator actions call into
 * the logic, redraw the grid from logica_.resultado, and hand logica_.decisao to EncerraSeDecidido
 * wherever the action may have settled the choice. While desenhando_ is set, the grid's own
 * signals cannot move the logic's current row.
 */
#include "ui/TF_PesquisaGlobal7.h"

#include "database/search/MemoryTable.h"
#include "ui/PainelPesquisaView.h"
#include "ui/PesquisaGlobalPartes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace pcr1::ui {

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

namespace {

constexpr int kLargura = 640;
constexpr int kAltura = 440;

} // namespace

TF_PesquisaGlobal7::TF_PesquisaGlobal7(database::Connection& connection, QWidget* parent)
    : TCF_Global_Form7(parent), logica_(connection) {
  setObjectName(QStringLiteral("F_PesquisaGlobal7"));
  setWindowTitle(QString::fromStdString(logica_.Caption));
  setClientSize(kLargura, kAltura);

  // The lines below dereference grdPesquisa and B_Localizar, so this call must have set them.
  MontaPesquisaGlobal(*this, kLargura);
  grdPesquisa->horizontalHeader()->setSectionsClickable(true);

  connect(B_Localizar, &QPushButton::clicked, this, &TF_PesquisaGlobal7::localiza);
  connect(grdPesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this, &TF_PesquisaGlobal7::ordena);
  // The grid reports row −1 when it has no current cell, as after clear(). Refilling also emits
  // this signal, which desenhando_ blocks.
  connect(grdPesquisa, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!desenhando_ && row >= 0) logica_.resultado.setCurrent(row);
  });
  // A double click picks the row and confirms, just as Enter does on the grid.
  connect(grdPesquisa, &QTableWidget::cellDoubleClicked, this, [this](int row) {
    logica_.resultado.setCurrent(row);
    logica_.ClicaOk();
    encerraSeDecidido();
  });
}

TF_PesquisaGlobal7::~TF_PesquisaGlobal7() {
  if (F_PesquisaGlobal7 == this) F_PesquisaGlobal7 = nullptr;
}

database::Value TF_PesquisaGlobal7::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                         database::search::pgStyle Style, const std::string& OrderField) {
  // The callback runs inside the logic's Open and may run more than once. The grid is redrawn
  // afterwards from whatever state the logic ends with.
  const database::Value valor = logica_.Open(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField,
                                             [this](database::search::PesquisaGlobal7&) {
                                               desenha();
                                               exec();
                                             });
  desenhaGrade();
  return valor;
}

void TF_PesquisaGlobal7::desenha() {
  setWindowTitle(QString::fromStdString(logica_.Caption));
  pnlPesquisa->desenha();
  B_Localizar->setVisible(logica_.btnLocalizarVisivel);
  B_Localizar->setEnabled(logica_.pnlPesquisa.localizarHabilitado());
  // The grid starts 4 pixels below the toolbar, or below the search panel while that panel shows.
  // It fills the rest with 4-pixel margins, so it is 632 pixels wide.
  const int topo = ToolBarHeight + (logica_.pnlPesquisa.visivel ? PainelPesquisaView::Altura : 0);
  grdPesquisa->setGeometry(4, topo + 4, kLargura - 8, kAltura - topo - 8);
  desenhaGrade();
}

void TF_PesquisaGlobal7::desenhaGrade() {
  desenhando_ = true;
  const database::search::MemoryTable& r = logica_.resultado;
  grdPesquisa->clear();
  grdPesquisa->setColumnCount(r.fieldCount());
  grdPesquisa->setRowCount(r.recordCount());
  QStringList titulos;
  for (const std::string& nome : r.fieldNames()) titulos << QString::fromStdString(nome);
  grdPesquisa->setHorizontalHeaderLabels(titulos);
  for (int c = 0; c < r.fieldCount(); ++c) grdPesquisa->setColumnHidden(c, !logica_.colunaVisivel(c));
  for (int row = 0; row < r.recordCount(); ++row)
    for (int c = 0; c < r.fieldCount(); ++c)
      grdPesquisa->setItem(row, c,
                           new QTableWidgetItem(QString::fromStdString(database::search::textoCampo(r.value(row, c)))));
  // The current cell goes on the first visible column. For example, with columns 0 and 1 hidden
  // out of 3, it lands on column 2; with all of them hidden, it falls back to column 0.
  if (r.current() >= 0) {
    int primeira = 0;
    while (primeira < r.fieldCount() && grdPesquisa->isColumnHidden(primeira)) ++primeira;
    grdPesquisa->setCurrentCell(r.current(), primeira < r.fieldCount() ? primeira : 0);
  }
  desenhando_ = false;
}

void TF_PesquisaGlobal7::localiza() {
  try {
    // espera lives only inside the try block, so it has ended before the error box appears. After
    // an error the dialog stays open.
    CursorEspera espera;
    logica_.Localiza();
  } catch (const std::exception& e) {
    desenhaGrade();
    mostraErro(this, e);
    return;
  }
  desenhaGrade();
  encerraSeDecidido();
}

// Sorting never settles the choice, so nothing closes here.
void TF_PesquisaGlobal7::ordena(int coluna) {
  try {
    CursorEspera espera;
    logica_.OrdenaPorColuna(coluna);
  } catch (const std::exception& e) {
    desenhaGrade();
    mostraErro(this, e);
    return;
  }
  desenhaGrade();
}

void TF_PesquisaGlobal7::encerraSeDecidido() { EncerraSeDecidido(*this, logica_.decisao); }

void TF_PesquisaGlobal7::showEvent(QShowEvent* event) {
  TCF_Global_Form7::showEvent(event);
  if (logica_.focoNaPesquisa()) {
    pnlPesquisa->edtPesquisa->setFocus();
    pnlPesquisa->edtPesquisa->selectAll();
  } else {
    grdPesquisa->setFocus();
  }
}

bool TF_PesquisaGlobal7::formKeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    logica_.ClicaCancela();
    encerraSeDecidido();
    return true;
  }
  if (event->key() == Qt::Key_F3) {
    // F3 is consumed even while it is disabled. Enter in the search field moves focus to the grid
    // only if the search left the dialog open.
    if (logica_.f3Habilitado) localiza();
    return true;
  }
  if (TeclaEnter(event) && focusWidget() == pnlPesquisa->edtPesquisa) {
    localiza();
    if (isVisible()) grdPesquisa->setFocus();
    return true;
  }
  if (TeclaEnter(event) && focusWidget() == grdPesquisa) {
    logica_.ClicaOk();
    encerraSeDecidido();
    return true;
  }
  return TCF_Global_Form7::formKeyDown(event);
}

} // namespace pcr1::ui
