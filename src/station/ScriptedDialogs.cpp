#include "station/ScriptedDialogs.h"

#include "database/Value.h"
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
