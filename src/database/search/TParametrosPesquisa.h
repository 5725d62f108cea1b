#pragma once

#include "database/Value.h"
#include "database/search/SearchOptions.h"

#include <string>

namespace pcr1::database::search {

// What a caller hands the multi-select search dialog before opening it.
struct TParametrosPesquisa {
  std::string Sql;
  // Not read: the dialog's own ResultField chooses the result column.
  Value ResultField = Value(1);
  // Positions (from 1) preselected in the column and comparison drop-downs.
  Value DefaultField = Value(2);
  Value DefaultOperator = Value(3);
  // The 0/1 column that marks a row active; empty for no active filter.
  std::string nomeCampoAtivo;
  pgStyle Style = pgStyle::pgWordSearch;
  // Multiple selection through a "SEL" column, the result's first.
  bool utilizaMultiplasSelecao = false;
};

// Back to the defaults, for the next caller.
void LimpaParametros(TParametrosPesquisa& p);

} // namespace pcr1::database::search
