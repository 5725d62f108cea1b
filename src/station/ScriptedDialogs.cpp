#include "station/ScriptedDialogs.h"

#include "database/Value.h"
#include "station/TF_Impressora.h"
#include "station/TF_PontoControlePesquisaLote.h"

namespace pcr1::station {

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
  nextAnswer(); // "ok": the notice has only one answer
}

DialogResult ScriptedDialogs::MessageBox(const std::string& texto, const std::string& titulo, MessageButtons botoes,
                                         MessageKind) {
  record("message", texto, titulo);
  const auto a = nextAnswer();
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
  if (a && *a == "cancel") return std::nullopt;
  return a ? *a : std::string();
}

void ScriptedDialogs::ShowError(const std::string& texto) { record("error", texto); }

} // namespace pcr1::station

namespace pcr1::station {

DialogResult ScriptedDialogs::PesquisaLote(TF_PontoControlePesquisaLote& dialogo) {
  record("lot search", std::to_string(dialogo.linhas.size()) + " lotes", dialogo.Caption);
  const auto a = nextAnswer();
  double id = 0;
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
  const auto portas = itens(*a);
  PortaLista escolha = dialogo.cbPortaImpressao;
  escolha.Seleciona(portas[0]);
  if (escolha.itemIndex >= 0) dialogo.cbPortaImpressao = escolha;
  return DialogResult::Ok;
}

DialogResult ScriptedDialogs::ImpressoraCouro(TF_ImpressoraCouro& dialogo) {
  record("printer", dialogo.cbPortaImpressao.Text() + "|" + dialogo.cbPortaImpressaoEtqCouro.Text(), dialogo.Caption);
  const auto a = nextAnswer();
  if (!a || *a == "cancel") return DialogResult::Cancel;
  const auto portas = itens(*a);
  PortaLista* listas[2] = {&dialogo.cbPortaImpressao, &dialogo.cbPortaImpressaoEtqCouro};
  for (std::size_t i = 0; i < 2 && i < portas.size(); ++i) {
    PortaLista escolha = *listas[i];
    escolha.Seleciona(portas[i]);
    if (escolha.itemIndex >= 0) *listas[i] = escolha;
  }
  return DialogResult::Ok;
}

} // namespace pcr1::station
