// The station window as the operator reads it: no caption or shown value cut by its box, the
// fields at their size, the rows without a gap, the generated sequences under their title.

#include "UiTestSupport.h"

#include "database/plant/DemoPlant.h"
#include "support/TestPlant.h"
#include "ui/QtStation.h"
#include "ui/StationView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace pcr1::ui {
namespace {

class StationLayoutTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  std::unique_ptr<database::Connection> db;
  std::unique_ptr<QtStation> station;

  // Company 1 of the demo plant: the schedule's lot is shown at once, with its leather label.
  StationView& open() {
    database::plant::DemoOptions options;
    options.documents = 40;
    database::plant::fillDemo(plant.dir(), options);
    db = plant.connect(1);
    station = std::make_unique<QtStation>(*db);
    station->showModeless();
    EXPECT_TRUE(test::showActive(station->view()));
    return station->view();
  }
  station::TF_PontoControleRastreabilidade1& form() { return station->form(); }
};

// The width a widget leaves its one-line text, or -1 when its text may run on (a field the
// operator types in scrolls, a list's description is elided).
int textRoom(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->contentsRect().width() - 2 * label->margin();
  if (const auto* edit = qobject_cast<const QLineEdit*>(w); edit != nullptr && edit->isReadOnly()) {
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins m = edit->textMargins();
    return edit->width() - 2 * frame - 4 - m.left() - m.right();
  }
  return -1;
}

QString shownText(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  return {};
}

TEST_F(StationLayoutTest, NoCaptionOrShownValueIsCutByItsBox) {
  PCR1_SO_NA_PASTA();
  StationView& view = open();
  // Reader 2's field with a whole identifier, and the badge caption of the label method.
  view.deliver([&] {
    form().pnlIdentificadorRFIDContainer.visible = true;
    form().SetText(form().edtIdentificadorRFID, "982000123456789");
    form().pnlEtiquetaCouro.visible = true;
  });
  int checked = 0;
  for (station::Control* c : form().controls()) {
    QWidget* w = view.widgetOf(c->name);
    ASSERT_NE(w, nullptr) << c->name;
    if (!w->isVisibleTo(&view) || c->name == "lblMensagemTecnica") continue;
    const QString text = shownText(w);
    if (text.isEmpty()) continue;
    const QFontMetrics metrics(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w); label != nullptr && label->wordWrap()) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height()) << c->name << ": " << text.toStdString();
      ++checked;
      continue;
    }
    const int room = textRoom(w);
    if (room < 0) continue;
    EXPECT_LE(metrics.horizontalAdvance(text), room) << c->name << ": \"" << text.toStdString() << "\"";
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

TEST_F(StationLayoutTest, TheFieldsShowTheirValuesAt32Pixels) {
  PCR1_SO_NA_PASTA();
  StationView& view = open();
  for (const char* name :
       {"edtBrinco", "edtCracha", "edtSexo", "edtIdade", "edtDataAbate", "edtIdentificadorRFID", "dblkRaca",
        "dblkDesclassificacao", "DBLkGenero", "dblkCarimbo", "DBLkTipificacao", "DBLkQualidade", "lblDescricaoLote",
        "lblDescricaoQtd", "lblDescricaoDestino", "lblDescricaoSeqAbate"}) {
    QWidget* w = view.widgetOf(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->font().pixelSize(), 32) << name;
    // A list's description shows whole, descenders included.
    if (qobject_cast<QComboBox*>(w) != nullptr) {
      EXPECT_LE(QFontMetrics(w->font()).height(), w->height() - 2) << name;
    }
  }
}

TEST_F(StationLayoutTest, TheRowsFollowEachOtherAndTheSequencesHaveTheirTitle) {
  PCR1_SO_NA_PASTA();
  StationView& view = open();
  const auto bottom = [](const station::Control& c) { return c.rect.top + c.rect.height; };
  const station::Control* rows[] = {&form().pnlRaca, &form().pnlDesclassificacao, &form().pnlGeneroCarimbo,
                                    &form().pnlTipificacaoQualidade};
  for (std::size_t i = 1; i < std::size(rows); ++i) {
    const int gap = rows[i]->rect.top - bottom(*rows[i - 1]);
    EXPECT_GE(gap, 0) << rows[i]->name;
    EXPECT_LE(gap, 8) << "a band of " << gap << " pixels over " << rows[i]->name;
  }
  EXPECT_LE(bottom(form().pnlTipificacaoQualidade), 713);
  // A list covers nothing of its title's letters, the cedilla of "Raça" included.
  for (station::Control* list : form().controls()) {
    if (list->kind != station::ControlKind::Lookup && list->kind != station::ControlKind::CheckList) continue;
    for (station::Control* title : form().controls()) {
      if (title->kind != station::ControlKind::Label || title->parent != list->parent) continue;
      const QFontMetrics metrics(view.widgetOf(title->name)->font());
      EXPECT_LE(title->rect.top + metrics.height(), list->rect.top) << title->name << " over " << list->name;
    }
  }

  view.deliver([&] { form().pnlSequenciaGerada.visible = true; });
  auto* band = view.findChild<QLabel*>("grdSequenciaGeradaBanda");
  auto* table = view.findChild<QTableWidget*>("grdSequenciaGerada");
  ASSERT_NE(band, nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(band->isVisibleTo(&view));
  EXPECT_EQ(band->text(), QString::fromUtf8("Sequências Geradas"));
  EXPECT_GE(band->height(), QFontMetrics(band->font()).height());
  EXPECT_LE(band->mapTo(&view, QPoint(0, band->height())).y(), table->mapTo(&view, QPoint(0, 0)).y())
      << "the title is over the grid, not under it";
}

} // namespace
} // namespace pcr1::ui
