#pragma once

// The send window "Selecionar Arquivos" of the graphics upload: the files of the chosen
// packages with their ticks and statuses, and the log of the last send. Each ticked file goes
// to the port on its own; a file that reached the port is unticked and logged in the plant
// database, so sending again resends only what failed or was not sent.

#include "database/Connection.h"
#include "labels/ControlesGrf.h"
#include "labels/GrfDialogs.h"

#include <string>
#include <vector>

namespace pcr1::labels {

// A port name that stands for no printer at all.
inline constexpr const char* kPortaGenerica = "GENERIC";

class TF_ImpressaoGRF7_Enviar {
public:
  // `itens` is the upload window's file list; ticks and statuses are written back into it.
  TF_ImpressaoGRF7_Enviar(database::Connection& connection, GrfDialogs& dialogs, std::vector<ArquivoGrf>& itens)
      : Q_GrfItem(itens), connection_(connection), dialogs_(dialogs) {}

  std::string Caption = "Selecionar Arquivos";
  int ClientWidth = 640;
  int ClientHeight = 440;
  BotaoGrf btnConfirmar{"btnConfirmar", "&Enviar", "Envia .GRF para a Impressora", 1};
  std::vector<ColunaGrade> colunas = {{"SELECIONADO", "", false, true},
                                      {"NOME_ARQUIVO", "Arquivo GRF"},
                                      {"ID_ARQUIVOS_GRF", "ID"},
                                      {"DESCRICAO_PACOTE", "Pacote"},
                                      {"STATUS", "Status"}};
  std::vector<ArquivoGrf>& Q_GrfItem;
  int linhaAtual = 0;
  // The log memo, one entry per line.
  std::vector<std::string> Memo1;
  // The port every file goes to.
  std::string sPorta;

  // "&Enviar": sends every ticked file, in grid order.
  void btnConfirmarClick();
  // The operator ticked or cleared a file in the grid.
  void MarcaArquivo(std::size_t linha, bool marcado);

  GrfDialogs& dialogs() { return dialogs_; }

private:
  void envia(ArquivoGrf& arquivo, const std::string& estacao);
  void registraEnvio(const ArquivoGrf& arquivo, const std::string& estacao);

  database::Connection& connection_;
  GrfDialogs& dialogs_;
};

} // namespace pcr1::labels
