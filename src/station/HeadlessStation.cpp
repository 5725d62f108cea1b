/*
 * Drives the station form without a window. Text commands, one per line, become key presses,
 * reader packets, clicks and selections on the form, and after each command the form's state is
 * written as one JSON line. Given a descriptor, run polls the watched device descriptors alongside
 * the commands and calls their handlers through deliver. The loops in run and deliver stop as soon
 * as the form is hidden.
 */
#include "station/HeadlessStation.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <iostream>
#include <istream>
#include <ostream>

namespace pcr1::station {

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Only white and red get names; any other colour is written as decimals, so clBlue becomes
// "#0,0,255".
std::string colorName(Color c) {
  if (c == clWhite) return "white";
  if (c == clRed) return "red";
  return "#" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Splits UTF-8 text into characters.
std::vector<std::string> characters(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte alone sets the piece's length, so a stray continuation byte becomes a one-byte
    // piece and a sequence cut off at the end is kept short by substr.
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// One output line. Input lines, reader packets and plant data may hold bytes that are not
// UTF-8; they are written as U+FFFD so every line stays JSON.
std::string jsonLine(const nlohmann::json& j) {
  // No indentation, so the object stays on one line, and no ASCII escaping.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json valueJson(const database::Value& v) {
  switch (v.type()) {
  case database::Value::Type::Null: return nullptr;
  case database::Value::Type::Integer: return v.asInteger();
  case database::Value::Type::Float: return v.asFloat();
  default: return v.asText();
  }
}

} // namespace

KeyStroke keyForCharacter(const std::string& ch) {
  KeyStroke k;
  k.text = ch;
  // Only a one-byte character gets a virtual key: "a" gives 'A' without shift, and "A" the same
  // key with shift. Longer UTF-8 characters keep key 0 and carry only their text.
  if (ch.size() == 1) {
    const auto c = static_cast<unsigned char>(ch[0]);
    if (std::isalpha(c) != 0) {
      k.vk = std::toupper(c);
      k.shift.shift = std::isupper(c) != 0;
    } else if (std::isdigit(c) != 0 || c == ' ') {
      k.vk = c;
    } else {
      k.vk = 0xBD; // any punctuation key: the character is what counts
    }
  }
  return k;
}

// Modifier names before each '+' are read case-insensitively, so "Ctrl+Shift+A" works; an unknown
// modifier rejects the whole name. A '+' in last place ends the loop and stays in the key name,
// which then matches nothing.
std::optional<KeyStroke> parseKey(const std::string& nome) {
  KeyStroke k;
  std::string rest = nome;
  for (;;) {
    const auto plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    const std::string mod = lower(rest.substr(0, plus));
    if (mod == "shift")
      k.shift.shift = true;
    else if (mod == "ctrl" || mod == "control")
      k.shift.ctrl = true;
    else if (mod == "alt")
      k.shift.alt = true;
    else
      return std::nullopt;
    rest = rest.substr(plus + 1);
  }
  const std::string name = lower(rest);
  static const std::pair<const char*, int> named[] = {
      {"enter", VK_RETURN},   {"return", VK_RETURN}, {"tab", VK_TAB},   {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
      {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"left", VK_LEFT}, {"right", VK_RIGHT},   {"up", VK_UP},
      {"down", VK_DOWN},      {"home", VK_HOME},     {"end", VK_END},   {"space", VK_SPACE}};
  for (const auto& [n, vk] : named)
    if (name == n) k.vk = vk;
  // "f5" becomes VK_F1 + 4, while "f0" and "f13" are rejected. A lone "f" is too short for this
  // check and becomes the letter key below.
  if (k.vk == 0 && name.size() >= 2 && name[0] == 'f' && std::all_of(name.begin() + 1, name.end(), ::isdigit)) {
    // Any run of digits may follow the "F": one too long for an int is simply no key.
    int f = 0;
    if (std::from_chars(name.data() + 1, name.data() + name.size(), f).ec != std::errc() || f < 1 || f > 12)
      return std::nullopt;
    k.vk = VK_F1 + f - 1;
  }
  // A letter or digit carries text only without Ctrl or Alt, so "ctrl+s" is key 'S' with no
  // KeyPress.
  if (k.vk == 0 && rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0])) != 0) {
    k.vk = std::toupper(static_cast<unsigned char>(rest[0]));
    if (!k.shift.ctrl && !k.shift.alt)
      k.text = k.shift.shift ? std::string(1, static_cast<char>(std::toupper(rest[0]))) : rest;
  }
  if (k.vk == 0) return std::nullopt;
  // These keys carry their control character whatever the modifiers, except that Ctrl+Space has no
  // text.
  if (k.vk == VK_RETURN)
    k.text = "\r";
  else if (k.vk == VK_BACK)
    k.text = "\b";
  else if (k.vk == VK_SPACE && !k.shift.ctrl)
    k.text = " ";
  return k;
}

