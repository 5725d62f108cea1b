#pragma once

#include "ui/TCF_Single_Form7.h"

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace pcr1::labels {
class TF_ImpressaoGRF7_Enviar;
}

namespace pcr1::ui {

// The GRF send window "Selecionar Arquivos": the files with their ticks and statuses and the
// log memo of the last send, drawn from its logic.
class EnviarGrfView : public TCF_Single_Form7 {
  Q_OBJECT
public:
  EnviarGrfView(labels::TF_ImpressaoGRF7_Enviar& logica, QWidget* parent = nullptr);

  static void mostra(labels::TF_ImpressaoGRF7_Enviar& logica, QWidget* parent);

  void refresh();

private:
  labels::TF_ImpressaoGRF7_Enviar& logica_;
  QPushButton* btnConfirmar = nullptr;
  QTableWidget* grdArquivos = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  bool desenhando_ = false;
};

} // namespace pcr1::ui
