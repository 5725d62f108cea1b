#pragma once

#include "station/StationDialogs.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pcr1::ui {

// The station's modal things as Qt dialogs over the station window.
class QtStationDialogs final : public station::StationDialogs {
public:
  // The window the dialogs belong to (centred over it); none: centred on the screen.
  void setParentWindow(QWidget* parent) { parent_ = parent; }
  // Runs after every dialog closes, so the station window shows its state before the station
  // goes on (the view draws the form here).
  std::function<void()> afterDialog;

  void MostraAviso(const std::string& texto, int tamanhoFonte) override;
  station::DialogResult MessageBox(const std::string& texto, const std::string& titulo, station::MessageButtons botoes,
                                   station::MessageKind tipo) override;
  std::optional<std::string> InputBox(const std::string& titulo, const std::string& pergunta,
                                      const std::string& padrao) override;
  void ShowError(const std::string& texto) override;
  station::DialogResult PesquisaLote(station::TF_PontoControlePesquisaLote& dialogo) override;
  void SelecionarEtiqueta(station::TF_PontoControleRastreabilidade1SelecionarEtiqueta& dialogo) override;
  station::DialogResult Impressora(station::TF_Impressora& dialogo) override;
  station::DialogResult ImpressoraCouro(station::TF_ImpressoraCouro& dialogo) override;
  // The printer-graphics windows; the port dialog and the send window open over the window
  // that asked for them.
  void ImpressaoGRF(labels::TF_ImpressaoGRF7& janela) override;
  void PortaImpressao(labels::TF_PortaImpressao7& dialogo) override;
  void ImpressaoGRFEnviar(labels::TF_ImpressaoGRF7_Enviar& janela) override;
  // A reader's serial port setup.
  station::DialogResult PortaLeitor(peripherals::PortSettings& porta) override;

private:
  void closed();

  QPointer<QWidget> parent_;
};

} // namespace pcr1::ui
