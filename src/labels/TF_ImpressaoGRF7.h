#pragma once

// The printer-graphics upload window "Impressão Etiquetas GRF" as plain C++: the packages with
// their ticks (those the station's label layouts need come ticked), the layouts of the upload,
// the selection buttons and the toolbar. "&Arquivos" lists the files of the ticked packages in
// the send window; "&Porta" sets the port. Ticks live only here, never in the database.

#include "database/Connection.h"
#include "database/Value.h"
#include "labels/ControlesGrf.h"
#include "labels/GrfDialogs.h"

#include <string>
#include <vector>

namespace pcr1::labels {

// Staging lists of the upload: the layouts whose packages come ticked, and the ticked packages.
inline constexpr int kListaLayoutsGrf = 99;
inline constexpr int kListaPacotesGrf = 1;

class TF_ImpressaoGRF7 {
public:
  // The caller has staged the layouts in list 99.
  TF_ImpressaoGRF7(database::Connection& connection, GrfDialogs& dialogs)
      : connection_(connection), dialogs_(dialogs) {}

  struct PacoteGrf {
    int SELECIONADO = 0;
    database::Value ID_PACOTE_GRF;
    database::Value DESCRICAO;
  };
  struct LayoutGrf {
    database::Value ID_LAYOUT_EXP;
    database::Value DESCRICAO;
  };
  struct Aba {
    std::string name, caption;
  };

  std::string Caption = "Impressão Etiquetas GRF";
  int ClientWidth = 560;
  int ClientHeight = 420;

  // ---- Toolbar, left to right once shown ----
  BotaoGrf btnConfirmar{"btnConfirmar", "&Arquivos", "Envia .GRF para a Impressora", 0};
  BotaoGrf btnPorta{"btnPorta", "&Porta", "Porta Impressora", 1};
  BotaoGrf B_Sair{"B_Sair", "&Sair", "Fechar a janela", 2};

  // ---- Tabs ----
  std::vector<Aba> abas = {{"tsPacotes", "Pacotes"}, {"tsLayouts", "Layouts Utilizados"}};
  int abaAtiva = 0;

  // ---- "Pacotes": the grid over Q_Grf and the selection buttons ----
  std::vector<ColunaGrade> colunasPacotes = {
      {"SELECIONADO", "", false, true}, {"ID_PACOTE_GRF", "Código Pacote"}, {"DESCRICAO", "Descrição Pacote"}};
  std::vector<PacoteGrf> Q_Grf;
  int linhaPacote = 0;
  BotaoGrf b_InverterSelecao{"b_InverterSelecao", "Inverter Seleção", "Inverter Seleção"};
  BotaoGrf b_DesmarcarTodos{"b_DesmarcarTodos", "Desmarcar Todos", "Desmarcar Todos"};
  BotaoGrf b_SelecionarTodos{"b_SelecionarTodos", "Selecionar Todos", "Selecionar Todos"};

  // ---- "Layouts Utilizados": the read-only grid over Q_Layout ----
  std::vector<ColunaGrade> colunasLayouts = {{"ID_LAYOUT_EXP", "Código"}, {"DESCRICAO", "Descrição"}};
  std::vector<LayoutGrf> Q_Layout;

  // The files of the ticked packages, shown and sent by the send window.
  std::vector<ArquivoGrf> Q_GrfItem;

  // Left with "&Sair": the view closes.
  bool Fechada = false;

  void FormShow();
  void b_SelecionarTodosClick();
  void b_DesmarcarTodosClick();
  void b_InverterSelecaoClick();
  void btnPortaClick();
  void btnConfirmarClick();
  void B_SairClick();
  // The operator ticked or cleared a package in the grid.
  void MarcaPacote(std::size_t linha, bool marcado);

  GrfDialogs& dialogs() { return dialogs_; }

private:
  void abrePacotes();
  void abreLayouts();
  void preSeleciona();
  void abreArquivos();
  void organizaToolBar();

  database::Connection& connection_;
  GrfDialogs& dialogs_;
};

} // namespace pcr1::labels
