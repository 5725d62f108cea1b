/*
 * Sets every field back to the same value the struct gives it by default, so each caller starts
 * from one known state.
 */
#include "database/search/TParametrosPesquisa.h"

namespace pcr1::database::search {

void LimpaParametros(TParametrosPesquisa& p) {
  p.utilizaMultiplasSelecao = false;
  p.nomeCampoAtivo.clear();
  p.ResultField = Value(1);
  p.DefaultField = Value(2);
  p.DefaultOperator = Value(3);
  p.Style = pgStyle::pgWordSearch;
  p.Sql.clear();
}

} // namespace pcr1::database::search