HeadlessStation::HeadlessStation(std::ostream& out) : out_(out) {}

// KeyPress follows KeyDown only for strokes with text, since an arrow or a Ctrl combination types
// nothing.
void HeadlessStation::press(const KeyStroke& k) {
  form_->KeyDown(k.vk, k.shift);
  if (!k.text.empty()) form_->KeyPress(k.text);
}

// An error line carries no state, and the form is left as it was.
void HeadlessStation::error(const std::string& message) {
  out_ << jsonLine(nlohmann::json{{"error", message}}) << std::endl;
}

void HeadlessStation::run(std::istream& in) {
  // Nothing has read standard input before the station, so its descriptor holds every line.
  if (&in == &std::cin) return run(STDIN_FILENO);
  // The first line shows the state before any command.
  writeState();
  std::string line;
  while (!hidden_ && std::getline(in, line)) handleLine(line);
}

// Each pass waits with no time limit for a command or a watched device. It serves ready devices
// first and then reads at most one chunk of commands.
void HeadlessStation::run(int input) {
  writeState();
  std::string pending;
  while (!hidden_) {
    // Rebuilt every pass because handlers may start or stop watching devices.
    std::vector<pollfd> fds{{input, POLLIN, 0}};
    for (const auto& [fd, ready] : watches_) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 1; i < fds.size() && !hidden_; ++i) {
      if ((fds[i].revents & POLLNVAL) != 0)
        watches_.erase(fds[i].fd); // closed without a word: nothing will ever come
      else if (fds[i].revents != 0)
        deliver(fds[i].fd);
    }
    if (fds[0].revents == 0 || hidden_) continue;
    char buffer[4096];
    const ssize_t n = ::read(input, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of input or any other read error ends the run; text after the last newline is still
    // handled as a final command.
    if (n <= 0) {
      if (!pending.empty()) handleLine(pending);
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    // A command that hides the form stops this loop, so any lines after it in the same chunk are
    // dropped.
    for (auto eol = pending.find('\n'); eol != std::string::npos && !hidden_; eol = pending.find('\n')) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      handleLine(line);
    }
  }
}

// Polls only the watched devices, waiting at most timeoutMs, and returns how many packets were
// handed over. The result is 0 when nothing is watched or ready or poll fails. Unlike run, it
// keeps an invalid descriptor in the watches.
int HeadlessStation::deliverReady(int timeoutMs) {
  std::vector<pollfd> fds;
  for (const auto& [fd, ready] : watches_) fds.push_back({fd, POLLIN, 0});
  if (fds.empty() || ::poll(fds.data(), fds.size(), timeoutMs) <= 0) return 0;
  int delivered = 0;
  for (const auto& p : fds)
    if (p.revents != 0 && (p.revents & POLLNVAL) == 0) delivered += deliver(p.fd);
  return delivered;
}

