// How events reach the handlers: key preview, focus changes, typing, clicks, list choices.

#include "station/TF_PontoControleRastreabilidade1.h"

#include <algorithm>
#include <stdexcept>

namespace pcr1::station {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "Fê" is 3 bytes
// and 2 characters.
int characters(const std::string& s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// Byte offset of the character at `index`.
std::size_t offsetOf(const std::string& s, int index) {
  // An index at or past the end gives the string's size. For "Fê", index 1 gives byte 1 and index
  // 2 gives 3.
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (n == index) return i;
    ++n;
  }
  return s.size();
}

// Converts byte by byte. In the default C locale only a to z change, so accented letters keep
// their case.
std::string upperAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

} // namespace

// Counts nesting so that only the outermost event drains the deferred queue once it ends. Abort
// and other standard exceptions end just this event.
void TF_PontoControleRastreabilidade1::RunEvent(const std::function<void()>& event) {
  ++profundidadeEvento_;
  try {
    event();
  } catch (const Abort&) {
    // Already explained to the operator.
  } catch (const std::exception& e) {
    // A failure ends the event; the screen keeps its state.
    dialogs_.ShowError(e.what());
  }
  --profundidadeEvento_;
  if (profundidadeEvento_ == 0) executaPendentes();
}

// While the station is busy, the event is queued and true tells the caller to return. Each queued
// lambda calls its public method again, so it passes this check once more.
bool TF_PontoControleRastreabilidade1::adia(std::function<void()> evento) {
  if (ocupado_ == 0) return false;
  pendentes_.push_back(std::move(evento));
  return true;
}

void TF_PontoControleRastreabilidade1::executaPendentes() {
  // Each waiting event runs as if it had just arrived; one that finds the station busy again
  // goes back to the end of the queue, behind nothing that came before it.
  while (ocupado_ == 0 && !pendentes_.empty()) {
    std::function<void()> evento = std::move(pendentes_.front());
    pendentes_.pop_front();
    ++profundidadeEvento_;
    try {
      evento();
    } catch (const Abort&) {
    } catch (const std::exception& e) {
      dialogs_.ShowError(e.what());
    }
    --profundidadeEvento_;
  }
}

// Walks from the control up its parent names; a hidden or disabled ancestor blocks focus, as for
// edtSequenciaAbate while PanelSequenciaAbate is hidden. An unknown name gives false.
bool TF_PontoControleRastreabilidade1::podeFocar(const std::string& name) {
  for (Control* c = control(name); c != nullptr; c = c->parent.empty() ? nullptr : control(c->parent))
    if (!c->visible || !c->enabled) return false;
  return control(name) != nullptr;
}

bool TF_PontoControleRastreabilidade1::habilitado(const std::string& name) {
  // Only the enabled state counts: a field put away (hidden) by its own key still gets the rest
  // of that keystroke.
  for (Control* c = control(name); c != nullptr; c = c->parent.empty() ? nullptr : control(c->parent))
    if (!c->enabled) return false;
  return control(name) != nullptr;
}

// The old field's exit runs before the new field's enter. Focusing the current name does nothing,
// and an empty name only runs the old field's exit.
void TF_PontoControleRastreabilidade1::SetFocus(const std::string& name) {
  if (name == focused) return;
  if (!name.empty() && !podeFocar(name)) throw std::runtime_error("Cannot focus a disabled or invisible window");
  const std::string anterior = focused;
  if (!anterior.empty()) exitHandler(anterior);
  focused = name;
  if (!name.empty()) enterHandler(name);
}

void TF_PontoControleRastreabilidade1::UserFocus(const std::string& name) {
  // Unlike SetFocus, a field that cannot take the focus is ignored without an error.
  if (adia([this, name] { UserFocus(name); })) return;
  RunEvent([&] {
    if (podeFocar(name)) SetFocus(name);
  });
}

void TF_PontoControleRastreabilidade1::enterHandler(const std::string& name) {
  Control* c = control(name);
  // Editable fields take keys themselves. exitHandler turns the window's preview back on, and
  // since it runs first, the new field's setting wins.
  if (c != nullptr && c->editable()) KeyPreview = false;
  // Edits select their whole text when they take the focus, so typing replaces it.
  if (c != nullptr && (c->kind == ControlKind::Edit || c->kind == ControlKind::NumEdit))
    static_cast<Edit*>(c)->selectAll();
  campoEntrou(name);
}

