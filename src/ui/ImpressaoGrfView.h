#pragma once

#include "ui/TCF_Single_Form7.h"

#include <functional>

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace pcr1::labels {
class TF_ImpressaoGRF7;
}

namespace pcr1::ui {

// The GRF upload window "Impressão Etiquetas GRF": draws the packages and layouts of its logic
// and hands clicks and ticks to it. Esc and closing the window leave it as "&Sair" does.
class ImpressaoGrfView : public TCF_Single_Form7 {
  Q_OBJECT
public:
  ImpressaoGrfView(labels::TF_ImpressaoGRF7& logica, QWidget* parent = nullptr);

  // Shows it modally until it is left.
  static void mostra(labels::TF_ImpressaoGRF7& logica, QWidget* parent);

  // Draws the logic's state.
  void refresh();

protected:
  bool formKeyDown(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // Runs one event of the logic, then draws it (or closes when it was left).
  void evento(const std::function<void()>& acao);

  labels::TF_ImpressaoGRF7& logica_;
  QPushButton* btnConfirmar = nullptr;
  QPushButton* btnPorta = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QTableWidget* grdPacotes = nullptr;
  QTableWidget* grdLayouts = nullptr;
  QPushButton* b_InverterSelecao = nullptr;
  QPushButton* b_DesmarcarTodos = nullptr;
  QPushButton* b_SelecionarTodos = nullptr;
  bool desenhando_ = false;
};

} // namespace pcr1::ui
