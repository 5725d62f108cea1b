// The global search dialogs end to end: created by the module's windowing side on a fixture
// plant, opened modally and driven with keys and clicks as an operator would.

#include "database/Connection.h"
#include "database/search/SearchOptions.h"
#include "support/TestPlant.h"
#include "ui/PainelPesquisaView.h"
#include "ui/QtModuleUi.h"
#include "ui/TF_PesquisaGlobal7.h"
#include "ui/TF_PesquisaGlobal7Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pcr1::ui {
namespace {

using database::Value;
using database::search::pgStyle;

// Acts on the modal window of that name once it is up.
void quandoAparecer(const QString& nome, std::function<void(QWidget*)> acao) {
  // Unlike the other polling helpers, this one also waits until the window is visible.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, nome, acao] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr || w->objectName() != nome || !w->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    acao(w);
  });
  poll->start(5);
}

QStringList textos(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Returns the text of column c for each row; every row must have an item there.
QStringList coluna(const QTableWidget* g, int c) {
  QStringList out;
  for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
  return out;
}

class PesquisaGlobalView : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  // Members are initialised in declaration order, so plant exists before db connects through it.
  std::unique_ptr<database::Connection> db = plant.connect(1);
  QtModuleUi moduleUi;

  void SetUp() override {
    // Motive 3 is the only inactive row. Motive 4's apostrophes are searched for in a later test.
    const std::tuple<int, const char*, const char*, Value> motivos[] = {
        {1, "B#D.I.A.", "Brinco sem documento", 1},
        {2, "S#D.I.A.", "Sexo diferente do BRINCO", 1},
        {3, "R#D.I.A.", "Raça diferente", 0},
        {4, "O'BRIEN", "Apelido d'água", 1},
    };
    for (const auto& [id, sigla, descricao, ativo] : motivos)
      plant.insert("VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
                   {{"ID_MOTIVO_DESCLASSIFICACAO", id}, {"SIGLA", sigla}, {"DESCRICAO", descricao}, {"ATIVO", ativo}});
    // Fills the global pointers F_PesquisaGlobal7 and F_PesquisaGlobal7Report used by every test
    // here.
    moduleUi.createSearchDialogs(*db);
  }
};

TEST_F(PesquisaGlobalView, TheModuleCreatesBothDialogsOnceAndReleasesThem) {
  TF_PesquisaGlobal7* global = F_PesquisaGlobal7;
  ASSERT_NE(global, nullptr);
  ASSERT_NE(F_PesquisaGlobal7Report, nullptr);
  EXPECT_EQ(global->objectName(), "F_PesquisaGlobal7");
  EXPECT_EQ(F_PesquisaGlobal7Report->objectName(), "F_PesquisaGlobal7Report");
  EXPECT_FALSE(global->isVisible()) << "hidden until used";
  // A second call keeps the same dialog objects; release sets both pointers back to null.
  moduleUi.createSearchDialogs(*db);
  EXPECT_EQ(F_PesquisaGlobal7, global) << "a second login keeps the same dialogs";
  moduleUi.release();
  EXPECT_EQ(F_PesquisaGlobal7, nullptr);
  EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
}

