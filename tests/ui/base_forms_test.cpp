/*
 * Tests the keyboard and menu behaviour TCF_Single_Form7 gives derived windows. With key preview
 * on, the window's formKeyDown sees each key once before the focused control and can swallow it.
 * Enter moves a text field to the next field, moves a grid one column right with wrap-around, and
 * presses a focused button. The search commands stay hidden, and Ctrl+F4 and the exit button close
 * the window. TestWindow puts the control under test above a plain line edit, so every move of
 * Enter has somewhere to land.
 */
#include "UiTestSupport.h"

#include "ui/TCF_Single_Form7.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pcr1::ui {
namespace {

using test::showActive;

// A derived window with a field under test followed by a plain field, in tab order.
class TestWindow : public TCF_Single_Form7 {
public:
  // The window becomes the field's parent, so fields made with new in the tests are freed with the
  // window.
  explicit TestWindow(QWidget* field) : field_(field) {
    setClientSize(400, 300);
    field_->setParent(this);
    field_->setGeometry(10, 50, 200, 120);
    next = new QLineEdit(this);
    next->setObjectName(QStringLiteral("next"));
    next->setGeometry(10, 200, 200, 24);
  }

  QLineEdit* next = nullptr;
  std::vector<int> keysDown;
  // While 0, no key matches, so nothing is swallowed.
  int swallowKey = 0;

protected:
  // Each key the window previews is recorded. Returning true consumes the key, so the focused
  // control never gets it.
  bool formKeyDown(QKeyEvent* event) override {
    keysDown.push_back(event->key());
    return event->key() == swallowKey;
  }

private:
  QWidget* field_;
};

TEST(BaseForms, EnterInATextFieldMovesToTheNextFieldAndTypesNothing) {
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    std::function<QString(QWidget*)> text;
  };
  const std::vector<Case> cases = {
      {"line edit", [] { return new QLineEdit; }, [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }},
      {"multi-line edit", [] { return new QPlainTextEdit; },
       [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* field = c.make();
    TestWindow window(field);
    ASSERT_TRUE(showActive(window));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(window.next->hasFocus());
    // The text stays "ab": Enter added no newline to the multi-line edit.
    EXPECT_EQ(c.text(field), QStringLiteral("ab"));
  }
}

TEST(BaseForms, EnterInAGridMovesOneColumnRightWrappingAndStillReachesTheGrid) {
  struct Case {
    int fromColumn;
    int toColumn;
  };
  // Column 0 moves to 1. Column 2 is the last of 3, so it wraps to 0 on the same row.
  for (const Case c : {Case{0, 1}, Case{2, 0}}) {
    SCOPED_TRACE(c.fromColumn);
    auto* grid = new QTableWidget(2, 3);
    TestWindow window(grid);
    ASSERT_TRUE(showActive(window));
    grid->setFocus();
    grid->setCurrentCell(1, c.fromColumn);
    QSignalSpy activated(grid, &QAbstractItemView::activated);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), c.toColumn);
    EXPECT_TRUE(grid->hasFocus());
    // The grid still gets Enter itself, so activated fires once besides the column move.
    EXPECT_EQ(activated.count(), 1);
  }
}

TEST(BaseForms, EnterOnAFocusedButtonPressesIt) {
  auto* button = new QPushButton(QStringLiteral("Confirma"));
  TestWindow window(button);
  ASSERT_TRUE(showActive(window));
  button->setFocus();
  QSignalSpy clicked(button, &QPushButton::clicked);
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(clicked.count(), 1);
  // The press leaves focus on the button rather than moving on.
  EXPECT_TRUE(button->hasFocus());
}

TEST(BaseForms, WindowSeesEachKeyOnceBeforeTheFocusedControl) {
  auto* field = new QLineEdit;
  TestWindow window(field);
  ASSERT_TRUE(showActive(window));
  field->setFocus();
  window.swallowKey = Qt::Key_X;
  QTest::keyClicks(field, QStringLiteral("axb"));
  // The swallowed X never reaches the field.
  EXPECT_EQ(field->text(), QStringLiteral("ab"));
  // F5 is ignored by the field and travels up to the window: still previewed only once.
  window.keysDown.clear();
  QTest::keyClick(field, Qt::Key_F5);
  EXPECT_EQ(window.keysDown, std::vector<int>{Qt::Key_F5});
}

TEST(BaseForms, WithoutKeyPreviewEnterStaysWithTheField) {
  auto* field = new QLineEdit;
  TestWindow window(field);
  ASSERT_TRUE(showActive(window));
  field->setFocus();
  // With preview off, formKeyDown is not called and Enter stays ordinary input for the field.
  window.setKeyPreview(false);
  QSignalSpy returnPressed(field, &QLineEdit::returnPressed);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(returnPressed.count(), 1);
  EXPECT_TRUE(window.keysDown.empty());
}

TEST(BaseForms, MenuHidesSearchCommandsAndCtrlF4ClosesUntilShortcutsAreCleared) {
  struct Case {
    bool cleared;
    bool staysOpen;
    const char* exitCaption;
  };
  // Clearing the shortcuts removes both the Ctrl+F4 close and the '&' mnemonic from the exit
  // caption.
  for (const Case c : {Case{false, false, "&Sair"}, Case{true, true, "Sair"}}) {
    SCOPED_TRACE(c.cleared);
    auto* field = new QLineEdit;
    TestWindow window(field);
    if (c.cleared) window.clearMenuShortcuts();
    ASSERT_TRUE(showActive(window));
    field->setFocus();
    EXPECT_FALSE(window.Localizar->isVisible());
    EXPECT_FALSE(window.LimparFiltro->isVisible());
    EXPECT_EQ(window.Sair1->text(), QString::fromLatin1(c.exitCaption));
    QTest::keyClick(field, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(window.isVisible(), c.staysOpen);
  }
}

TEST(BaseForms, ExitButtonClosesTheWindow) {
  TestWindow window(new QLineEdit);
  ASSERT_TRUE(showActive(window));
  QTest::mouseClick(window.B_Sair, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace pcr1::ui