void TF_PontoControleRastreabilidade1::exitHandler(const std::string& name) {
  Control* c = control(name);
  if (c != nullptr && c->editable()) KeyPreview = true;
  campoSaiu(name);
}

void TF_PontoControleRastreabilidade1::SetText(Edit& edit, const std::string& text) {
  if (edit.text == text) return;
  edit.text = text;
  // The caret is clamped to the new length: selStart 5 with text "AB" becomes 2.
  edit.selStart = std::min(edit.selStart, characters(text));
  edit.selLength = 0;
  campoMudou(edit.name);
}

void TF_PontoControleRastreabilidade1::typeInto(Edit& edit, const std::string& ch) {
  if (edit.readOnly) return;
  std::string text = edit.text;
  const int n = characters(text);
  int start = std::clamp(edit.selStart, 0, n);
  const int len = std::clamp(edit.selLength, 0, n - start);
  // Backspace removes the selection if there is one, otherwise the character before the caret.
  if (ch == "\b") {
    if (len > 0) {
      text.erase(offsetOf(text, start), offsetOf(text, start + len) - offsetOf(text, start));
    } else if (start > 0) {
      text.erase(offsetOf(text, start - 1), offsetOf(text, start) - offsetOf(text, start - 1));
      --start;
    }
  } else {
    const std::string c = edit.upperCase ? upperAscii(ch) : ch;
    text.erase(offsetOf(text, start), offsetOf(text, start + len) - offsetOf(text, start));
    // The limit is tested after the selection is removed. In edtSexo with "M" selected, typing F
    // gives "F"; with the caret after an unselected "M", the key is dropped and nothing changes.
    if (edit.maxLength > 0 && characters(text) >= edit.maxLength) return;
    text.insert(offsetOf(text, start), c);
    start += characters(c);
  }
  edit.selStart = start;
  edit.selLength = 0;
  if (text != edit.text) {
    edit.text = text;
    campoMudou(edit.name);
  }
}

std::vector<std::string> TF_PontoControleRastreabilidade1::ordemTabulacao() const {
  return {"edtBrinco",   "btnConfirma",       "edtCracha",    "edtIdentificadorRFID", "edtSexo",
          "edtIdade",    "edtSequenciaAbate", "dblkRaca",     "dblkDesclassificacao", "DBLkGenero",
          "dblkCarimbo", "DBLkTipificacao",   "DBLkQualidade"};
}

void TF_PontoControleRastreabilidade1::FocaProximo() {
  const auto ordem = ordemTabulacao();
  const auto atual = std::find(ordem.begin(), ordem.end(), focused);
  // A focus outside the list starts at its first name. The search wraps around, and if only the
  // current field can take focus, the focus stays where it is.
  const std::size_t inicio = atual == ordem.end() ? 0 : static_cast<std::size_t>(atual - ordem.begin()) + 1;
  for (std::size_t i = 0; i < ordem.size(); ++i) {
    const std::string& nome = ordem[(inicio + i) % ordem.size()];
    if (podeFocar(nome)) {
      SetFocus(nome);
      return;
    }
  }
}

