#pragma once

#include "station/StationDialogs.h"
#include "ui/TCF_Single_Form7.h"

class QPushButton;
class QTableWidget;

namespace pcr1::station {
class TF_PontoControlePesquisaLote;
}

namespace pcr1::ui {

// The lot search dialog "Pesquisa Lote": draws the dialog's rows and buttons and hands keys,
// clicks and the row choice to its logic.
class PesquisaLoteView : public TCF_Single_Form7 {
  Q_OBJECT
public:
  PesquisaLoteView(station::TF_PontoControlePesquisaLote& logica, QWidget* parent = nullptr);

  // Shows it modally; Ok with the chosen row current, or Cancel.
  static station::DialogResult mostra(station::TF_PontoControlePesquisaLote& logica, QWidget* parent);

protected:
  bool formKeyDown(QKeyEvent* event) override;

private:
  void encerraSeDecidido();

  station::TF_PontoControlePesquisaLote& logica_;
  QPushButton* B_Ok = nullptr;
  QTableWidget* gridLotes = nullptr;
};

} // namespace pcr1::ui
