/*
 * Answers the station's dialogs from a queue of scripted text answers instead of a screen. Each
 * dialog first records what it showed (kind, text, title) in shown_, which takeShown drains for
 * the state line, then takes at most one answer from the front of the queue. Simple boxes map that
 * answer to a result, while form-like dialogs split it on '|' into items that become selections or
 * button clicks on the real dialog object. With the queue empty, each dialog takes its cancel,
 * fallback or leave-as-is path.
 */
#include "station/ScriptedDialogs.h"

#include "database/Value.h"
#include "labels/TF_ImpressaoGRF7.h"
#include "labels/TF_ImpressaoGRF7_Enviar.h"
#include "labels/TF_PortaImpressao7.h"
#include "peripherals/PortSettings.h"
#include "station/TF_Impressora.h"
#include "station/TF_PontoControlePesquisaLote.h"

namespace pcr1::station {

// The swap hands over the recorded dialogs and leaves shown_ empty, so each dialog appears in one
// state line only.
std::vector<ScriptedDialogs::Shown> ScriptedDialogs::takeShown() {
  std::vector<Shown> out;
  out.swap(shown_);
  return out;
}

std::optional<std::string> ScriptedDialogs::nextAnswer() {
  if (answers_.empty()) return std::nullopt;
  std::string a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

void ScriptedDialogs::record(std::string kind, std::string text, std::string title) {
  shown_.push_back({std::move(kind), std::move(text), std::move(title)});
}

void ScriptedDialogs::MostraAviso(const std::string& texto, int) {
  record("notice", texto);
  // The answer is consumed and discarded so that the next dialog gets the next one.
  nextAnswer(); // "ok": the notice has only one answer
}

DialogResult ScriptedDialogs::MessageBox(const std::string& texto, const std::string& titulo, MessageButtons botoes,
                                         MessageKind) {
  record("message", texto, titulo);
  const auto a = nextAnswer();
  // Ok for an Ok box, No for a Yes/No box, Cancel for any other button set; also returned for an
  // answer that is not one of the four exact lower-case words.
  const DialogResult fallback = botoes == MessageButtons::Ok      ? DialogResult::Ok
                                : botoes == MessageButtons::YesNo ? DialogResult::No
                                                                  : DialogResult::Cancel;
  if (!a) return fallback;
  if (*a == "ok") return DialogResult::Ok;
  if (*a == "yes") return DialogResult::Yes;
  if (*a == "no") return DialogResult::No;
  if (*a == "cancel") return DialogResult::Cancel;
  return fallback;
}

std::optional<std::string> ScriptedDialogs::InputBox(const std::string& titulo, const std::string& pergunta,
                                                     const std::string&) {
  record("input", pergunta, titulo);
  auto a = nextAnswer();
  // Only the exact word "cancel" cancels; with no answer left the box returns an empty string, not
  // a cancel.
  if (a && *a == "cancel") return std::nullopt;
  return a ? *a : std::string();
}

void ScriptedDialogs::ShowError(const std::string& texto) { record("error", texto); }

} // namespace pcr1::station

namespace pcr1::station {

DialogResult ScriptedDialogs::PesquisaLote(TF_PontoControlePesquisaLote& dialogo) {
  // The text is the lot count, for example "3 lotes".
  record("lot search", std::to_string(dialogo.linhas.size()) + " lotes", dialogo.Caption);
  const auto a = nextAnswer();
  double id = 0;
  // A missing answer, a non-numeric one or an id that SelecionaLote rejects all close the dialog
  // through Sair and report Cancel.
  if (!a || !database::parseNumber(*a, id) || !dialogo.SelecionaLote(database::Value(id))) {
    dialogo.ClicaSair();
    return DialogResult::Cancel;
  }
  dialogo.ClicaOk();
  return DialogResult::Ok;
}

} // namespace pcr1::station

namespace pcr1::station {

namespace {

// Splits on every '|': "a|b" gives {"a","b"}, "a|" gives {"a",""} and "" gives {""}, so the result
// always holds at least one item.
std::vector<std::string> itens(const std::string& resposta) {
  std::vector<std::string> out;
  std::size_t inicio = 0;
  while (true) {
    const auto fim = resposta.find('|', inicio);
    out.push_back(resposta.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    if (fim == std::string::npos) return out;
    inicio = fim + 1;
  }
}

std::string minusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

} // namespace

void ScriptedDialogs::SelecionarEtiqueta(TF_PontoControleRastreabilidade1SelecionarEtiqueta& dialogo) {
  record("label choice", "", dialogo.Caption);
  const auto a = nextAnswer();
  if (!a) return;
  // Any answer clears both boxes first, so only the labels it names end checked; an answer naming
  // neither leaves both unchecked.
  dialogo.chkEtiquetaIdentificacao.checked = false;
  dialogo.chkEtiquetaCouro.checked = false;
  for (const auto& item : itens(minusculas(*a))) {
    if (item == "identificacao" || item == "etiqueta identificação") dialogo.chkEtiquetaIdentificacao.checked = true;
    if (item == "couro" || item == "etiqueta couro") dialogo.chkEtiquetaCouro.checked = true;
  }
}

DialogResult ScriptedDialogs::Impressora(TF_Impressora& dialogo) {
  record("printer", dialogo.cbPortaImpressao.Text(), dialogo.Caption);
  const auto a = nextAnswer();
  if (!a || *a == "cancel") return DialogResult::Cancel;
  // Only the first item is used; it always exists because itens never returns an empty list.
  const auto portas = itens(*a);
  // The port is looked up on a copy, and the dialog's list is replaced only when the port was
  // found (itemIndex >= 0); an unknown port keeps the shown one yet still returns Ok.
  PortaLista escolha = dialogo.cbPortaImpressao;
  escolha.Seleciona(portas[0]);
  if (escolha.itemIndex >= 0) dialogo.cbPortaImpressao = escolha;
  return DialogResult::Ok;
}

DialogResult ScriptedDialogs::ImpressoraCouro(TF_ImpressoraCouro& dialogo) {
  // The recorded text joins both current ports, for example "COM1|COM2".
  record("printer", dialogo.cbPortaImpressao.Text() + "|" + dialogo.cbPortaImpressaoEtqCouro.Text(), dialogo.Caption);
  const auto a = nextAnswer();
  if (!a || *a == "cancel") return DialogResult::Cancel;
  const auto portas = itens(*a);
  PortaLista* listas[2] = {&dialogo.cbPortaImpressao, &dialogo.cbPortaImpressaoEtqCouro};
  // Up to two items are used; a single item changes only the identification printer's list.
  for (std::size_t i = 0; i < 2 && i < portas.size(); ++i) {
    PortaLista escolha = *listas[i];
    escolha.Seleciona(portas[i]);
    if (escolha.itemIndex >= 0) *listas[i] = escolha;
  }
  return DialogResult::Ok;
}

} // namespace pcr1::station

namespace pcr1::station {

namespace {

// "marca:ID" / "desmarca:ID": the ID, when the action is one of the two.
std::optional<std::pair<bool, double>> marcacao(const std::string& acao) {
  // rfind at position 0 tests the prefix: "marca:42" gives {true, 42}, while "desmarca:7" does not
  // start with "marca:", so only the second prefix matches it.
  for (const auto& [prefixo, marca] : {std::pair{"marca:", true}, std::pair{"desmarca:", false}}) {
    const std::string p = prefixo;
    double id = 0;
    if (acao.rfind(p, 0) == 0 && database::parseNumber(acao.substr(p.size()), id)) return std::pair{marca, id};
  }
  return std::nullopt;
}

std::vector<std::string> acoes(const std::optional<std::string>& resposta) {
  // No answer means no actions.
  return resposta ? itens(minusculas(*resposta)) : std::vector<std::string>{};
}

} // namespace

void ScriptedDialogs::ImpressaoGRF(labels::TF_ImpressaoGRF7& janela) {
  std::string marcados;
  // The recorded text lists the selected package ids, joined by '|'.
  for (const auto& p : janela.Q_Grf)
    if (p.SELECIONADO == 1) marcados += (marcados.empty() ? "" : "|") + p.ID_PACOTE_GRF.asText();
  record("grf upload", marcados, janela.Caption);
  for (const auto& acao : acoes(nextAnswer())) {
    // Each action runs through Executa; "arquivos" is ignored while the confirm button is
    // disabled, and a marca/desmarca action applies to every row carrying that id.
    janela.dialogs().Executa([&] {
      if (acao == "todos")
        janela.b_SelecionarTodosClick();
      else if (acao == "nenhum")
        janela.b_DesmarcarTodosClick();
      else if (acao == "inverter")
        janela.b_InverterSelecaoClick();
      else if (acao == "porta")
        janela.btnPortaClick();
      else if (acao == "arquivos" && janela.btnConfirmar.enabled)
        janela.btnConfirmarClick();
      else if (acao == "sair")
        janela.B_SairClick();
      else if (const auto m = marcacao(acao))
        for (std::size_t i = 0; i < janela.Q_Grf.size(); ++i)
          if (janela.Q_Grf[i].ID_PACOTE_GRF.asFloat() == m->second) janela.MarcaPacote(i, m->first);
    });
    // Stops as soon as an action closed the window; otherwise a Sair click is always issued after
    // the last action.
    if (janela.Fechada) return;
  }
  janela.dialogs().Executa([&] { janela.B_SairClick(); });
}

void ScriptedDialogs::PortaImpressao(labels::TF_PortaImpressao7& dialogo) {
  record("port", dialogo.ComboBox1.Text, dialogo.Caption);
  const auto a = nextAnswer();
  if (!a || *a == "cancel") return;
  // The answer replaces the combo text verbatim before OK is clicked; "cancel" or no answer
  // returns without clicking OK.
  dialogo.ComboBox1.Text = *a;
  dialogo.dialogs().Executa([&] { dialogo.B_OKClick(); });
}

void ScriptedDialogs::ImpressaoGRFEnviar(labels::TF_ImpressaoGRF7_Enviar& janela) {
  std::string arquivos;
  for (const auto& a : janela.Q_GrfItem) arquivos += (arquivos.empty() ? "" : "|") + a.NOME_ARQUIVO;
  record("grf send", arquivos, janela.Caption);
  for (const auto& acao : acoes(nextAnswer())) {
    janela.dialogs().Executa([&] {
      // After confirming, the memo lines are recorded as a separate "grf log" entry joined by
      // newlines; unlike the upload window, no closing click follows the actions.
      if (acao == "enviar") {
        janela.btnConfirmarClick();
        std::string log;
        for (const auto& linha : janela.Memo1) log += (log.empty() ? "" : "\n") + linha;
        record("grf log", log, janela.Caption);
      } else if (const auto m = marcacao(acao)) {
        for (std::size_t i = 0; i < janela.Q_GrfItem.size(); ++i)
          if (janela.Q_GrfItem[i].ID_ARQUIVOS_GRF.asFloat() == m->second) janela.MarcaArquivo(i, m->first);
      }
    });
  }
}

} // namespace pcr1::station

namespace pcr1::station {

// The answer reads "port|baud|data bits|stop|parity|flow", for example "COM3|9600|8", which sets
// the first three; an empty or invalid field keeps the current setting.
DialogResult ScriptedDialogs::PortaLeitor(peripherals::PortSettings& porta) {
  record("port setup", porta.Port);
  const auto a = nextAnswer();
  if (!a || *a == "cancel") return DialogResult::Cancel;
  std::vector<std::string> partes;
  for (std::size_t inicio = 0;;) {
    const auto fim = a->find('|', inicio);
    partes.push_back(a->substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  const auto numero = [](const std::string& s, int& out) {
    double d = 0;
    // A baud rate counts only from 1 to 4,000,000, and a fractional one is truncated.
    if (database::parseNumber(s, d) && d >= 1 && d <= 4'000'000) out = static_cast<int>(d);
  };
  if (!partes[0].empty()) porta.Port = partes[0];
  if (partes.size() > 1) numero(partes[1], porta.BaudRate);
  // Data bits must be a single digit from 5 to 8.
  if (partes.size() > 2 && partes[2].size() == 1 && partes[2][0] >= '5' && partes[2][0] <= '8')
    porta.DataBits = partes[2][0] - '0';
  // An unrecognised stop-bits, parity or flow-control word keeps the current setting.
  if (partes.size() > 3) porta.stopBits = peripherals::stopBitsFromWord(partes[3]).value_or(porta.stopBits);
  if (partes.size() > 4) porta.parity = peripherals::parityFromWord(partes[4]).value_or(porta.parity);
  if (partes.size() > 5) porta.flowControl = peripherals::flowControlFromWord(partes[5]).value_or(porta.flowControl);
  return DialogResult::Ok;
}

} // namespace pcr1::station
