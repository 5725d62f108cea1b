#pragma once

// The port dialog "Porta Impressão" of the graphics upload: an editable list of port names
// (the operator may type any name, a path included) saved to the port file with "&OK".

#include "labels/ControlesGrf.h"
#include "labels/GrfDialogs.h"

#include <string>
#include <vector>

namespace pcr1::labels {

class TF_PortaImpressao7 {
public:
  explicit TF_PortaImpressao7(GrfDialogs& dialogs) : dialogs_(dialogs) {}

  std::string Caption = "Porta Impressão";
  int ClientWidth = 260;
  int ClientHeight = 110;
  std::string GroupBox1 = "Porta"; // the group's caption
  struct {
    std::string name = "ComboBox1";
    std::vector<std::string> Items = {"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"};
    std::string Text;
  } ComboBox1;
  BotaoGrf B_OK{"B_OK", "&OK", "", 1};
  // Closed with "&OK" and the port saved.
  bool Confirmado = false;

  // Puts the saved port, when there is one, into the list's text.
  void FormShow();
  // An empty text is refused and the dialog stays; any other is saved and closes the dialog.
  void B_OKClick();

  GrfDialogs& dialogs() { return dialogs_; }

private:
  GrfDialogs& dialogs_;
};

} // namespace pcr1::labels
