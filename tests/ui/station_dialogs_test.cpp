/*
 * Answers QtStationDialogs' message and input boxes from a polling timer. It checks the result
 * each call returns, the caption, text and icon each box showed, and that the afterDialog hook
 * runs once per box. Each answer is armed before the blocking call, so it acts inside that call's
 * modal loop.
 */
#include "UiTestSupport.h"

#include "ui/QtStationDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pcr1::ui {
namespace {

using station::DialogResult;
using station::MessageButtons;
using station::MessageKind;

// Acts on the next modal dialog once its loop runs.
void onNextDialog(std::function<void(QWidget*)> act) {
  // The timer has no parent. It checks every 5 ms for an active modal widget and, on the first one
  // found, stops, schedules its own deletion and acts once.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      act(dialog);
    }
  });
  poll->start(5);
}

// Compares the whole text, so a mnemonic must be given with its ampersand, as in "&Sim".
QAbstractButton* buttonWithText(QWidget* dialog, const QString& text) {
  for (auto* b : dialog->findChildren<QAbstractButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(QtStationDialogs, MessageBoxesAnswerWithTheButtonChosenInTheOperatorsLanguage) {
  struct Case {
    MessageButtons buttons;
    MessageKind kind;
    const char* click; // null: closed with Escape
    DialogResult expected;
    QMessageBox::Icon icon;
  };
  // The four cases cover each button set once and pair each kind with its Qt icon; the last one
  // presses Escape, which answers Cancel for an Ok and Cancel box.
  const std::vector<Case> cases = {
      {MessageButtons::Ok, MessageKind::Information, "OK", DialogResult::Ok, QMessageBox::Information},
      {MessageButtons::YesNo, MessageKind::Confirmation, "&Não", DialogResult::No, QMessageBox::Question},
      {MessageButtons::YesNoCancel, MessageKind::Warning, "&Sim", DialogResult::Yes, QMessageBox::Warning},
      {MessageButtons::OkCancel, MessageKind::Error, nullptr, DialogResult::Cancel, QMessageBox::Critical},
  };
  QtStationDialogs dialogs;
  int drawn = 0;
  dialogs.afterDialog = [&] { ++drawn; };
  for (const Case& c : cases) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Capturing the locals by reference holds because MessageBox does not return until this action
    // has run.
    onNextDialog([&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      if (c.click == nullptr) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      QAbstractButton* button = buttonWithText(box, QString::fromUtf8(c.click));
      ASSERT_NE(button, nullptr) << c.click;
      button->click();
    });
    EXPECT_EQ(dialogs.MessageBox("Confirma a <b>saída</b>?", "Atenção", c.buttons, c.kind), c.expected);
    EXPECT_EQ(title, "Atenção");
    EXPECT_EQ(text, QString::fromUtf8("Confirma a <b>saída</b>?")) << "shown as plain text";
    EXPECT_EQ(icon, c.icon);
  }
  EXPECT_EQ(drawn, static_cast<int>(cases.size())) << "the station is drawn after every dialog";
}

TEST(QtStationDialogs, AnInputBoxGivesTheAnswerOrNothingWhenCancelled) {
  QtStationDialogs dialogs;
  onNextDialog([](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->windowTitle(), "Alteração Data Abate");
    EXPECT_EQ(input->labelText(), "Data Abate:");
    EXPECT_EQ(input->textValue(), "01/02/2024");
    input->setTextValue("03/02/2024");
    input->accept();
  });
  EXPECT_EQ(dialogs.InputBox("Alteração Data Abate", "Data Abate:", "01/02/2024"), "03/02/2024");

  // A rejected box gives nullopt, even though the default text here is empty.
  onNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  EXPECT_EQ(dialogs.InputBox("Código de Barras - MANUAL", "Código de Barras:", ""), std::nullopt);
}

} // namespace
} // namespace pcr1::ui
