#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pcr1::labels {
class TF_ImpressaoGRF7;
class TF_ImpressaoGRF7_Enviar;
class TF_PortaImpressao7;
} // namespace pcr1::labels

namespace pcr1::peripherals {
struct PortSettings;
}

namespace pcr1::station {

class TF_PontoControlePesquisaLote;
class TF_Impressora;
class TF_ImpressoraCouro;
class TF_PontoControleRastreabilidade1SelecionarEtiqueta;

// Results of a message box, as the desktop numbers them.
enum class DialogResult { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageKind { Information, Warning, Error, Confirmation };

// Every modal thing the station shows. The Qt view shows real windows; the headless driver and
// the tests answer from a script.
class StationDialogs {
public:
  virtual ~StationDialogs() = default;
  // The notice dialog: a large centred message with one OK button.
  virtual void MostraAviso(const std::string& texto, int tamanhoFonte) = 0;
  virtual DialogResult MessageBox(const std::string& texto, const std::string& titulo, MessageButtons botoes,
                                  MessageKind tipo) = 0;
  // An input box: the answer, or nothing when cancelled.
  virtual std::optional<std::string> InputBox(const std::string& titulo, const std::string& pergunta,
                                              const std::string& padrao) = 0;
  // The framework's standard error box for an error that ended an event.
  virtual void ShowError(const std::string& texto) = 0;
  // The lot search dialog, modal: Ok with the chosen row current, or Cancel.
  virtual DialogResult PesquisaLote(TF_PontoControlePesquisaLote& dialogo) {
    (void)dialogo;
    return DialogResult::Cancel;
  }
  // The reprint label choice: the view ticks the boxes; it closes only with OK.
  virtual void SelecionarEtiqueta(TF_PontoControleRastreabilidade1SelecionarEtiqueta& dialogo) { (void)dialogo; }
  // The printer choice dialogs: Ok with the lists' selection, or Cancel.
  virtual DialogResult Impressora(TF_Impressora& dialogo) {
    (void)dialogo;
    return DialogResult::Cancel;
  }
  virtual DialogResult ImpressoraCouro(TF_ImpressoraCouro& dialogo) {
    (void)dialogo;
    return DialogResult::Cancel;
  }
  // The printer-graphics windows, modal: the upload window (shown after its FormShow ran; it
  // closes once left with "&Sair"), its port dialog and its send window. Each keeps its result.
  virtual void ImpressaoGRF(labels::TF_ImpressaoGRF7& janela) { (void)janela; }
  virtual void PortaImpressao(labels::TF_PortaImpressao7& dialogo) { (void)dialogo; }
  virtual void ImpressaoGRFEnviar(labels::TF_ImpressaoGRF7_Enviar& janela) { (void)janela; }
  // The serial port setup of a reader (port, baud rate, data bits, stop bits, parity, flow
  // control): Ok with `porta` changed as chosen, or Cancel with it untouched.
  virtual DialogResult PortaLeitor(peripherals::PortSettings& porta) {
    (void)porta;
    return DialogResult::Cancel;
  }
};

} // namespace pcr1::station
