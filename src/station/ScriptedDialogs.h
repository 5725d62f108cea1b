#pragma once

#include "station/StationDialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace pcr1::station {

// Dialogs answered from a script: each modal takes the next queued answer, or its default
// (OK, cancel, empty) when none is queued. Everything shown is recorded. The headless station
// and the tests use it.
class ScriptedDialogs : public StationDialogs {
public:
  struct Shown {
    std::string kind; // "notice", "message", "input", "error", ...
    std::string text;
    std::string title;
  };

  void queueAnswer(std::string answer) { answers_.push_back(std::move(answer)); }
  // What was shown since the last call.
  std::vector<Shown> takeShown();
  const std::vector<Shown>& shown() const { return shown_; }

  void MostraAviso(const std::string& texto, int tamanhoFonte) override;
  DialogResult MessageBox(const std::string& texto, const std::string& titulo, MessageButtons botoes,
                          MessageKind tipo) override;
  std::optional<std::string> InputBox(const std::string& titulo, const std::string& pergunta,
                                      const std::string& padrao) override;
  void ShowError(const std::string& texto) override;
  // Answer: the ID_LOTE_ABATE of the row to pick, or "cancel" (the default).
  DialogResult PesquisaLote(TF_PontoControlePesquisaLote& dialogo) override;
  // Answer: the labels to tick, "identificacao" and/or "couro" separated by "|" (or "none").
  void SelecionarEtiqueta(TF_PontoControleRastreabilidade1SelecionarEtiqueta& dialogo) override;
  // Answer: the port, or for the two-list dialog "IDENTIFICATION|LEATHER"; "cancel" (the default).
  DialogResult Impressora(TF_Impressora& dialogo) override;
  DialogResult ImpressoraCouro(TF_ImpressoraCouro& dialogo) override;
  // The GRF upload window. Answer: what the operator does in it, in order, separated by "|":
  // "todos", "nenhum", "inverter" (the selection buttons), "marca:ID" / "desmarca:ID" (a
  // package), "porta", "arquivos", "sair". It is always left with "&Sair" at the end.
  void ImpressaoGRF(labels::TF_ImpressaoGRF7& janela) override;
  // Answer: the port to type before "&OK"; "cancel" (the default) closes without saving.
  void PortaImpressao(labels::TF_PortaImpressao7& dialogo) override;
  // Answer: "enviar", "marca:ID" / "desmarca:ID" (a file), separated by "|"; the default
  // closes without sending. Each send records its log lines as a "grf log" entry.
  void ImpressaoGRFEnviar(labels::TF_ImpressaoGRF7_Enviar& janela) override;
  // A reader's port setup. Answer: "cancel" (the default), or the settings as the port
  // settings file words them, "PORT|BAUD|DATABITS|STOPBITS|PARITY|FLOW", from the left (a part
  // left out or not understood keeps what the port had).
  DialogResult PortaLeitor(peripherals::PortSettings& porta) override;

protected:
  // The next queued answer, if any.
  std::optional<std::string> nextAnswer();
  void record(std::string kind, std::string text, std::string title = {});

private:
  std::deque<std::string> answers_;
  std::vector<Shown> shown_;
};

} // namespace pcr1::station
