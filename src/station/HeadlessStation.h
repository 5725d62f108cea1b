#pragma once

// The station without a display: one event per input line, one JSON line of state after each.
// Tests, demos and plant scripts drive the real form through it.

#include "station/ScriptedDialogs.h"
#include "station/StationHost.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

namespace pcr1::station {

struct KeyStroke {
  int vk = 0;
  ShiftState shift;
  std::string text; // what the key types ("" for none)
};

// "F3", "Enter", "Shift+Ctrl+B", "a", "Backspace" ...; nothing when the name is unknown.
std::optional<KeyStroke> parseKey(const std::string& name);
// The key that types one character (letters, digits, punctuation, space).
KeyStroke keyForCharacter(const std::string& ch);

class HeadlessStation : public StationHost {
public:
  explicit HeadlessStation(std::ostream& out);

  ScriptedDialogs& dialogs() { return dialogs_; }
  void attach(TF_PontoControleRastreabilidade1& form) { form_ = &form; }

  // Reads events until the input ends or the window hides itself. Standard input is read
  // through run(STDIN_FILENO), so reader packets arrive while the input waits.
  void run(std::istream& in);
  // Reads events from a descriptor and waits on it and on the watched devices together: a
  // reader packet is handled as soon as it arrives, and a state line follows each one.
  void run(int input);
  // Waits up to `timeoutMs` for the watched devices and handles what they have (a state line
  // after each packet); the number of packets handled.
  int deliverReady(int timeoutMs);
  // Handles one line and writes one JSON line (an error line for a malformed event).
  void handleLine(const std::string& line);
  // The state line as it would be written now (dialogs shown since the last line included).
  // `withGrid`: also every row of the generated-sequences grid, when it is shown (member "grid").
  nlohmann::json state(bool withGrid = false);
  void writeState(bool withGrid = false);
  // A line for something outside the form (the clock warning of the module, for example).
  void writeDialog(const std::string& kind, const std::string& text);

  bool hidden() const { return hidden_; }

  void ProcessMessages() override {}
  void Beep() override { ++beeps_; }
  void TimerChanged(const std::string&) override {}
  void Hide() override { hidden_ = true; }
  void WatchReadable(int fd, std::function<bool()> ready) override { watches_[fd] = std::move(ready); }
  void Unwatch(int fd) override { watches_.erase(fd); }

private:
  // Runs a device's handler while it delivers; a state line after each packet.
  int deliver(int fd);
  void press(const KeyStroke& k);
  void error(const std::string& message);

  std::ostream& out_;
  ScriptedDialogs dialogs_;
  TF_PontoControleRastreabilidade1* form_ = nullptr;
  bool hidden_ = false;
  int beeps_ = 0;
  std::map<int, std::function<bool()>> watches_;
};

} // namespace pcr1::station
