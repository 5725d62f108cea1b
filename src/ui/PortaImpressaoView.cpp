/*
 * Builds the port dialog from its logic object: title, client size, a toolbar "&OK" button and an
 * editable combo box filled with the logic's items and current text. Clicking OK copies the typed
 * text back into the logic, runs the logic's OK handler through its dialogs object, and closes the
 * window only when the logic has set Confirmado.
 */
#include "ui/PortaImpressaoView.h"

#include "labels/TF_PortaImpressao7.h"
#include "ui/GrfViewSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace pcr1::ui {

PortaImpressaoView::PortaImpressaoView(labels::TF_PortaImpressao7& logica, QWidget* parent)
    : TCF_Single_Form7(parent), logica_(logica) {
  setObjectName(QStringLiteral("F_PortaImpressao7"));
  setWindowTitle(grf::texto(logica_.Caption));
  setClientSize(logica_.ClientWidth, logica_.ClientHeight);

  B_OK = grf::botao(logica_.B_OK, this);
  addToolBarWidget(B_OK, logica_.B_OK.tag);

  auto* grupo = new QGroupBox(grf::texto(logica_.GroupBox1), this);
  grupo->setObjectName(QStringLiteral("GroupBox1"));
  // The group box fills the client area under the toolbar with 8 pixels to spare on each side; a
  // client 300 wide gives a box 284 wide.
  grupo->setGeometry(8, ToolBarHeight + 6, logica_.ClientWidth - 16, logica_.ClientHeight - ToolBarHeight - 14);
  ComboBox1 = new QComboBox(grupo);
  ComboBox1->setObjectName(grf::texto(logica_.ComboBox1.name));
  ComboBox1->setEditable(true); // any name, a path included
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (const auto& item : logica_.ComboBox1.Items) ComboBox1->addItem(grf::texto(item));
  ComboBox1->setCurrentText(grf::texto(logica_.ComboBox1.Text));
  ComboBox1->setGeometry(10, 22, grupo->width() - 20, 24);
  ComboBox1->setFocus();

  connect(B_OK, &QPushButton::clicked, this, [this] {
    // Copied before the handler runs, so the handler sees the typed text rather than the starting
    // one.
    logica_.ComboBox1.Text = ComboBox1->currentText().toStdString();
    logica_.dialogs().Executa([this] { logica_.B_OKClick(); });
    // With Confirmado left false the dialog stays open for another try.
    if (logica_.Confirmado) accept();
  });
}

// The result of exec is not used; the outcome is whatever the logic's fields hold afterwards.
void PortaImpressaoView::mostra(labels::TF_PortaImpressao7& logica, QWidget* parent) {
  PortaImpressaoView view(logica, parent);
  view.exec();
}

} // namespace pcr1::ui
