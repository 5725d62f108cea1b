/*
 * Three small modal dialogs built on one toolbar window whose "&OK" accepts it. Each copies its
 * logic object's caption, widget names and current choices into Qt widgets, runs modally, then
 * copies the widgets' state back. The two printer choices write back only when accepted; the label
 * choice writes back however the window closes.
 */
#include "ui/PrinterDialogs.h"

#include "station/TF_Impressora.h"
#include "ui/TCF_Single_Form7.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace pcr1::ui {

namespace {

// Content starts 12 pixels below the toolbar.
constexpr int kTop = TCF_Single_Form7::ToolBarHeight + 12;

// A base window with an "&OK" button on its toolbar that accepts it.
class Dialogo : public TCF_Single_Form7 {
public:
  Dialogo(const std::string& caption, const char* objectName, int width, int height, QWidget* parent)
      : TCF_Single_Form7(parent) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromStdString(caption));
    setClientSize(width, height);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("B_OK"));
    addToolBarWidget(ok, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  }
};

// A label with a fixed list of printer names 20 pixels below it, so one pair takes 44 pixels of
// height; the second pair in mostraImpressoraCouro, at 52 below, leaves 8 pixels between them.
QComboBox* lista(QWidget* parent, const station::PortaLista& porta, int top) {
  auto* rotulo = new QLabel(QString::fromStdString(porta.label), parent);
  rotulo->setGeometry(12, top, 200, 18);
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromStdString(porta.name));
  combo->setEditable(false); // no free typing
  for (const auto& item : station::PortaLista::Items()) combo->addItem(QString::fromStdString(item));
  combo->setCurrentIndex(porta.itemIndex);
  combo->setGeometry(12, top + 20, 200, 24);
  return combo;
}

// The index is stored as is, -1 when nothing is selected.
void leLista(const QComboBox* combo, station::PortaLista& porta) { porta.itemIndex = combo->currentIndex(); }

} // namespace

void mostraSelecionarEtiqueta(station::TF_PontoControleRastreabilidade1SelecionarEtiqueta& dialogo, QWidget* parent) {
  Dialogo d(dialogo.Caption, "F_PontoControleRastreabilidade1SelecionarEtiqueta", 320, 130, parent);
  // Two slots for the two boxes of the loop; each box sits 30 pixels below the one before.
  QCheckBox* caixas[2] = {};
  int i = 0;
  for (auto* caixa : {&dialogo.chkEtiquetaIdentificacao, &dialogo.chkEtiquetaCouro}) {
    auto* c = new QCheckBox(QString::fromStdString(caixa->caption), &d);
    c->setObjectName(QString::fromStdString(caixa->name));
    c->setChecked(caixa->checked);
    c->setGeometry(16, kTop + 30 * i, 280, 24);
    caixas[i++] = c;
  }
  d.exec();
  // The choice is read however the dialog closes: the reprint asks for the labels ticked.
  dialogo.chkEtiquetaIdentificacao.checked = caixas[0]->isChecked();
  dialogo.chkEtiquetaCouro.checked = caixas[1]->isChecked();
}

station::DialogResult mostraImpressora(station::TF_Impressora& dialogo, QWidget* parent) {
  Dialogo d(dialogo.Caption, "F_Impressora", 240, 110, parent);
  QComboBox* porta = lista(&d, dialogo.cbPortaImpressao, kTop);
  porta->setFocus();
  // On Cancel the logic's itemIndex keeps its starting value.
  if (d.exec() != QDialog::Accepted) return station::DialogResult::Cancel;
  leLista(porta, dialogo.cbPortaImpressao);
  return station::DialogResult::Ok;
}

station::DialogResult mostraImpressoraCouro(station::TF_ImpressoraCouro& dialogo, QWidget* parent) {
  Dialogo d(dialogo.Caption, "F_ImpressoraCouro", 240, 160, parent);
  QComboBox* porta = lista(&d, dialogo.cbPortaImpressao, kTop);
  QComboBox* couro = lista(&d, dialogo.cbPortaImpressaoEtqCouro, kTop + 52);
  porta->setFocus();
  if (d.exec() != QDialog::Accepted) return station::DialogResult::Cancel;
  // Both choices are read only after acceptance, so a cancel changes neither.
  leLista(porta, dialogo.cbPortaImpressao);
  leLista(couro, dialogo.cbPortaImpressaoEtqCouro);
  return station::DialogResult::Ok;
}

} // namespace pcr1::ui