TEST_F(PesquisaGlobalView, AnOperatorSearchesOrdersAndPicksARow) {
  PCR1_SO_NA_PASTA();
  // The callback only records what it sees; the checks run after Open returns.
  QStringList campos, depoisDaBusca, ordenadas;
  bool rowidOculto = false, focoNaPesquisa = false, localizarSemTexto = true, focoNaGrade = false;
  quandoAparecer("F_PesquisaGlobal7", [&](QWidget* w) {
    auto* d = static_cast<TF_PesquisaGlobal7*>(w);
    EXPECT_EQ(d->windowTitle(), "Pesquisa ");
    focoNaPesquisa = d->focusWidget() == d->pnlPesquisa->edtPesquisa;
    // The hidden ROWID column is not offered as a search field, leaving SIGLA and DESCRICAO.
    campos = textos(d->pnlPesquisa->cbCampo);
    EXPECT_EQ(d->pnlPesquisa->cbCampo->currentText(), "DESCRICAO");
    EXPECT_EQ(d->pnlPesquisa->cbOperador->currentText(), "Contendo");
    EXPECT_TRUE(d->pnlPesquisa->rbMaiusculas->isChecked());
    rowidOculto = d->grdPesquisa->isColumnHidden(0);
    localizarSemTexto = d->B_Localizar->isEnabled();
    QTest::keyClicks(d->pnlPesquisa->edtPesquisa, "brinco");
    EXPECT_TRUE(d->B_Localizar->isEnabled());
    // Return in the search box runs the search. "brinco" matches motives 1 and 2, which keep the
    // statement's SIGLA DESC order, and focus moves to the grid.
    QTest::keyClick(d->pnlPesquisa->edtPesquisa, Qt::Key_Return);
    depoisDaBusca = coluna(d->grdPesquisa, 1);
    focoNaGrade = d->focusWidget() == d->grdPesquisa;
    EXPECT_TRUE(d->grdPesquisa->isColumnHidden(0)) << "hidden every time the result opens";
    // Ordering by the SIGLA title, from the last to the first.
    QHeaderView* h = d->grdPesquisa->horizontalHeader();
    // Clicks 5 px into the SIGLA header section, after which B#D.I.A. comes before S#D.I.A.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
    ordenadas = coluna(d->grdPesquisa, 1);
    // Row 1 is now S#D.I.A. Return picks it, the dialog hides, and Open answers that row's SIGLA.
    d->grdPesquisa->setCurrentCell(1, 1);
    QTest::keyClick(d->grdPesquisa, Qt::Key_Return);
  });
  const Value v = F_PesquisaGlobal7->Open("SELECT ROWID, SIGLA, DESCRICAO FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO "
                                          "ORDER BY SIGLA DESC",
                                          2, 3, 3, pgStyle::pgWordSearch, "");
  EXPECT_TRUE(focoNaPesquisa);
  EXPECT_EQ(campos, (QStringList{"SIGLA", "DESCRICAO"}));
  EXPECT_TRUE(rowidOculto);
  EXPECT_FALSE(localizarSemTexto);
  EXPECT_EQ(depoisDaBusca, (QStringList{"S#D.I.A.", "B#D.I.A."}));
  EXPECT_TRUE(focoNaGrade);
  EXPECT_EQ(ordenadas, (QStringList{"B#D.I.A.", "S#D.I.A."}));
  EXPECT_EQ(v, Value("S#D.I.A."));
  EXPECT_FALSE(F_PesquisaGlobal7->isVisible());
}

