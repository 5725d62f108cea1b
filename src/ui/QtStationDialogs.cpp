/*
 * Answers each station dialog request with a Qt dialog or a view's mostra, parented to the station
 * window, then calls closed() so afterDialog can redraw the station before it goes on. Qt buttons
 * are mapped back to DialogResult values. Message and error boxes show their text as plain text
 * with Portuguese button labels. parent_ is a QPointer, so once the window is destroyed it reads
 * as null and dialogs open without a parent.
 */
#include "ui/QtStationDialogs.h"

#include "ui/PesquisaLoteView.h"
#include "ui/PortaLeitorDialog.h"
#include "ui/PrinterDialogs.h"

#include "ui/EnviarGrfView.h"
#include "ui/ImpressaoGrfView.h"
#include "ui/PortaImpressaoView.h"

#include "ui/TF_Aviso.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pcr1::ui {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// An enum value outside the four cases gets no icon.
QMessageBox::Icon iconOf(station::MessageKind kind) {
  switch (kind) {
  case station::MessageKind::Information: return QMessageBox::Information;
  case station::MessageKind::Warning: return QMessageBox::Warning;
  case station::MessageKind::Error: return QMessageBox::Critical;
  case station::MessageKind::Confirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// The buttons in the operators' language, whatever translations the host loaded.
void addButtons(QMessageBox& box, station::MessageButtons buttons) {
  const auto add = [&](QMessageBox::StandardButton which, const char* text) {
    // addButton keeps the standard button's role, so only the label changes and standardButton
    // still recognises the button after a click.
    box.addButton(which)->setText(QString::fromUtf8(text));
  };
  switch (buttons) {
  case station::MessageButtons::Ok: add(QMessageBox::Ok, "OK"); break;
  case station::MessageButtons::OkCancel:
    add(QMessageBox::Ok, "OK");
    add(QMessageBox::Cancel, "Cancelar");
    break;
  case station::MessageButtons::YesNo:
    add(QMessageBox::Yes, "&Sim");
    add(QMessageBox::No, "&Não");
    break;
  case station::MessageButtons::YesNoCancel:
    add(QMessageBox::Yes, "&Sim");
    add(QMessageBox::No, "&Não");
    add(QMessageBox::Cancel, "Cancelar");
    break;
  }
}

// Any other value, such as NoButton when no standard button was clicked, gives None.
station::DialogResult resultOf(int button) {
  switch (button) {
  case QMessageBox::Ok: return station::DialogResult::Ok;
  case QMessageBox::Cancel: return station::DialogResult::Cancel;
  case QMessageBox::Yes: return station::DialogResult::Yes;
  case QMessageBox::No: return station::DialogResult::No;
  default: return station::DialogResult::None;
  }
}

} // namespace

// Without a callback set this does nothing.
void QtStationDialogs::closed() {
  if (afterDialog) afterDialog();
}

void QtStationDialogs::MostraAviso(const std::string& texto, int tamanhoFonte) {
  ui::MostraAviso(qs(texto), tamanhoFonte, false);
  closed();
}

station::DialogResult QtStationDialogs::MessageBox(const std::string& texto, const std::string& titulo,
                                                   station::MessageButtons botoes, station::MessageKind tipo) {
  QMessageBox box(iconOf(tipo), qs(titulo), qs(texto), QMessageBox::NoButton, parent_);
  box.setObjectName(QStringLiteral("MessageBox"));
  // Plain text, so a message holding "<" or "&" shows as written rather than being taken for rich
  // text.
  box.setTextFormat(Qt::PlainText);
  addButtons(box, botoes);
  box.exec();
  // A box closed without a click has no clicked button, which maps to NoButton and so to None.
  const station::DialogResult result = resultOf(box.standardButton(box.clickedButton()));
  closed();
  return result;
}

std::optional<std::string> QtStationDialogs::InputBox(const std::string& titulo, const std::string& pergunta,
                                                      const std::string& padrao) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent_, qs(titulo), qs(pergunta), QLineEdit::Normal, qs(padrao), &ok);
  // Called before the check, so the station is redrawn whether the input was confirmed or
  // cancelled.
  closed();
  // Cancel gives no value; an empty confirmed answer gives an empty string.
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

void QtStationDialogs::ShowError(const std::string& texto) {
  // The title is the application's display name, not a caller-given one.
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), qs(texto), QMessageBox::NoButton,
                  parent_);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setTextFormat(Qt::PlainText);
  addButtons(box, station::MessageButtons::Ok);
  box.exec();
  closed();
}

station::DialogResult QtStationDialogs::PesquisaLote(station::TF_PontoControlePesquisaLote& dialogo) {
  const station::DialogResult r = PesquisaLoteView::mostra(dialogo, parent_);
  closed();
  return r;
}

void QtStationDialogs::SelecionarEtiqueta(station::TF_PontoControleRastreabilidade1SelecionarEtiqueta& dialogo) {
  mostraSelecionarEtiqueta(dialogo, parent_);
  closed();
}

station::DialogResult QtStationDialogs::Impressora(station::TF_Impressora& dialogo) {
  const station::DialogResult r = mostraImpressora(dialogo, parent_);
  closed();
  return r;
}

station::DialogResult QtStationDialogs::ImpressoraCouro(station::TF_ImpressoraCouro& dialogo) {
  const station::DialogResult r = mostraImpressoraCouro(dialogo, parent_);
  closed();
  return r;
}

} // namespace pcr1::ui

namespace pcr1::ui {

namespace {

// A sub-window belongs to the modal window that opened it.
QWidget* janelaAtiva(QWidget* parent) {
  // A modal window open over the station, such as a printer-graphics window, becomes the parent;
  // with none open the station window is used.
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr ? modal : parent;
}

} // namespace

void QtStationDialogs::ImpressaoGRF(labels::TF_ImpressaoGRF7& janela) {
  // This window opens over the station window itself, not over the active modal one.
  ImpressaoGrfView::mostra(janela, parent_);
  closed();
}

void QtStationDialogs::PortaImpressao(labels::TF_PortaImpressao7& dialogo) {
  PortaImpressaoView::mostra(dialogo, janelaAtiva(parent_));
  closed();
}

void QtStationDialogs::ImpressaoGRFEnviar(labels::TF_ImpressaoGRF7_Enviar& janela) {
  EnviarGrfView::mostra(janela, janelaAtiva(parent_));
  closed();
}

station::DialogResult QtStationDialogs::PortaLeitor(peripherals::PortSettings& porta) {
  // `porta` is changed only when the dialog is accepted.
  const station::DialogResult r = PortaLeitorDialog::mostra(porta, parent_);
  closed();
  return r;
}

} // namespace pcr1::ui
