#pragma once

#include "database/search/PesquisaGlobal7Report.h"
#include "ui/TCF_Global_Form7.h"

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace pcr1::ui {

class PainelPesquisaView;

// The global multi-select search dialog "Pesquisa ": the rows of a caller's SELECT with an
// active/inactive filter and, optionally, a check box per row; answers the texts of one column
// of the chosen rows. Draws its logic's state and hands it keys, clicks and choices.
class TF_PesquisaGlobal7Report : public TCF_Global_Form7 {
  Q_OBJECT
public:
  explicit TF_PesquisaGlobal7Report(database::Connection& connection, QWidget* parent = nullptr);
  ~TF_PesquisaGlobal7Report() override;

  // Shows the dialog modally with the parameters the caller filled: the chosen rows' texts, or
  // nothing when the operator cancels or anything fails. Never raises.
  std::optional<std::vector<std::string>> Open();

  database::search::PesquisaGlobal7Report& logica() { return logica_; }

private:
  database::search::PesquisaGlobal7Report logica_;

public:
  // What the caller fills before Open; reset after every Open.
  database::search::TParametrosPesquisa& parametrosPesquisa = logica_.parametrosPesquisa;
  // Position (from 0) of the result column answered; the "SEL" column is not counted.
  int& ResultField = logica_.ResultField;
  bool& WordSearch = logica_.WordSearch;
  QWidget* TableForm = nullptr;

  QPushButton* B_Ok = nullptr;
  QPushButton* B_Cancela = nullptr;
  QPushButton* B_Localizar = nullptr;
  PainelPesquisaView* pnlPesquisa = nullptr;
  QWidget* pnlAtivo = nullptr;
  QCheckBox* chkAtivos = nullptr;
  QCheckBox* chkInativos = nullptr;
  QWidget* pnlSelecao = nullptr;
  QPushButton* btnSelecionarTodos = nullptr;
  QPushButton* btnDesmarcarTodos = nullptr;
  QPushButton* btnInverterSelecao = nullptr;
  QTableWidget* grdPesquisa = nullptr;

protected:
  bool formKeyDown(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void desenha();
  void desenhaGrade();
  void pintaLinha(int linha);
  // Runs one of the logic's actions that may run a statement, with the hourglass and the error box.
  template <typename F> void executa(F&& acao);
  void encerraSeDecidido();

  bool desenhando_ = false;
};

// The module's instance, from the login to the release.
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

} // namespace pcr1::ui
