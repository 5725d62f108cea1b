/*
 * Opens the Qt station over a test plant and checks that the window mirrors the form. Each control
 * has a widget at the control's rectangle, and colours, rows and focus appear as the form sets
 * them. Keys, clicks and timers are routed to the form, whose state the widgets then follow.
 * Changes to the form are made inside view.deliver so the view redraws from them. The fixture sets
 * the plant's config in SetUp, each test adds company 1 and this workstation as it needs, and open
 * connects and shows the station modeless.
 */
#include "UiTestSupport.h"

#include "database/NomeEstacao.h"
#include "station/Keys.h"
#include "support/TestPlant.h"
#include "ui/CheckComboBox.h"
#include "ui/QtStation.h"
#include "ui/StationView.h"
#include "ui/TNumEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace pcr1::ui {
namespace {

using database::Value;
using station::ControlKind;
using testsupport::Row;

// Read from the palette, so these checks see the colours the view sets there rather than painted
// pixels.
QColor background(const QWidget* w) { return w->palette().color(QPalette::Window); }
QColor foreground(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// The active step's shortcut legend is kHighlight and the idle ones kSilver; kGrey is the message
// line's background.
const QColor kHighlight(247, 234, 164);
const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);

class StationViewTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  std::unique_ptr<database::Connection> db;
  std::unique_ptr<QtStation> station;

  void SetUp() override { plant.setConfig(); }

  // Company 1 with its parameters and this workstation's row.
  void company(const Row& parametros = {}) {
    plant.addCompany(1, parametros);
    plant.addWorkstation(database::NomeEstacao(), 1);
  }

  // Connects as company 1, so a company must have been added first; a false showActive is recorded
  // as a failure but the view is still returned.
  StationView& open() {
    db = plant.connect(1);
    station = std::make_unique<QtStation>(*db);
    station->showModeless();
    EXPECT_TRUE(test::showActive(station->view()));
    return station->view();
  }

  station::TF_PontoControleRastreabilidade1& form() { return station->form(); }
  // Searches the view by object name; with a template type, a widget of another type gives
  // nullptr.
  template <class W = QWidget> W* widget(const char* name) { return station->view().findChild<W*>(name); }

  // Puts the focus on a field as the step that owns it does (its panel enabled first).
  void focusField(const char* panel, const char* field) {
    station->view().deliver([&] {
      form().control(panel)->enabled = true;
      form().SetFocus(field);
    });
  }
};

