/*
 * Drives the printer and label-choice dialogs through their own widgets, as an operator would, and
 * checks what the logic objects hold afterwards. A zero-delay timer is queued before each blocking
 * call. Once the dialog's modal loop runs, it finds the visible dialog, sets widgets found by
 * object name and closes the dialog, and the call then returns the dialog's result. OK copies the
 * dialog's choices into the logic; a rejected dialog leaves the logic as it was.
 */
#include "station/TF_Impressora.h"
#include "ui/PrinterDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace pcr1;

namespace {

// Acts on the dialog once its modal loop runs, as the operator would.
void quandoAbrir(const std::function<void(QDialog*)>& acao) {
  // The shot fires only when an event loop runs again, which is the modal loop of the dialog shown
  // by the call that follows, so it must be queued before that call.
  QTimer::singleShot(0, [acao] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d != nullptr && d->isVisible()) return acao(d);
  });
}

} // namespace

TEST(PrinterDialogs, OkTakesTheChosenPortsAndClosingOtherwiseChangesNothing) {
  station::TF_ImpressoraCouro logica;
  logica.cbPortaImpressao.Seleciona("TSPRN");
  logica.cbPortaImpressaoEtqCouro.Seleciona("NOT A PORT");
  quandoAbrir([](QDialog* d) {
    d->findChild<QComboBox*>("cbPortaImpressaoEtqCouro")->setCurrentText("LPT2");
    d->findChild<QPushButton*>("B_OK")->click();
  });
  EXPECT_EQ(ui::mostraImpressoraCouro(logica, nullptr), station::DialogResult::Ok);
  EXPECT_EQ(logica.cbPortaImpressao.Text(), "TSPRN");
  EXPECT_EQ(logica.cbPortaImpressaoEtqCouro.Text(), "LPT2");

  station::TF_Impressora simples;
  simples.cbPortaImpressao.Seleciona("PRN");
  quandoAbrir([](QDialog* d) {
    d->findChild<QComboBox*>("cbPortaImpressao")->setCurrentText("COM1");
    // Rejecting gives Cancel, and the COM1 set in the combo box is not copied back into the logic.
    d->reject();
  });
  EXPECT_EQ(ui::mostraImpressora(simples, nullptr), station::DialogResult::Cancel);
  EXPECT_EQ(simples.cbPortaImpressao.Text(), "PRN");
}

TEST(PrinterDialogs, LabelChoiceReadsTheTickedBoxes) {
  station::TF_PontoControleRastreabilidade1SelecionarEtiqueta logica;
  quandoAbrir([](QDialog* d) {
    d->findChild<QCheckBox*>("chkEtiquetaIdentificacao")->setChecked(false);
    d->findChild<QCheckBox*>("chkEtiquetaCouro")->setChecked(true);
    d->findChild<QPushButton*>("B_OK")->click();
  });
  ui::mostraSelecionarEtiqueta(logica, nullptr);
  EXPECT_FALSE(logica.chkEtiquetaIdentificacao.checked);
  EXPECT_TRUE(logica.chkEtiquetaCouro.checked);
}
