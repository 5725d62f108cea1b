/*
 * Exercises TNumEdit, a numeric line edit that uses a comma as decimal separator and a period to
 * group thousands. The tests cover key-by-key typing rules, parsing text to a value, fixed and
 * grouped formatting, range checks when focus leaves by Tab, and how the field displays and reacts
 * to clicks. The widget tests share one shown window holding the numeric field and a plain
 * QLineEdit, so focus can move in and out of the field. Table-driven cases reset the field through
 * enterWith and count beeps around each key sequence.
 */
#include "UiTestSupport.h"

#include "ui/TNumEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pcr1::ui {
namespace {

using test::BeepCounter;
using test::showActive;

// The numeric field followed by a plain field, in an active window.
class NumEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    edit = new TNumEdit;
    edit->setMinimumWidth(240);
    other = new QLineEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    ASSERT_TRUE(showActive(*window));
  }

  // Focus in the field with the given text; caret -1 = at the end, -2 = all selected.
  void enterWith(int decimals, const QString& text, int caret) {
    // Moving focus to the other field first makes setting focus on edit a real focus-in on every
    // case in a loop.
    other->setFocus();
    edit->setDecimals(decimals);
    edit->setFocus();
    edit->setText(text);
    // -2 selects the whole text; -1 places the caret after the last character, so "12" gives
    // position 2.
    if (caret == -2)
      edit->selectAll();
    else
      edit->setCursorPosition(caret == -1 ? static_cast<int>(text.size()) : caret);
  }

  // Types each character; '\b' is Backspace.
  void type(const QString& keys) {
    for (const QChar k : keys) {
      if (k == u'\b')
        QTest::keyClick(edit, Qt::Key_Backspace);
      else
        QTest::keyClick(edit, k.toLatin1());
    }
  }

  std::unique_ptr<QWidget> window;
  TNumEdit* edit = nullptr;
  QLineEdit* other = nullptr;
};

