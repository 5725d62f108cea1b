/*
 * Wraps a PesquisaGlobal7Report logic object in a multi-select search window. The grid columns
 * follow logica_.colunasGrade. Column kColunaSelecao shows a tick box per row when multiplaSelecao
 * holds; every other column shows result field campo, or nothing when campo is negative. The
 * filter boxes, the three selection buttons, the search button and the search keys go through
 * executa, which shows the hourglass, shows errors, redraws, and closes once logica_.decisao is
 * settled. Informa lets the logic show an information box over the dialog. F_PesquisaGlobal7Report
 * is cleared by its own instance's destructor.
 */
#include "ui/TF_PesquisaGlobal7Report.h"

#include "ui/PainelPesquisaView.h"
#include "ui/PesquisaGlobalPartes.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace pcr1::ui {

TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

namespace {

using Logica = database::search::PesquisaGlobal7Report;

constexpr int kLargura = 720;
constexpr int kAltura = 480;
constexpr int kLarguraAtivo = 150;
constexpr int kAlturaSelecao = 30;

QColor cor(database::search::Cor c) { return QColor(c.r, c.g, c.b); }

QPushButton* botao(const QString& nome, const QString& texto, QWidget* parent, int x, int largura) {
  auto* b = new QPushButton(texto, parent);
  b->setObjectName(nome);
  // Without focus, clicking these buttons leaves focus where it was, which formKeyDown relies on
  // when it checks focusWidget for Enter.
  b->setGeometry(x, 2, largura, kAlturaSelecao - 4);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

} // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(database::Connection& connection, QWidget* parent)
    : TCF_Global_Form7(parent), logica_(connection) {
  setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
  setWindowTitle(QString::fromStdString(logica_.Caption));
  setClientSize(kLargura, kAltura);

  // The search area is 720 − 150 = 570 pixels wide, leaving the right-hand 150 pixels beside it
  // for pnlAtivo.
  MontaPesquisaGlobal(*this, kLargura - kLarguraAtivo);

  pnlAtivo = new QWidget(this);
  pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
  pnlAtivo->setGeometry(kLargura - kLarguraAtivo, ToolBarHeight, kLarguraAtivo, PainelPesquisaView::Altura);
  chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
  chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
  chkAtivos->setGeometry(8, 6, kLarguraAtivo - 16, 20);
  chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
  chkInativos->setObjectName(QStringLiteral("chkInativos"));
  chkInativos->setGeometry(8, 32, kLarguraAtivo - 16, 20);

  pnlSelecao = new QWidget(this);
  pnlSelecao->setObjectName(QStringLiteral("pnlSelecao"));
  // The selection strip lies just below the search panel and is 30 pixels high. Its buttons are 26
  // pixels high at y 2, each 130 wide with 4-pixel gaps (4, 138, 272).
  pnlSelecao->setGeometry(0, ToolBarHeight + PainelPesquisaView::Altura, kLargura, kAlturaSelecao);
  btnSelecionarTodos =
      botao(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"), pnlSelecao, 4, 130);
  btnDesmarcarTodos =
      botao(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), pnlSelecao, 138, 130);
  btnInverterSelecao =
      botao(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"), pnlSelecao, 272, 130);

  // Tab goes from the search through the filter to the grid, as the controls stand.
  setTabOrder(chkInativos, grdPesquisa);
  // desenhaGrade clears only the contents, so the column count set here from colunasGrade stays
  // for the dialog's life.
  grdPesquisa->setColumnCount(static_cast<int>(logica_.colunasGrade.size()));
  // The current row is drawn white on dark blue whether or not the grid has the focus.
  const Logica::CoresLinha selecionada = logica_.CorLinha(0, true);
  QPalette palette = grdPesquisa->palette();
  for (const auto grupo : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(grupo, QPalette::Highlight, cor(*selecionada.fundo));
    palette.setColor(grupo, QPalette::HighlightedText, cor(selecionada.texto));
  }
  grdPesquisa->setPalette(palette);

  // setOverrideCursor pushes the arrow onto Qt's cursor stack, and restoreOverrideCursor pops it,
  // so whatever cursor was active before, such as executa's hourglass, returns.
  logica_.Informa = [this](const std::string& texto) {
    // The message waits for the operator: no hourglass over it.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"), QString::fromStdString(texto),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("InformaSituacao"));
    box.exec();
    QApplication::restoreOverrideCursor();
  };

  connect(B_Localizar, &QPushButton::clicked, this, [this] { executa([this] { logica_.Localiza(); }); });
  connect(chkAtivos, &QCheckBox::clicked, this,
          [this](bool marcado) { executa([&] { logica_.ClicaAtivos(marcado); }); });
  connect(chkInativos, &QCheckBox::clicked, this,
          [this](bool marcado) { executa([&] { logica_.ClicaInativos(marcado); }); });
  connect(btnSelecionarTodos, &QPushButton::clicked, this, [this] { executa([this] { logica_.SelecionarTodos(); }); });
  connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { executa([this] { logica_.DesmarcarTodos(); }); });
  connect(btnInverterSelecao, &QPushButton::clicked, this, [this] { executa([this] { logica_.InverterSelecao(); }); });
  connect(grdPesquisa, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!desenhando_ && row >= 0) logica_.resultado.setCurrent(row);
  });
  // A tick changes only its row's mark: the grid already shows it, and redrawing here would
  // delete the item that is reporting the change.
  connect(grdPesquisa, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // setCheckState in desenhaGrade emits itemChanged, so the drawing flag keeps redraws from
    // being taken as ticks. Ticks in other columns cannot happen because only the selection column
    // is checkable.
    if (desenhando_ || item->column() != Logica::kColunaSelecao) return;
    try {
      logica_.MarcaLinha(item->row(), item->checkState() == Qt::Checked);
    } catch (const std::exception& e) {
      mostraErro(this, e);
    }
  });
  // The dialog closes only when DuploClique succeeds.
  connect(grdPesquisa, &QTableWidget::cellDoubleClicked, this, [this](int row) {
    try {
      logica_.DuploClique(row);
    } catch (const std::exception& e) {
      mostraErro(this, e);
      return;
    }
    encerraSeDecidido();
  });
}

TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report() {
  if (F_PesquisaGlobal7Report == this) F_PesquisaGlobal7Report = nullptr;
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal7Report::Open() {
  // As in the single-choice dialog, the callback draws and runs the dialog modally, and the grid
  // is redrawn from the final state afterwards.
  auto lista = logica_.Open([this](Logica&) {
    desenha();
    exec();
  });
  desenhaGrade();
  return lista;
}

void TF_PesquisaGlobal7Report::desenha() {
  setWindowTitle(QString::fromStdString(logica_.Caption));
  pnlPesquisa->desenha();
  B_Localizar->setEnabled(logica_.pnlPesquisa.localizarHabilitado());
  pnlAtivo->setVisible(logica_.pnlAtivoVisivel);
  pnlSelecao->setVisible(logica_.botoesSelecaoVisiveis);
  // Unlike the single-choice dialog, the search panel's height always counts. Only the 30-pixel
  // selection strip comes and goes.
  const int topo = ToolBarHeight + PainelPesquisaView::Altura + (logica_.botoesSelecaoVisiveis ? kAlturaSelecao : 0);
  grdPesquisa->setGeometry(4, topo + 4, kLargura - 8, kAltura - topo - 8);
  desenhaGrade();
}

void TF_PesquisaGlobal7Report::desenhaGrade() {
  desenhando_ = true;
  chkAtivos->setChecked(logica_.chkAtivos);
  chkInativos->setChecked(logica_.chkInativos);
  const database::search::MemoryTable& r = logica_.resultado;
  const auto& colunas = logica_.colunasGrade;
  const int nColunas = static_cast<int>(colunas.size());
  // clearContents deletes the items but keeps the columns; the header labels are set again right
  // below.
  grdPesquisa->clearContents();
  grdPesquisa->setRowCount(r.recordCount());
  QStringList titulos;
  for (const auto& c : colunas) titulos << QString::fromStdString(c.titulo);
  grdPesquisa->setHorizontalHeaderLabels(titulos);
  for (int g = 0; g < nColunas; ++g) grdPesquisa->setColumnHidden(g, !colunas[static_cast<std::size_t>(g)].visivel);
  const bool multipla = logica_.multiplaSelecao();
  for (int row = 0; row < r.recordCount(); ++row) {
    for (int g = 0; g < nColunas; ++g) {
      const int campo = colunas[static_cast<std::size_t>(g)].campo;
      auto* item = new QTableWidgetItem;
      // Items are never editable as text. Only the selection column gains a tick box, and only in
      // multiple selection.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (g == Logica::kColunaSelecao && multipla) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(logica_.linhaMarcada(row) ? Qt::Checked : Qt::Unchecked);
      } else if (campo >= 0) {
        item->setText(QString::fromStdString(database::search::textoCampo(r.value(row, campo))));
      }
      grdPesquisa->setItem(row, g, item);
    }
    pintaLinha(row);
  }
  auto* header = grdPesquisa->horizontalHeader();
  if (logica_.ajustaColunasAoConteudo) {
    header->setSectionResizeMode(QHeaderView::Interactive);
    grdPesquisa->resizeColumnsToContents();
  } else {
    header->setSectionResizeMode(QHeaderView::Stretch);
  }
  // The current cell goes on the tick column in multiple selection, and otherwise on grid column
  // 1.
  if (r.current() >= 0) grdPesquisa->setCurrentCell(r.current(), multipla ? Logica::kColunaSelecao : 1);
  desenhando_ = false;
}

void TF_PesquisaGlobal7Report::pintaLinha(int linha) {
  // Only the text colour follows the row; the highlight colours come from the grid palette set in
  // the constructor.
  const QColor texto = cor(logica_.CorLinha(linha, false).texto);
  for (int g = 0; g < grdPesquisa->columnCount(); ++g)
    if (QTableWidgetItem* item = grdPesquisa->item(linha, g)) item->setForeground(texto);
}

// After an error the grid is redrawn to show what the logic kept, and the dialog stays open; after
// success it may close.
template <typename F> void TF_PesquisaGlobal7Report::executa(F&& acao) {
  try {
    CursorEspera espera;
    acao();
  } catch (const std::exception& e) {
    desenhaGrade();
    mostraErro(this, e);
    return;
  }
  desenhaGrade();
  encerraSeDecidido();
}

void TF_PesquisaGlobal7Report::encerraSeDecidido() { EncerraSeDecidido(*this, logica_.decisao); }

void TF_PesquisaGlobal7Report::showEvent(QShowEvent* event) {
  TCF_Global_Form7::showEvent(event);
  pnlPesquisa->edtPesquisa->setFocus();
  pnlPesquisa->edtPesquisa->selectAll();
}

bool TF_PesquisaGlobal7Report::formKeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    logica_.ClicaCancela();
    encerraSeDecidido();
    return true;
  }
  // Here F3 always searches; there is no enabling flag to check.
  if (event->key() == Qt::Key_F3) {
    executa([this] { logica_.Localiza(); });
    return true;
  }
  if (TeclaEnter(event) && focusWidget() == pnlPesquisa->edtPesquisa) {
    executa([this] { logica_.Localiza(); });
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