void TF_PontoControleRastreabilidade1::KeyDown(int key, ShiftState shift) {
  if (adia([this, key, shift] { KeyDown(key, shift); })) return;
  RunEvent([&] {
    // The message goes to the control that had the focus when the key came, whatever the
    // window's handler does with the focus meanwhile.
    const std::string alvo = focused;
    // A field whose panel the screen preparation disabled keeps the focus but takes no keys:
    // the window's handlers get them, as when no field has the focus.
    const bool campoRecebe = !alvo.empty() && habilitado(alvo);
    int k = key;
    // A handler sets k to 0 to consume the key. FormKeyDown sees it first while KeyPreview is on
    // or when no field takes keys.
    if (KeyPreview || !campoRecebe) FormKeyDown(k, shift);
    if (k == 0 || !campoRecebe) return;
    campoKeyDown(alvo, k, shift);
    if (k == 0) return;
    Control* c = control(alvo);
    if (c != nullptr && c->kind == ControlKind::Lookup && (k == VK_UP || k == VK_DOWN)) {
      auto* lista = static_cast<LookupList*>(c);
      if (lista->rows.empty()) return;
      int r = lista->rowOfKey(lista->selectedKey);
      // Both ends clamp, so Down on the last row stays there. A key absent from the rows (a
      // negative row) sends both Down and Up to row 0.
      r = std::clamp(k == VK_DOWN ? r + 1 : std::max(r - 1, 0), 0, static_cast<int>(lista->rows.size()) - 1);
      lista->selectedKey = lista->value(static_cast<std::size_t>(r), lista->keyField);
    } else if (c != nullptr && (c->kind == ControlKind::Edit || c->kind == ControlKind::NumEdit) && k == VK_DELETE) {
      auto* e = static_cast<Edit*>(c);
      // Delete becomes a backspace over the existing selection, or over a one-character selection
      // after the caret.
      if (e->selLength == 0 && e->selStart < characters(e->text)) e->selLength = 1;
      if (e->selLength > 0) typeInto(*e, "\b");
    } else if (c != nullptr && (c->kind == ControlKind::Edit || c->kind == ControlKind::NumEdit) &&
               (k == VK_LEFT || k == VK_RIGHT || k == VK_HOME || k == VK_END)) {
      auto* e = static_cast<Edit*>(c);
      const int n = characters(e->text);
      e->selStart = k == VK_HOME ? 0 : k == VK_END ? n : std::clamp(e->selStart + (k == VK_LEFT ? -1 : 1), 0, n);
      e->selLength = 0;
    } else if (k == VK_TAB) {
      FocaProximo();
    }
  });
}

void TF_PontoControleRastreabilidade1::KeyPress(const std::string& ch) {
  if (adia([this, ch] { KeyPress(ch); })) return;
  RunEvent([&] {
    const std::string alvo = focused;
    const bool campoRecebe = !alvo.empty() && habilitado(alvo);
    std::string c = ch;
    if (KeyPreview || !campoRecebe) FormKeyPress(c);
    if (c.empty() || !campoRecebe) return;
    campoKeyPress(alvo, c);
    // Enter is never typed into the text.
    if (c.empty() || c == "\r") return;
    Control* ctl = control(alvo);
    if (ctl != nullptr && (ctl->kind == ControlKind::Edit || ctl->kind == ControlKind::NumEdit))
      typeInto(*static_cast<Edit*>(ctl), c);
  });
}

void TF_PontoControleRastreabilidade1::Click(const std::string& name) {
  if (adia([this, name] { Click(name); })) return;
  RunEvent([&] {
    Control* c = control(name);
    // Clicks on unknown or unfocusable controls are dropped. A click does not move the focus.
    if (c == nullptr || !podeFocar(name)) return;
    clicou(name);
  });
}

void TF_PontoControleRastreabilidade1::SelectRow(const std::string& list, const database::Value& key) {
  if (adia([this, list, key] { SelectRow(list, key); })) return;
  RunEvent([&] {
    Control* c = control(list);
    if (c == nullptr || c->kind != ControlKind::Lookup || !podeFocar(list)) return;
    auto* lista = static_cast<LookupList*>(c);
    // Keys absent from the rows are ignored. The list takes the focus before its key changes, so
    // the enter and exit handlers run first.
    if (lista->rowOfKey(key) < 0) return;
    if (focused != list) SetFocus(list);
    lista->selectedKey = key;
    lista->droppedDown = false;
    listaFechou(list);
  });
}

void TF_PontoControleRastreabilidade1::CheckItem(const std::string& list, const std::string& item, bool checked) {
  if (adia([this, list, item, checked] { CheckItem(list, item, checked); })) return;
  RunEvent([&] {
    if (list != dblkDesclassificacao.name || !podeFocar(list)) return;
    if (focused != list) SetFocus(list);
    // Every item with that text is updated.
    for (auto& i : dblkDesclassificacao.items)
      if (i.text == item) i.checked = checked;
  });
}

void TF_PontoControleRastreabilidade1::TimerTick(const std::string& timer) {
  if (adia([this, timer] { TimerTick(timer); })) return;
  RunEvent([&] {
    // Handles only TimerLimpaMensagem, and only while it is enabled. Ticks that arrive while the
    // station is busy wait in the queue.
    if (timer == TimerLimpaMensagem.name && TimerLimpaMensagem.enabled) TimerLimpaMensagemTimer();
  });
}

} // namespace pcr1::station