TEST_F(StationViewTest, EveryControlHasAWidgetNamedAsItInsideItsParentsWidget) {
  company();
  StationView& view = open();
  EXPECT_EQ(view.objectName(), "F_PontoControleRastreabilidade1");
  EXPECT_EQ(view.windowTitle(), "Ponto de Controle da Rastreabilidade #1");
  EXPECT_FALSE(view.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
  for (station::Control* c : form().controls()) {
    QWidget* w = view.findChild<QWidget*>(QString::fromStdString(c->name));
    ASSERT_NE(w, nullptr) << c->name;
    EXPECT_EQ(w, view.widgetOf(c->name));
    // Top-level controls and those on Panel_ToolBar are checked for existence only, not for parent
    // or place.
    if (c->parent.empty() || c->parent == "Panel_ToolBar") continue;
    EXPECT_EQ(w->parentWidget(), view.widgetOf(c->parent)) << c->name;
    // ToolBar1's geometry is skipped. Every other widget sits at its control's rectangle less its
    // parent's top-left, since the controls' rectangles share one coordinate system while a child
    // widget's geometry is relative to its parent: a control at left 20 in a panel at left 8 is at
    // x 12.
    if (c->kind != ControlKind::Panel || c->name != "ToolBar1") {
      const station::Rect& p = form().control(c->parent)->rect;
      EXPECT_EQ(w->geometry(), QRect(c->rect.left - p.left, c->rect.top - p.top, c->rect.width, c->rect.height))
          << c->name;
    }
  }
  // The base window's own toolbar widgets stand for the form's.
  EXPECT_EQ(widget("B_Sair"), view.B_Sair);
  EXPECT_EQ(widget("ToolBar1"), view.ToolBar1);
  EXPECT_EQ(view.B_Sair->text(), "Sair");
  EXPECT_NE(widget<QLineEdit>("edtBrinco"), nullptr);
  EXPECT_TRUE(widget<QLineEdit>("edtDataAbate")->isReadOnly());
  EXPECT_EQ(widget<QLineEdit>("edtDataAbate")->text(), QString::fromStdString(form().edtDataAbate.text));
  EXPECT_NE(widget<TNumEdit>("edtSequenciaAbate"), nullptr);
  EXPECT_NE(widget<QComboBox>("dblkRaca"), nullptr);
  EXPECT_NE(widget<CheckComboBox>("dblkDesclassificacao"), nullptr);
  EXPECT_NE(widget<QPushButton>("btnConfirma"), nullptr);
  EXPECT_FALSE(widget("btnConfirma")->isEnabled());
  EXPECT_EQ(widget<QPlainTextEdit>("mmLegendaSexo")->toPlainText(), QString::fromUtf8("M - Macho\nF - Fêmea"));
  auto* grid = widget<QTableWidget>("grdSequenciaGerada");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Seq.");
  // Sorting must stay off so the rows keep the order the form gives them.
  EXPECT_FALSE(grid->isSortingEnabled());
}

// The grid redraws only the rows a change replaced at its top, and everything when it missed a
// change: either way the table shows the rows as they are.
TEST_F(StationViewTest, TheGridShowsItsRowsAfterChangesAtTheTopAndAfterMissedOnes) {
  company();
  StationView& view = open();
  auto* table = widget<QTableWidget>("grdSequenciaGerada");
  ASSERT_NE(table, nullptr);
  // A grid row of six values; only the first, the sequence, is read back.
  const auto linha = [](int seq) {
    return std::vector<database::Value>{database::Value(seq), database::Value(1),        database::Value("B"),
                                        database::Value(""),  database::Value("0 a 12"), database::Value("M")};
  };
  const auto mostra = [&] {
    std::vector<QString> seqs;
    for (int r = 0; r < table->rowCount(); ++r) seqs.push_back(table->item(r, 0)->text());
    return seqs;
  };
  auto& grid = form().grdSequenciaGerada;
  view.deliver([&] { grid.substitui({linha(3), linha(2), linha(1)}); });
  EXPECT_EQ(mostra(), (std::vector<QString>{"3", "2", "1"}));
  // The first argument is how many top rows are replaced: here rows 3 and 2 give way to 5, 4 and
  // 3, over the untouched 1.
  view.deliver([&] { grid.trocaNoTopo(2, {linha(5), linha(4), linha(3)}); }); // 2 taken back, 4 and 5 added
  EXPECT_EQ(mostra(), (std::vector<QString>{"5", "4", "3", "1"}));
  // Two changes in one delivery: 6 and 5 replace the top row 5, then 7 goes on top without
  // removing any row, and the table still ends with every row.
  view.deliver([&] {
    grid.trocaNoTopo(1, {linha(6), linha(5)});
    grid.trocaNoTopo(0, {linha(7)});
  });
  EXPECT_EQ(mostra(), (std::vector<QString>{"7", "6", "5", "4", "3", "1"}));
}

TEST_F(StationViewTest, TheStartStepHighlightsTheLotLegendAndTheMessageLineIsWhiteOnGrey) {
  company();
  StationView& view = open();
  EXPECT_EQ(background(widget("pnlAtalhoF3")), kHighlight);
  for (const char* idle : {"pnlAtalhoF2", "pnlAtalhoF5", "pnlAtalhoF12"})
    EXPECT_EQ(background(widget(idle)), kSilver) << idle;
  QWidget* message = widget("lblMensagem");
  EXPECT_EQ(background(message), kGrey);
  EXPECT_EQ(foreground(message), QColor(Qt::white));

  // Mensagem changes only the text colour; the grey background stays.
  view.deliver([&] { form().Mensagem("Lote encerrado", station::clRed); });
  EXPECT_EQ(widget<QLabel>("lblMensagem")->text(), "Lote encerrado");
  EXPECT_EQ(foreground(message), QColor(Qt::red));
  EXPECT_EQ(background(message), kGrey);
}

// The NAO_ALTERA_CLASSIF_PONTO_ANT parameter, whether the typification row shows, and the expected
// client and outer window heights.
struct RowCase {
  int naoAlteraClassif;
  bool rowShown;
  int clientHeight, outerHeight;
};

class TypificationRow : public StationViewTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(TypificationRow, FollowsTheClassificationSwitchWithTheWindowHeight) {
  const RowCase c = GetParam();
  company({{"NAO_ALTERA_CLASSIF_PONTO_ANT", c.naoAlteraClassif}});
  StationView& view = open();
  EXPECT_EQ(widget("pnlTipificacaoQualidade")->isVisibleTo(&view), c.rowShown);
  EXPECT_EQ(widget("DBLkQualidade")->isVisibleTo(&view), c.rowShown);
  EXPECT_EQ(view.height(), c.clientHeight);
  EXPECT_EQ(form().Height, c.outerHeight);
  // Without the sequence panel the window is the station panel's width.
  EXPECT_EQ(view.width(), 753);
}

// With the switch at 0 the row is hidden and the window is 78 pixels shorter (635 against 713). In
// both cases the outer height is the client height plus 29.
INSTANTIATE_TEST_SUITE_P(StationView, TypificationRow,
                         ::testing::Values(RowCase{0, false, 635, 664}, RowCase{1, true, 713, 742}));

TEST_F(StationViewTest, AFunctionKeyGoesToTheFormAndTheNewStepIsDrawn) {
  company();
  StationView& view = open();
  // Keys go to the focused widget when there is one, else to the window itself.
  QWidget* target = view.focusWidget() != nullptr ? view.focusWidget() : &view;
  QTest::keyClick(target, Qt::Key_F5);
  // F5 both records the shortcut in the form and moves the highlight from F3's legend to F5's.
  EXPECT_EQ(form().operacaoTela.atalhoAcionado, station::VK_F5);
  EXPECT_EQ(background(widget("pnlAtalhoF5")), kHighlight);
  EXPECT_EQ(background(widget("pnlAtalhoF3")), kSilver);
}

TEST_F(StationViewTest, TypingInAFieldChangesTheFormsTextNotTheWidgetsOwn) {
  company();
  StationView& view = open();
  focusField("pnlBrinco", "edtBrinco");
  auto* edit = widget<QLineEdit>("edtBrinco");
  ASSERT_EQ(view.focusWidget(), edit);
  // Empties the field through the form so the typed text starts clean.
  view.deliver([&] { form().SetText(form().edtBrinco, ""); });

  QTest::keyClicks(edit, "ab1");
  // The field is upper case: only the form could have made these capitals.
  EXPECT_EQ(form().edtBrinco.text, "AB1");
  EXPECT_EQ(edit->text(), "AB1");
  // Backspace also goes through the form, and the cursor stays at the end of the shortened text.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(form().edtBrinco.text, "AB");
  EXPECT_EQ(edit->text(), "AB");
  EXPECT_EQ(edit->cursorPosition(), 2);

  // Tab moves to the next field the form allows; the widgets follow the form.
  view.deliver([&] { form().pnlSexo.enabled = true; });
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(form().focused, "edtSexo");
  EXPECT_EQ(view.focusWidget(), widget("edtSexo"));
  EXPECT_EQ(edit->text(), "AB");
}

// At a keyboard reader the ear-tag field has the focus; once a reader's tag is read, the screen
// preparation disables the field's panel: typing reaches no field and the window reads a wedge
// reader's code.
TEST_F(StationViewTest, AFieldWhosePanelIsDisabledTakesNoTypingAndTheWindowReadsAWedgeCode) {
  // The workstation row sets TIPO_LEITOR and the lot is dated now with one document; the assertion
  // after opening requires that lot to be selected as the station opens.
  plant.addCompany(1, {{"UTILIZA_SEQ_ESCALA_ABATE", 1}});
  plant.addWorkstation(database::NomeEstacao(), 1, {{"TIPO_LEITOR", "L"}});
  testsupport::LotOptions lot;
  lot.date = database::DateTime::now();
  lot.documents = 1;
  const auto ids = plant.addLot(lot);
  StationView& view = open();
  ASSERT_TRUE(form().operacaoTela.selecionouLoteAbate);
  // F2 is the step that gives the ear-tag field the focus.
  QTest::keyClick(&view, Qt::Key_F2);
  auto* edit = widget<QLineEdit>("edtBrinco");
  ASSERT_EQ(view.focusWidget(), edit);
  // The read is fed through ComDataPacketPacket inside RunEvent, with the lot's first ear-tag
  // number.
  view.deliver([&] { form().RunEvent([&] { form().ComDataPacketPacket(ids.numbers[0]); }); });
  ASSERT_TRUE(form().operacaoTela.leuBrinco) << form().lblMensagem.caption;
  EXPECT_NE(view.focusWidget(), edit);
  EXPECT_FALSE(widget("pnlBrinco")->isEnabled());

  QWidget* target = view.focusWidget() != nullptr ? view.focusWidget() : &view;
  // A key typed now changes neither the field nor the form's text, which stay at the tag just
  // read.
  QTest::keyClicks(target, "7");
  EXPECT_EQ(edit->text().toStdString(), ids.numbers[0]);
  EXPECT_EQ(form().edtBrinco.text, ids.numbers[0]);

  target = view.focusWidget() != nullptr ? view.focusWidget() : &view;
  // X900000 and Return are typed at whatever holds the focus, not at the disabled field.
  QTest::keyClicks(target, "X900000");
  QTest::keyClick(target, Qt::Key_Return);
  // The code confirmed the animal with the ear tag as read.
  EXPECT_EQ(widget<QLabel>("lblMensagem")->text(), "CONFIRMADO!");
  // The slaughter record is stored with the tag that was read, not with anything typed.
  EXPECT_EQ(plant.scalar("SELECT NUMERO_BRINCO FROM VORTA_PEC.REGISTRO_ABATE").asText(), ids.numbers[0]);
}

TEST_F(StationViewTest, KeysInADialogTheStationShowsStayWithTheDialog) {
  company();
  StationView& view = open();
  bool asked = false;
  // The input box is answered from a zero-delay shot queued before the key that opens it; the shot
  // runs in the box's modal loop.
  QTimer::singleShot(0, [&] {
    auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(input, nullptr);
    asked = true;
    // The box is parented to the station window, and its keys must reach its own line edit rather
    // than the window's key handling.
    EXPECT_EQ(input->parentWidget(), &view);
    auto* field = input->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, "01/02/2024");
    QTest::keyClick(field, Qt::Key_Return);
    if (input->isVisible()) input->reject(); // the keys went elsewhere: fail, do not hang
  });
  // The slaughter date is changed only through this key.
  QTest::keyClick(&view, Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(asked);
  // Accepting writes the date to the form, and the read-only field shows it.
  EXPECT_EQ(form().edtDataAbate.text, "01/02/2024");
  EXPECT_EQ(widget<QLineEdit>("edtDataAbate")->text(), "01/02/2024");
}

TEST_F(StationViewTest, AClickOnAFieldMovesTheFormsFocus) {
  company();
  open();
  StationView& view = station->view();
  view.deliver([&] { form().pnlSexo.enabled = true; });
  // Key preview is on before the click, so its turning off is the click's doing.
  ASSERT_TRUE(form().KeyPreview);
  QTest::mouseClick(widget("edtSexo"), Qt::LeftButton);
  QCoreApplication::processEvents(); // the focus is reported once the click is done
  EXPECT_EQ(form().focused, "edtSexo");
  EXPECT_FALSE(form().KeyPreview) << "entering a field turns key preview off";
}

TEST_F(StationViewTest, ChoosingInTheDropDownsSelectsAndTicksInTheForm) {
  company();
  // Two races; the combo box lists them by description, with NELORE at index 1.
  plant.insert("VORTA_PEC.RACA", {{"ID_RACA", 7}, {"DESCRICAO", "ANGUS"}, {"CODIGO_RACA", "A"}});
  plant.insert("VORTA_PEC.RACA", {{"ID_RACA", 9}, {"DESCRICAO", "NELORE"}, {"CODIGO_RACA", "N"}});
  open();

  focusField("pnlRaca", "dblkRaca");
  auto* races = widget<QComboBox>("dblkRaca");
  ASSERT_EQ(races->count(), 2);
  EXPECT_EQ(races->itemText(1), "NELORE");
  EXPECT_EQ(races->currentIndex(), -1);
  races->showPopup();
  QAbstractItemView* list = races->view();
  ASSERT_TRUE(list->isVisible());
  // The click on row 1's centre selects NELORE, and the form stores its ID_RACA, 9, as the
  // selected key.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  EXPECT_EQ(form().dblkRaca.selectedKey, Value(9));
  EXPECT_EQ(races->currentText(), "NELORE");

  // The manual step fills the reasons once an ear tag is read.
  station->view().deliver([&] { form().dblkDesclassificacao.items = {{"CONTUSAO", false}, {"HEMATOMA", false}}; });
  focusField("pnlDesclassificacao", "dblkDesclassificacao");
  auto* reasons = widget<CheckComboBox>("dblkDesclassificacao");
  ASSERT_EQ(reasons->count(), 2);
  reasons->showPopup();
  list = reasons->view();
  // The click ticks the row without closing the list and writes the tick into the form's item.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  ASSERT_EQ(form().dblkDesclassificacao.items.size(), 2u);
  EXPECT_FALSE(form().dblkDesclassificacao.items[0].checked);
  EXPECT_TRUE(form().dblkDesclassificacao.items[1].checked);
  EXPECT_EQ(reasons->checkedText(), "HEMATOMA");
  EXPECT_TRUE(list->isVisible()) << "the check list stays open for the next item";
  // A second click on the same row clears the tick, leaving no checked text.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
  EXPECT_FALSE(form().dblkDesclassificacao.items[1].checked);
  EXPECT_EQ(reasons->checkedText(), "");
}

TEST_F(StationViewTest, TypingInTheOpenReasonListMovesItsCursorToTheReasonDescribedSo) {
  company();
  int id = 0;
  // Four reasons with VISIB_CALHA 1, with ids 1 to 4 in insertion order.
  for (const auto& [sigla, descricao] :
       {std::pair{"AB", "ABSCESSO"}, {"CT", "CONTUSAO"}, {"HM", "HEMATOMA"}, {"HP", "HEMORRAGIA PETEQUIAL EXTENSA"}})
    plant.insert(
        "VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
        {{"ID_MOTIVO_DESCLASSIFICACAO", ++id}, {"SIGLA", sigla}, {"DESCRICAO", descricao}, {"VISIB_CALHA", 1}});
  StationView& view = open();
  // The ear tag is marked as read before F8 opens the reason list.
  view.deliver([&] { form().operacaoTela.leuBrinco = true; });
  QTest::keyClick(view.focusWidget() != nullptr ? view.focusWidget() : &view, Qt::Key_F8);
  auto* reasons = widget<CheckComboBox>("dblkDesclassificacao");
  ASSERT_EQ(reasons->count(), 4);
  QAbstractItemView* list = reasons->view();
  ASSERT_TRUE(list->isVisible()) << "F8 opens the reason list";
  ASSERT_EQ(form().focused, "dblkDesclassificacao");

  // The list shows acronyms; the search goes by the reasons' descriptions.
  const struct {
    const char* typed;
    int row;
  } steps[] = {{"H", 2}, {"E", 2}, {"M", 2}, {"O", 3}, {"Z", 3}};
  for (const auto& step : steps) {
    QTest::keyClicks(list, step.typed);
    EXPECT_EQ(form().dblkDesclassificacao.itemIndex, step.row) << "after " << step.typed;
    EXPECT_EQ(list->currentIndex().row(), step.row) << "after " << step.typed;
  }
  for (const auto& item : form().dblkDesclassificacao.items) EXPECT_FALSE(item.checked) << "searching ticks nothing";
  // An arrow key starts a new search.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClicks(list, "C");
  // After the arrow key the search restarts at C, which finds CONTUSAO on row 1.
  EXPECT_EQ(list->currentIndex().row(), 1);
}

TEST_F(StationViewTest, AStartedTimerTicksIntoTheForm) {
  company();
  open();
  station::Timer& timer = form().TimerLimpaMensagem;
  // The form's timer is started by setting its fields and reporting TimerChanged to the host, all
  // in one delivery.
  station->view().deliver([&] {
    form().Mensagem("Identificador RFID recusado", station::clRed);
    timer.interval = 5;
    timer.enabled = true;
    form().host().TimerChanged(timer.name);
  });
  // Waits up to 10 s for the tick to disable the timer; by then the message has been cleared.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !timer.enabled; }, 10'000));
  EXPECT_EQ(widget<QLabel>("lblMensagem")->text(), "");
}

TEST_F(StationViewTest, TheExitButtonClosesTheStationThroughTheForm) {
  company();
  StationView& view = open();
  ASSERT_TRUE(form().Visible);
  QTest::mouseClick(view.B_Sair, Qt::LeftButton);
  EXPECT_FALSE(form().Visible);
  EXPECT_FALSE(view.isVisible());
}

TEST_F(StationViewTest, ClosingTheWindowClosesTheStation) {
  company();
  StationView& view = open();
  view.close();
  EXPECT_FALSE(form().Visible);
  EXPECT_FALSE(view.isVisible());
}

} // namespace
} // namespace pcr1::ui
