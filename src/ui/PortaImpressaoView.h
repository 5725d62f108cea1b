#pragma once

#include "ui/TCF_Single_Form7.h"

class QComboBox;
class QPushButton;

namespace pcr1::labels {
class TF_PortaImpressao7;
}

namespace pcr1::ui {

// The GRF port dialog "Porta Impressão": an editable port list; "&OK" hands the typed text to
// the logic, which saves it and closes the dialog, or refuses an empty one.
class PortaImpressaoView : public TCF_Single_Form7 {
  Q_OBJECT
public:
  PortaImpressaoView(labels::TF_PortaImpressao7& logica, QWidget* parent = nullptr);

  static void mostra(labels::TF_PortaImpressao7& logica, QWidget* parent);

private:
  labels::TF_PortaImpressao7& logica_;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* B_OK = nullptr;
};

} // namespace pcr1::ui
