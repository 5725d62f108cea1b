/*
 * Shows the lot search dialog for its logic. Captions, hints and enabled states are read from the
 * logic once, in the constructor, and the grid is filled then from the logic's rows and columns
 * with no later redraw. Sair, OK, double-click and the Enter, Esc, F11 and F12 keys each call the
 * logic and then encerraSeDecidido, which ends the modal loop once the logic's resultado is Ok or
 * Cancela. mostra reports Ok only for Ok; any other ending counts as Cancel.
 */
#include "ui/PesquisaLoteView.h"

#include "station/TF_PontoControlePesquisaLote.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace pcr1::ui {

namespace {

QString texto(const database::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asText()); }

} // namespace

PesquisaLoteView::PesquisaLoteView(station::TF_PontoControlePesquisaLote& logica, QWidget* parent)
    : TCF_Single_Form7(parent), logica_(logica) {
  setObjectName(QStringLiteral("F_PontoControlePesquisaLote"));
  setWindowTitle(QString::fromStdString(logica_.Caption));
  setClientSize(logica_.ClientWidth, logica_.ClientHeight);
  B_Sair->setText(QString::fromStdString(logica_.captionSair));
  B_Sair->setEnabled(logica_.sairHabilitado);
  B_Ok = new QPushButton(QString::fromStdString(logica_.captionOk), this);
  B_Ok->setObjectName(QStringLiteral("B_Ok"));
  B_Ok->setToolTip(QString::fromStdString(logica_.hintOk));
  B_Ok->setEnabled(logica_.okHabilitado);
  addToolBarWidget(B_Ok, 1);
  // Drops the base window's handler on B_Sair, so only the logic's ClicaSair decides whether the
  // dialog ends.
  disconnect(B_Sair, nullptr, this, nullptr);
  connect(B_Sair, &QToolButton::clicked, this, [this] {
    logica_.ClicaSair();
    encerraSeDecidido();
  });
  connect(B_Ok, &QPushButton::clicked, this, [this] {
    logica_.ClicaOk();
    encerraSeDecidido();
  });

  gridLotes = new QTableWidget(this);
  gridLotes->setObjectName(QStringLiteral("gridLotes"));
  gridLotes->setGeometry(4, ToolBarHeight + 4, logica_.ClientWidth - 8, logica_.ClientHeight - ToolBarHeight - 8);
  gridLotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridLotes->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridLotes->setSelectionMode(QAbstractItemView::SingleSelection);
  gridLotes->setColumnCount(static_cast<int>(logica_.colunas.size()));
  QStringList titulos;
  for (const auto& c : logica_.colunas) titulos << QString::fromStdString(c.titulo);
  gridLotes->setHorizontalHeaderLabels(titulos);
  QFont negrito = gridLotes->horizontalHeader()->font();
  negrito.setBold(true);
  gridLotes->horizontalHeader()->setFont(negrito);
  gridLotes->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  gridLotes->verticalHeader()->hide();
  gridLotes->setRowCount(static_cast<int>(logica_.linhas.size()));
  // valor reads the field at the logic's current row, so each row is made current in turn and the
  // operator's row is put back afterwards. With linhaAtual at 2 and five rows, it runs from 0 to 4
  // and then returns to 2.
  const int atual = logica_.linhaAtual;
  for (int r = 0; r < gridLotes->rowCount(); ++r) {
    logica_.linhaAtual = r;
    for (int c = 0; c < gridLotes->columnCount(); ++c)
      gridLotes->setItem(
          r, c, new QTableWidgetItem(texto(logica_.valor(logica_.colunas[static_cast<std::size_t>(c)].campo))));
  }
  logica_.linhaAtual = atual;
  if (gridLotes->rowCount() > 0) gridLotes->selectRow(atual);
  // Connected only after the grid is filled and its row selected, so building the grid does not
  // overwrite linhaAtual.
  connect(gridLotes, &QTableWidget::currentCellChanged, this, [this](int row) { logica_.linhaAtual = row; });
  connect(gridLotes, &QTableWidget::cellDoubleClicked, this, [this] {
    logica_.DuploClique();
    encerraSeDecidido();
  });
  gridLotes->setFocus();
}

bool PesquisaLoteView::formKeyDown(QKeyEvent* event) {
  int vk = 0;
  switch (event->key()) {
  case Qt::Key_Return:
  // Both Enter keys map to VK_RETURN. Only these four keys reach the logic, and they count as
  // handled whatever the logic does with them.
  case Qt::Key_Enter: vk = station::VK_RETURN; break;
  case Qt::Key_Escape: vk = station::VK_ESCAPE; break;
  case Qt::Key_F11: vk = station::VK_F11; break;
  case Qt::Key_F12: vk = station::VK_F12; break;
  default: return TCF_Single_Form7::formKeyDown(event);
  }
  logica_.KeyDown(vk);
  encerraSeDecidido();
  return true;
}

void PesquisaLoteView::encerraSeDecidido() {
  using R = station::TF_PontoControlePesquisaLote::Resultado;
  // Any other result keeps the dialog open.
  if (logica_.resultado == R::Ok)
    accept();
  else if (logica_.resultado == R::Cancela)
    reject();
}

station::DialogResult PesquisaLoteView::mostra(station::TF_PontoControlePesquisaLote& logica, QWidget* parent) {
  PesquisaLoteView view(logica, parent);
  view.exec();
  return logica.resultado == station::TF_PontoControlePesquisaLote::Resultado::Ok ? station::DialogResult::Ok
                                                                                  : station::DialogResult::Cancel;
}

} // namespace pcr1::ui