int HeadlessStation::deliver(int fd) {
  const auto it = watches_.find(fd);
  if (it == watches_.end()) return 0;
  // A copy: the handler may stop watching its device (a reader unplugged) and still have
  // packets to hand over.
  const std::function<bool()> ready = it->second;
  int delivered = 0;
  // The handler returns true each time it hands over a packet, and each packet is followed by its
  // own state line.
  while (!hidden_ && ready()) {
    ++delivered;
    writeState();
  }
  return delivered;
}

// Blank lines and lines starting with '#' are ignored. The verb is case-insensitive and the
// argument is trimmed; a failed command writes an error line and no state.
void HeadlessStation::handleLine(const std::string& raw) {
  const std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return;
  const auto space = line.find(' ');
  const std::string verb = lower(line.substr(0, space));
  const std::string arg = space == std::string::npos ? std::string() : trim(line.substr(space + 1));
  TF_PontoControleRastreabilidade1& f = *form_;
  if (verb == "key") {
    const auto k = parseKey(arg);
    if (!k) return error("unknown key: " + arg);
    press(*k);
  } else if (verb == "type") {
    for (const auto& ch : characters(arg)) press(keyForCharacter(ch));
  } else if (verb == "wedge") {
    // A keyboard-wedge reader types "X", the code and Enter.
    press(keyForCharacter("X"));
    for (const auto& ch : characters(arg)) press(keyForCharacter(ch));
    press(*parseKey("Enter"));
  } else if (verb == "scan") {
    if (arg.empty()) return error("scan needs a code");
    // scan and rfid hand the text straight to the form's packet handlers inside RunEvent,
    // bypassing the key path.
    f.RunEvent([&] { f.ComDataPacketPacket(arg); });
  } else if (verb == "rfid") {
    if (arg.empty()) return error("rfid needs a reading");
    f.RunEvent([&] { f.ComDataPacketRFIDPacket(arg); });
  } else if (verb == "click") {
    if (f.control(arg) == nullptr) return error("unknown control: " + arg);
    f.Click(arg);
  } else if (verb == "focus") {
    if (f.control(arg) == nullptr) return error("unknown control: " + arg);
    f.UserFocus(arg);
  } else if (verb == "select") {
    const auto sp = arg.find(' ');
    const std::string list = arg.substr(0, sp);
    Control* c = f.control(list);
    if (c == nullptr || c->kind != ControlKind::Lookup || sp == std::string::npos)
      return error("select takes a list and a key: " + arg);
    const std::string key = trim(arg.substr(sp + 1));
    auto* lookup = static_cast<LookupList*>(c);
    double number = 0;
    // A key that parses as a number is looked up as a number, so "select dblkRaca 3" looks for the
    // numeric key 3, not the text "3".
    const database::Value wanted = database::parseNumber(key, number) ? database::Value(number) : database::Value(key);
    if (lookup->rowOfKey(wanted) < 0) return error("no row with key " + key + " in " + list);
    f.SelectRow(list, wanted);
  } else if (verb == "check") {
    const auto sp = arg.find(' ');
    if (sp == std::string::npos || arg.substr(0, sp) != f.dblkDesclassificacao.name)
      return error("check takes the reason list and an item: " + arg);
    const std::string item = trim(arg.substr(sp + 1));
    // Toggles the named item. A name the list lacks is sent as checked, and when several items
    // share a name the last one decides.
    bool checked = true;
    for (const auto& i : f.dblkDesclassificacao.items)
      if (i.text == item) checked = !i.checked;
    f.CheckItem(f.dblkDesclassificacao.name, item, checked);
  } else if (verb == "answer") {
    // Only queued; no form event runs, but a state line still follows.
    dialogs_.queueAnswer(arg);
  } else if (verb == "tick") {
    // Fires only while the timer is enabled; otherwise the command changes nothing but still
    // writes state.
    if (f.TimerLimpaMensagem.enabled) f.TimerTick(f.TimerLimpaMensagem.name);
  } else if (verb != "state") {
    return error("unknown event: " + verb);
  }
  // The grid only on request: at ten thousand rows it would make every line a large one.
  writeState(verb == "state");
}

