#pragma once

// The search panel both dialogs share: the column drop-down, the comparison drop-down, the case
// options and the search text, and the condition they make together.

#include "database/search/Predicado.h"
#include "database/search/SearchOptions.h"

#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::search {

struct PainelPesquisa {
  bool visivel = true;
  // The first drop-down: the result's column names; `campo` is the chosen entry, -1 for none.
  std::vector<std::string> campos;
  int campo = -1;
  // The chosen entry of kComparacoes, -1 for none.
  int comparacao = -1;
  OpcaoCaixa caixa = OpcaoCaixa::Maiusculas;
  std::string texto;

  // "&Localizar" is enabled only while there is something to search for.
  bool localizarHabilitado() const { return !texto.empty(); }

  // Preselections count from 1; one outside the list takes the first entry, so the search that
  // runs before the operator touches anything always has a column and a comparison.
  void selecionaCampo(int posicao);
  void selecionaComparacao(int posicao);
  // Takes a column out of the first drop-down (names compared without regard to case); the
  // chosen column stays chosen, or the first one is when the removed one was chosen.
  void removeCampo(std::string_view nome);

  // The condition of the chosen column, comparison, case and text; raises DatabaseError when no
  // column or comparison is chosen.
  Condicao condicao() const;
};

// Names compared the way the dialogs compare column names: without regard to case.
bool mesmoNome(std::string_view a, std::string_view b);

} // namespace pcr1::database::search
