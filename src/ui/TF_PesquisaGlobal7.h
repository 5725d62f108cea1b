#pragma once

#include "database/Value.h"
#include "database/search/PesquisaGlobal7.h"
#include "ui/TCF_Global_Form7.h"

#include <string>

class QPushButton;
class QTableWidget;

namespace pcr1::ui {

class PainelPesquisaView;

// The global search dialog "Pesquisa ": picks one row of any SELECT, optionally narrowed by a
// typed search, and answers the value of one of its columns. Draws its logic's state and hands
// it keys, clicks and choices.
class TF_PesquisaGlobal7 : public TCF_Global_Form7 {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal7(database::Connection& connection, QWidget* parent = nullptr);
  ~TF_PesquisaGlobal7() override;

  // Shows the dialog modally: the value of column `ResultField` (from 1) of the picked row, or
  // null when the operator cancels. `DefaultField` and `DefaultOperator` are positions (from 1)
  // in the two drop-downs; `OrderField` a column name or empty.
  database::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                       database::search::pgStyle Style, const std::string& OrderField);

  database::search::PesquisaGlobal7& logica() { return logica_; }
  // The window the caller searches for; kept for callers, never read here.
  QWidget* TableForm = nullptr;

  QPushButton* B_Ok = nullptr;
  QPushButton* B_Cancela = nullptr;
  QPushButton* B_Localizar = nullptr;
  PainelPesquisaView* pnlPesquisa = nullptr;
  QTableWidget* grdPesquisa = nullptr;

protected:
  bool formKeyDown(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void desenha();
  void desenhaGrade();
  void localiza();
  void ordena(int coluna);
  void encerraSeDecidido();

  database::search::PesquisaGlobal7 logica_;
  bool desenhando_ = false;
};

// The module's instance, from the login to the release.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;

} // namespace pcr1::ui
