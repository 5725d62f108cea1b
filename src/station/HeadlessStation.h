#pragma once

// The station without a display: one event per input line, one JSON line of state after each.
// Tests, demos and plant scripts drive the real form through it.

#include "station/ScriptedDialogs.h"
#include "station/StationHost.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <nlohmann/json.hpp>

#include <iosfwd>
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

  // Reads events until the input ends or the window hides itself.
  void run(std::istream& in);
  // Handles one line and writes one JSON line (an error line for a malformed event).
  void handleLine(const std::string& line);
  // The state line as it would be written now (dialogs shown since the last line included).
  nlohmann::json state();
  void writeState();
  // A line for something outside the form (the clock warning of the module, for example).
  void writeDialog(const std::string& kind, const std::string& text);

  bool hidden() const { return hidden_; }

  void ProcessMessages() override {}
  void Beep() override { ++beeps_; }
  void TimerChanged(const std::string&) override {}
  void Hide() override { hidden_ = true; }

private:
  void press(const KeyStroke& k);
  void error(const std::string& message);

  std::ostream& out_;
  ScriptedDialogs dialogs_;
  TF_PontoControleRastreabilidade1* form_ = nullptr;
  bool hidden_ = false;
  int beeps_ = 0;
};

} // namespace pcr1::station
