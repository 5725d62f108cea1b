#pragma once

#include <exception>
#include <functional>
#include <string>

namespace pcr1::labels {

class TF_PortaImpressao7;
class TF_ImpressaoGRF7_Enviar;

// What the printer-graphics windows show of their own: message dialogs, the error box and
// their two modal sub-windows. The station hands in its dialogs; tests answer from a script.
class GrfDialogs {
public:
  enum class Tipo { Informacao, Aviso, Erro };

  virtual ~GrfDialogs() = default;
  // A message dialog with one OK button.
  virtual void Mensagem(const std::string& texto, Tipo tipo) = 0;
  // The framework's error box, for a failure that ended an event.
  virtual void Erro(const std::string& texto) = 0;
  // The port dialog, modal; it keeps its own result.
  virtual void PortaImpressao(TF_PortaImpressao7& dialogo) = 0;
  // The send window, modal.
  virtual void Enviar(TF_ImpressaoGRF7_Enviar& janela) = 0;

  // Runs one event of a window (a click); a failure ends the event in the error box and the
  // window stays as it was left.
  void Executa(const std::function<void()>& evento) {
    try {
      evento();
    } catch (const std::exception& e) {
      Erro(e.what());
    }
  }
};

} // namespace pcr1::labels