nlohmann::json HeadlessStation::state(bool withGrid) {
  TF_PontoControleRastreabilidade1& f = *form_;
  nlohmann::json fields = {
      {"edtBrinco", f.edtBrinco.text},
      {"edtCracha", f.edtCracha.text},
      {"edtIdentificadorRFID", f.edtIdentificadorRFID.text},
      {"edtSexo", f.edtSexo.text},
      {"edtIdade", f.edtIdade.text},
      {"edtDataAbate", f.edtDataAbate.text},
      {"lblDescricaoLote", f.lblDescricaoLote.caption},
      {"lblDescricaoQtd", f.lblDescricaoQtd.caption},
      {"lblDescricaoDestino", f.lblDescricaoDestino.caption},
      {"lblDescricaoSeqAbate", f.lblDescricaoSeqAbate.caption},
      {"lblDescricaoIdadeMeses", f.lblDescricaoIdadeMeses.caption},
  };
  // List fields report their selected key, not the displayed text.
  for (LookupList* l : {&f.dblkRaca, &f.DBLkGenero, &f.dblkCarimbo, &f.DBLkTipificacao, &f.DBLkQualidade})
    fields[l->name] = valueJson(l->selectedKey);
  nlohmann::json checked = nlohmann::json::array();
  for (const auto& i : f.dblkDesclassificacao.items)
    if (i.checked) checked.push_back(i.text);
  fields[f.dblkDesclassificacao.name] = checked;

  nlohmann::json anomalies = nlohmann::json::array();
  nlohmann::json highlighted = nlohmann::json::array();
  // Highlighted legends are those painted corDestaque; any other control that is neither a panel
  // nor a legend and is painted red counts as an anomaly.
  for (Control* c : f.controls()) {
    if (c->kind == ControlKind::Legend && c->color == corDestaque)
      highlighted.push_back(c->name);
    else if (c->kind != ControlKind::Panel && c->kind != ControlKind::Legend && c->color == clRed)
      anomalies.push_back(c->name);
  }
  nlohmann::json dialogs = nlohmann::json::array();
  for (const auto& d : dialogs_.takeShown()) {
    nlohmann::json j = {{"kind", d.kind}, {"text", d.text}};
    if (!d.title.empty()) j["title"] = d.title;
    dialogs.push_back(j);
  }
  nlohmann::json j = {{"step", f.operacaoTela.atalhoAcionado},
                      {"message", f.lblMensagem.caption},
                      {"messageColor", colorName(f.lblMensagem.fontColor)},
                      {"technical", f.lblMensagemTecnica.caption},
                      {"technicalColor", colorName(f.lblMensagemTecnica.fontColor)},
                      {"confirmEnabled", f.btnConfirma.enabled},
                      {"focused", f.focused},
                      {"fields", fields},
                      {"anomalies", anomalies},
                      {"highlighted", highlighted},
                      {"dialogs", dialogs},
                      {"visible", f.Visible}};
  // Written only when asked for and when the panel holding the grid is visible.
  if (withGrid && f.pnlSequenciaGerada.visible) {
    // Newest first, each row by the grid's column fields.
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : f.grdSequenciaGerada.rows) {
      nlohmann::json r = nlohmann::json::object();
      // Only the overlap of the row and the columns is written, so a short row leaves fields out
      // rather than failing.
      for (std::size_t i = 0; i < f.grdSequenciaGerada.columns.size() && i < row.size(); ++i)
        r[f.grdSequenciaGerada.columns[i].field] = valueJson(row[i]);
      rows.push_back(std::move(r));
    }
    j["grid"] = std::move(rows);
  }
  return j;
}

void HeadlessStation::writeState(bool withGrid) { out_ << jsonLine(state(withGrid)) << std::endl; }

void HeadlessStation::writeDialog(const std::string& kind, const std::string& text) {
  out_ << jsonLine(nlohmann::json{{"dialogs", nlohmann::json::array({{{"kind", kind}, {"text", text}}})}}) << std::endl;
}

} // namespace pcr1::station
