#pragma once

// The state of the printer-graphics windows' controls, as their rules read and write it. The
// views draw these and report clicks and ticks back by the controls' names.

#include "database/Value.h"

#include <string>

namespace pcr1::labels {

struct BotaoGrf {
  std::string name, caption, hint;
  int tag = 0; // order on the toolbar
  bool visible = true;
  bool enabled = true;
  int left = 0;
};

inline constexpr int kLarguraBotaoGrf = 70;

struct ColunaGrade {
  std::string campo, titulo;
  bool somenteLeitura = true;
  bool caixaMarcacao = false; // a check box column: 1 = ticked
};

// One row of Q_GrfItem: a GRF file of a chosen package, with its tick and its send status.
struct ArquivoGrf {
  int SELECIONADO = 1;
  database::Value ID_ARQUIVOS_GRF;
  std::string NOME_ARQUIVO;
  std::string STATUS;
  std::string DESCRICAO_PACOTE;
};

} // namespace pcr1::labels