// Traces: "125" with caret 1 plus minus becomes "-125" with caret 2, still before the digit 2.
// "12345" with caret 1 plus a comma becomes "1,23", dropping digits past two decimals. "1,25" with
// caret 2 plus 7 becomes "1,72", where the trailing 5 drops.
TEST_F(NumEditTest, TypingFollowsTheNumberRules) {
  struct Case {
    const char* name;
    int decimals;
    QString start;
    int caret;
    QString keys;
    QString expected;
    int expectedCaret; // -1 = not checked
    int beeps;
  };
  const std::vector<Case> cases = {
      {"no decimals refuses both separators", 0, "12", -1, ",.", "12", -1, 2},
      {"minus makes a value negative, keeping the caret on its digit", 0, "125", 1, "-", "-125", 2, 0},
      {"minus again makes it positive", 0, "-125", 2, "-", "125", 1, 0},
      {"minus does nothing to zero", 0, "0", -1, "-", "0", -1, 0},
      {"minus replaces a whole selection", 0, "125", -2, "-", "-", -1, 0},
      {"nothing goes before the minus sign", 0, "-125", 0, "9", "-125", -1, 1},
      {"letters are refused", 2, "12", -1, "a ", "12", -1, 2},
      {"period types the decimal separator", 2, "12", -1, ".5", "12,5", -1, 0},
      {"a second separator jumps past the first", 2, "12,5", 1, ",7", "12,75", -1, 0},
      {"separator cuts digits beyond the decimals", 2, "12345", 1, ",", "1,23", 2, 0},
      {"full decimals refuse a digit at the end", 2, "1,25", -1, "7", "1,25", -1, 1},
      {"full decimals: a digit inside replaces the last", 2, "1,25", 2, "7", "1,72", 3, 0},
      {"backspace is allowed", 2, "1,25", -1, "\b\b", "1,", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    enterWith(c.decimals, c.start, c.caret);
    // Created after enterWith, so only beeps caused by the typed keys are counted.
    BeepCounter beeps;
    type(c.keys);
    EXPECT_EQ(edit->text(), c.expected);
    if (c.expectedCaret >= 0) {
      EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
    }
    EXPECT_EQ(beeps.count(), c.beeps);
  }
}

// Periods are skipped, the first comma starts the decimals and later commas are ignored. So
// "1,2,3" reads as 1.23, and a minus after digits, as in "12-", is ignored.
TEST(NumEditValue, ReadsDigitsAndTheFirstDecimalSeparatorOnly) {
  struct Case {
    const char* text;
    long double value;
  };
  const Case cases[] = {
      {"1.234,5", 1234.5L}, {"1,2,3", 1.23L}, {"-", 0},    {"-1.000", -1000}, {"", 0},
      {"abc", 0},           {" 12 ", 12},     {"12-", 12}, {",5", 0.5L},      {"-0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(static_cast<double>(TNumEdit::ValueFromText(QString::fromUtf8(c.text))),
                     static_cast<double>(c.value));
  }
}

// FormatFixed never groups digits; FormatNumber adds a period every three digits. Negative zero,
// and values like -0.004 that round to zero at 2 decimals, print without a sign as "0,00".
TEST(NumEditValue, FormatsWithTheModuleSeparators) {
  struct Case {
    long double value;
    int decimals;
    const char* fixed;
    const char* grouped;
  };
  const Case cases[] = {
      {1234567.891L, 2, "1234567,89", "1.234.567,89"},
      {-1234, 0, "-1234", "-1.234"},
      {999, 0, "999", "999"},
      {0, 2, "0,00", "0,00"},
      {-0.0L, 1, "0,0", "0,0"},
      {-0.004L, 2, "0,00", "0,00"},
      {-123456, 1, "-123456,0", "-123.456,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixed);
    EXPECT_EQ(TNumEdit::FormatFixed(c.value, c.decimals), QString::fromLatin1(c.fixed));
    EXPECT_EQ(TNumEdit::FormatNumber(c.value, c.decimals), QString::fromLatin1(c.grouped));
  }
}

// With range 1..10, "11" beeps on Tab, keeps focus and selects all. When OnOutOfRange is set, it
// is called instead of beeping. A min and max of 0 mean no range at all.
TEST_F(NumEditTest, LeavingOutOfRangeKeepsTheFocusAndSelectsAll) {
  struct Case {
    const char* name;
    long double min;
    long double max;
    QString text;
    bool withHandler;
    bool staysFocused;
    int beeps;
    int handlerCalls;
  };
  const std::vector<Case> cases = {
      {"above the range beeps", 1, 10, "11", false, true, 1, 0},
      {"out of range calls the handler instead", 1, 10, "0", true, true, 0, 1},
      {"inside the range leaves", 1, 10, "10", true, false, 0, 0},
      {"no range: anything leaves", 0, 0, "-99999", false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int handlerCalls = 0;
    // Cleared on every case so a handler from an earlier case never fires.
    edit->OnOutOfRange = nullptr;
    if (c.withHandler) edit->OnOutOfRange = [&](TNumEdit&) { ++handlerCalls; };
    edit->setMinValue(c.min);
    edit->setMaxValue(c.max);
    enterWith(0, c.text, -1);
    BeepCounter beeps;
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->hasFocus(), c.staysFocused);
    EXPECT_EQ(other->hasFocus(), !c.staysFocused);
    if (c.staysFocused) {
      EXPECT_EQ(edit->selectedText(), edit->text());
    }
    EXPECT_EQ(beeps.count(), c.beeps);
    EXPECT_EQ(handlerCalls, c.handlerCalls);
    // The range is cleared first, so the field holds an in-range value when focus moves to other
    // for the next case.
    edit->setMinValue(0);
    edit->setMaxValue(0);
    other->setFocus();
  }
}

// Unfocused, the painted text is grouped ("1.234"). Focused, the edit text is plain "1234" and
// fully selected. The image comparison shows that painting uses paintedText.
TEST_F(NumEditTest, ShowsThousandsSeparatorsOnlyWhileNotEditing) {
  edit->setDecimals(0);
  edit->setValue(1234);
  other->setFocus();
  EXPECT_EQ(edit->paintedText(), QStringLiteral("1.234"));
  const QImage grouped = edit->grab().toImage();
  edit->setShowSeparator(false);
  EXPECT_EQ(edit->paintedText(), QStringLiteral("1234"));
  EXPECT_NE(edit->grab().toImage(), grouped); // the painted text is the formatted one
  edit->setShowSeparator(true);

  edit->setFocus();
  EXPECT_EQ(edit->displayText(), QStringLiteral("1234"));
  EXPECT_EQ(edit->selectedText(), QStringLiteral("1234"));
}

// The first click from the other field focuses edit and selects all of "1234,50". A click near the
// right edge then places the caret and clears the selection.
TEST_F(NumEditTest, FirstClickSelectsAllAndLaterClicksPlaceTheCaret) {
  edit->setDecimals(2);
  edit->setValue(1234.5L);
  other->setFocus();
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, edit->height() / 2));
  ASSERT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
  EXPECT_EQ(edit->selectedText(), edit->text());
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
  EXPECT_FALSE(edit->hasSelectedText());
}

} // namespace
} // namespace pcr1::ui
