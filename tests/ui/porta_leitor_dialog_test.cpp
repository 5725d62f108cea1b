// The reader's serial port setup dialog, driven as the operator would.

#include "ui/PortaLeitorDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace pcr1;
using peripherals::FlowControl;
using peripherals::Parity;
using peripherals::PortSettings;
using peripherals::StopBits;

namespace {

// Acts on the dialog once its modal loop runs.
void quandoAbrir(const std::function<void(QDialog*)>& acao) {
  // A zero-delay single shot first fires inside mostra's modal loop, when the dialog is visible
  // among the top-level widgets. It looks only once; if no visible dialog is found, the action
  // never runs.
  QTimer::singleShot(0, [acao] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<ui::PortaLeitorDialog*>(w); d != nullptr && d->isVisible()) return acao(d);
  });
}

// A missing combo is recorded as a failure but returned as null, so later use of it would crash.
QComboBox* combo(QDialog* d, const char* nome) {
  auto* c = d->findChild<QComboBox*>(QString::fromLatin1(nome));
  EXPECT_NE(c, nullptr) << nome;
  return c;
}

// If the text is absent, findText gives -1 and the selection is cleared.
void escolhe(QComboBox* c, const QString& texto) { c->setCurrentIndex(c->findText(texto)); }

} // namespace

TEST(PortaLeitorDialog, ShowsThePortAndOkTakesTheChoice) {
  PortSettings porta;
  porta.Port = "/dev/serial/by-id/usb-Leitor-if00";
  porta.BaudRate = 19200;
  porta.DataBits = 7;
  porta.stopBits = StopBits::Two;
  porta.parity = Parity::Even;
  porta.flowControl = FlowControl::Software;
  // Stored values show as their texts: Even as "Par", two stop bits as "2", software flow control
  // as "Software (XON/XOFF)". The editable port and rate combos accept entries not in their lists,
  // and OK writes all six fields back.
  quandoAbrir([](QDialog* d) {
    EXPECT_EQ(combo(d, "cbPorta")->currentText(), "/dev/serial/by-id/usb-Leitor-if00");
    EXPECT_EQ(combo(d, "cbVelocidade")->currentText(), "19200");
    EXPECT_EQ(combo(d, "cbBitsDados")->currentText(), "7");
    EXPECT_EQ(combo(d, "cbBitsParada")->currentText(), "2");
    EXPECT_EQ(combo(d, "cbParidade")->currentText(), "Par");
    EXPECT_EQ(combo(d, "cbControleFluxo")->currentText(), "Software (XON/XOFF)");
    EXPECT_GE(combo(d, "cbPorta")->findText("COM1"), 0);
    combo(d, "cbPorta")->setEditText("COM3");
    combo(d, "cbVelocidade")->setEditText("31250"); // a rate off the list
    escolhe(combo(d, "cbBitsDados"), "8");
    escolhe(combo(d, "cbBitsParada"), "1.5");
    escolhe(combo(d, "cbParidade"), "Marca");
    escolhe(combo(d, "cbControleFluxo"), "Hardware (RTS/CTS)");
    d->findChild<QPushButton*>("btnOk")->click();
  });
  EXPECT_EQ(ui::PortaLeitorDialog::mostra(porta, nullptr), station::DialogResult::Ok);
  PortSettings esperado;
  esperado.Port = "COM3";
  esperado.BaudRate = 31250;
  esperado.DataBits = 8;
  esperado.stopBits = StopBits::OnePointFive;
  esperado.parity = Parity::Mark;
  esperado.flowControl = FlowControl::Hardware;
  EXPECT_EQ(porta, esperado);
}

TEST(PortaLeitorDialog, CancelChangesNothing) {
  PortSettings porta;
  const PortSettings antes = porta;
  // Cancel leaves porta equal to the copy taken before, despite the edits.
  quandoAbrir([](QDialog* d) {
    combo(d, "cbPorta")->setEditText("COM9");
    escolhe(combo(d, "cbParidade"), "Ímpar");
    d->findChild<QPushButton*>("btnCancelar")->click();
  });
  EXPECT_EQ(ui::PortaLeitorDialog::mostra(porta, nullptr), station::DialogResult::Cancel);
  EXPECT_EQ(porta, antes);
}
