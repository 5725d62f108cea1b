/*
 * Shows the GRF send window for its logic object. The constructor builds a toolbar confirm button,
 * a file grid and a read-only log memo, and refresh copies the logic's button state, file rows,
 * current row and memo lines into them. A confirm click runs through the logic's dialogs().Executa
 * and is then redrawn, while ticking a box or moving the current row writes straight into the
 * logic. The desenhando_ flag is raised for the whole of refresh, so grid signals fired by drawing
 * are not taken as operator input.
 */
#include "ui/EnviarGrfView.h"

#include "labels/TF_ImpressaoGRF7_Enviar.h"
#include "ui/GrfViewSupport.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace pcr1::ui {

namespace {

constexpr int kMargem = 4;
constexpr int kAlturaMemo = 120;

// The status column is blank-padded; the grid shows only its text.
QString semBrancos(const std::string& s) { return QString::fromStdString(s).trimmed(); }

} // namespace

EnviarGrfView::EnviarGrfView(labels::TF_ImpressaoGRF7_Enviar& logica, QWidget* parent)
    : TCF_Single_Form7(parent), logica_(logica) {
  setObjectName(QStringLiteral("F_ImpressaoGRF7_Enviar"));
  setWindowTitle(grf::texto(logica_.Caption));
  setClientSize(logica_.ClientWidth, logica_.ClientHeight);

  btnConfirmar = grf::botao(logica_.btnConfirmar, this);
  addToolBarWidget(btnConfirmar, logica_.btnConfirmar.tag);
  connect(btnConfirmar, &QPushButton::clicked, this, [this] {
    logica_.dialogs().Executa([this] { logica_.btnConfirmarClick(); });
    refresh();
  });

  const int largura = logica_.ClientWidth - 2 * kMargem;
  const int topo = ToolBarHeight + kMargem;
  grdArquivos = grf::grade(logica_.colunas, "grdArquivos", this);
  // The grid fills the width between the margins and the height from below the toolbar down to the
  // memo, leaving one margin above the memo and one below it.
  grdArquivos->setGeometry(kMargem, topo, largura, logica_.ClientHeight - topo - kAlturaMemo - 2 * kMargem);
  connect(grdArquivos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Only ticks in a check box column reach the logic, as a row index and its new tick; changes
    // that refresh makes itself are filtered out by the flag.
    if (desenhando_ || !logica_.colunas[static_cast<std::size_t>(item->column())].caixaMarcacao) return;
    logica_.MarcaArquivo(static_cast<std::size_t>(item->row()), item->checkState() == Qt::Checked);
  });
  connect(grdArquivos, &QTableWidget::currentCellChanged, this, [this](int linha) {
    if (!desenhando_ && linha >= 0) logica_.linhaAtual = linha;
  });

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setGeometry(kMargem, logica_.ClientHeight - kAlturaMemo - kMargem, largura, kAlturaMemo);

  refresh();
}

void EnviarGrfView::refresh() {
  desenhando_ = true;
  grf::aplica(btnConfirmar, logica_.btnConfirmar);
  grdArquivos->setRowCount(static_cast<int>(logica_.Q_GrfItem.size()));
  for (std::size_t r = 0; r < logica_.Q_GrfItem.size(); ++r) {
    const auto& a = logica_.Q_GrfItem[r];
    const QString valores[] = {{},
                               grf::texto(a.NOME_ARQUIVO),
                               grf::texto(a.ID_ARQUIVOS_GRF),
                               grf::texto(a.DESCRICAO_PACOTE),
                               semBrancos(a.STATUS)};
    for (std::size_t c = 0; c < logica_.colunas.size(); ++c)
      grf::celula(grdArquivos, static_cast<int>(r), static_cast<int>(c), logica_.colunas[c], valores[c],
                  a.SELECIONADO == 1);
  }
  // currentColumn is -1 while no cell is current, so the column falls back to 0; an empty file
  // list leaves the current cell alone.
  if (!logica_.Q_GrfItem.empty())
    grdArquivos->setCurrentCell(logica_.linhaAtual, std::max(0, grdArquivos->currentColumn()));
  QStringList linhas;
  for (const auto& l : logica_.Memo1) linhas << grf::texto(l);
  Memo1->setPlainText(linhas.join(QLatin1Char('\n')));
  desenhando_ = false;
}

void EnviarGrfView::mostra(labels::TF_ImpressaoGRF7_Enviar& logica, QWidget* parent) {
  EnviarGrfView view(logica, parent);
  view.exec();
}

} // namespace pcr1::ui