TEST_F(PesquisaGlobalView, ASingleRowClosesAtOnceEscapeCancelsAndErrorsKeepTheDialogOpen) {
  quandoAparecer("F_PesquisaGlobal7", [](QWidget* w) {
    auto* d = static_cast<TF_PesquisaGlobal7*>(w);
    // Only motive 4 matches, so F3 closes the dialog at once and Open answers its id, 4.
    d->pnlPesquisa->edtPesquisa->setText("o'brien");
    QTest::keyClick(d, Qt::Key_F3);
  });
  EXPECT_EQ(F_PesquisaGlobal7->Open("SELECT ID_MOTIVO_DESCLASSIFICACAO, SIGLA FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
                                    1, 2, 4, pgStyle::pgWordSearch, ""),
            Value(4));

  // The table exists when Open loads the dialog and is dropped inside the callback, so only the
  // Localizar search fails.
  plant.exec("CREATE TABLE VORTA_PEC.PESQUISA_TEMP (NOME VARCHAR2(10))");
  QString erro;
  bool abertoDepoisDoErro = false;
  quandoAparecer("F_PesquisaGlobal7", [&](QWidget* w) {
    auto* d = static_cast<TF_PesquisaGlobal7*>(w);
    plant.exec("DROP TABLE VORTA_PEC.PESQUISA_TEMP");
    d->pnlPesquisa->edtPesquisa->setText("A");
    // Registered before the click, because the error box runs its own modal loop and click does
    // not return until it closes.
    quandoAparecer("ErroPesquisa", [&](QWidget* box) {
      erro = static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    d->B_Localizar->click();
    abertoDepoisDoErro = d->isVisible();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    // Escape on the grid cancels, so Open answers a null value.
    QTest::keyClick(d->grdPesquisa, Qt::Key_Escape);
  });
  EXPECT_TRUE(
      F_PesquisaGlobal7->Open("SELECT NOME FROM VORTA_PEC.PESQUISA_TEMP", 1, 1, 3, pgStyle::pgWordSearch, "").isNull());
  EXPECT_NE(erro.indexOf("PESQUISA_TEMP", 0, Qt::CaseInsensitive), -1) << erro.toStdString();
  EXPECT_TRUE(abertoDepoisDoErro);
}

TEST_F(PesquisaGlobalView, MultiSelectFiltersByStateMarksRowsAndAnswersTheirTexts) {
  // Ordered by id, the active rows are motives 1, 2 and 4. Since the statement names ATIVO, the
  // state panel appears with only the active rows.
  TF_PesquisaGlobal7Report& d = *F_PesquisaGlobal7Report;
  d.parametrosPesquisa.Sql = "SELECT 0 SEL, SIGLA, DESCRICAO, ATIVO FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO "
                             "ORDER BY ID_MOTIVO_DESCLASSIFICACAO";
  d.parametrosPesquisa.utilizaMultiplasSelecao = true;
  d.ResultField = 0;
  QString informacao;
  quandoAparecer("F_PesquisaGlobal7Report", [&](QWidget*) {
    EXPECT_TRUE(d.pnlAtivo->isVisible()) << "the statement names ATIVO";
    EXPECT_TRUE(d.chkAtivos->isChecked());
    EXPECT_FALSE(d.chkInativos->isChecked());
    EXPECT_TRUE(d.pnlSelecao->isVisible());
    EXPECT_EQ(textos(d.pnlPesquisa->cbCampo), (QStringList{"SIGLA", "DESCRICAO"}));
    EXPECT_EQ(d.grdPesquisa->rowCount(), 3);
    EXPECT_TRUE(d.grdPesquisa->isColumnHidden(10));
    EXPECT_EQ(d.grdPesquisa->horizontalHeaderItem(0)->text(), "");

    // Adding inactive rows gives 4 rows, with motive 3 at row 2 in red. Removing the active rows
    // then leaves only motive 3.
    d.chkInativos->click();
    ASSERT_EQ(d.grdPesquisa->rowCount(), 4);
    EXPECT_EQ(d.grdPesquisa->item(2, 1)->text(), "R#D.I.A.");
    EXPECT_EQ(d.grdPesquisa->item(2, 1)->foreground().color(), QColor(Qt::red)) << "an inactive row";
    EXPECT_EQ(d.grdPesquisa->item(1, 1)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(d.grdPesquisa->palette().color(QPalette::Highlight), QColor(10, 36, 106));

    d.chkAtivos->click();
    EXPECT_EQ(coluna(d.grdPesquisa, 1), (QStringList{"R#D.I.A."}));
    EXPECT_TRUE(d.isVisible()) << "a state click never accepts a single row";
    // Neither state: the operator is told and nothing else happens.
    quandoAparecer("InformaSituacao", [&](QWidget* box) {
      informacao = static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    // With neither state ticked, the grid is left unchanged. Re-ticking Ativos brings back the 3
    // active rows.
    d.chkInativos->click();
    EXPECT_EQ(coluna(d.grdPesquisa, 1), (QStringList{"R#D.I.A."}));
    d.chkAtivos->click();
    ASSERT_EQ(d.grdPesquisa->rowCount(), 3);

    // Select all, untick row 1 and invert, which leaves only row 1 ticked. Inverting again leaves
    // rows 0 and 2, so OK answers B#D.I.A. and O'BRIEN.
    d.btnSelecionarTodos->click();
    for (int r = 0; r < 3; ++r) EXPECT_EQ(d.grdPesquisa->item(r, 0)->checkState(), Qt::Checked) << r;
    d.grdPesquisa->item(1, 0)->setCheckState(Qt::Unchecked); // the operator clears one row
    d.btnInverterSelecao->click();
    EXPECT_EQ(d.grdPesquisa->item(1, 0)->checkState(), Qt::Checked);
    d.btnInverterSelecao->click();
    d.B_Ok->click();
  });
  const auto lista = d.Open();
  EXPECT_EQ(informacao, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
  ASSERT_TRUE(lista.has_value());
  EXPECT_EQ(*lista, (std::vector<std::string>{"B#D.I.A.", "O'BRIEN"})) << "the marked rows, in row order";
  EXPECT_TRUE(d.parametrosPesquisa.Sql.empty()) << "parameters reset for the next caller";
  EXPECT_FALSE(d.parametrosPesquisa.utilizaMultiplasSelecao);
}

TEST_F(PesquisaGlobalView, MultiSelectCancelGivesNoListAndABadStatementNeverRaises) {
  TF_PesquisaGlobal7Report& d = *F_PesquisaGlobal7Report;
  d.parametrosPesquisa.Sql = "SELECT SIGLA, DESCRICAO FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO";
  quandoAparecer("F_PesquisaGlobal7Report", [&](QWidget*) {
    // Without ATIVO in the statement, both panels stay hidden. The grid still keeps a hidden
    // column 0, so SIGLA appears at column 1.
    EXPECT_FALSE(d.pnlAtivo->isVisible());
    EXPECT_FALSE(d.pnlSelecao->isVisible());
    EXPECT_TRUE(d.grdPesquisa->isColumnHidden(0));
    EXPECT_EQ(d.grdPesquisa->horizontalHeaderItem(1)->text(), "SIGLA");
    QTest::keyClick(d.grdPesquisa, Qt::Key_Escape);
  });
  EXPECT_EQ(d.Open(), std::nullopt);

  // No watcher is registered, so this Open must return without waiting for the operator. It
  // answers nullopt and clears nomeCampoAtivo.
  d.parametrosPesquisa.Sql = "SELECT NADA FROM LUGAR_NENHUM";
  d.parametrosPesquisa.nomeCampoAtivo = "ATIVO";
  EXPECT_EQ(d.Open(), std::nullopt);
  EXPECT_TRUE(d.parametrosPesquisa.nomeCampoAtivo.empty());
}

} // namespace
} // namespace pcr1::ui
