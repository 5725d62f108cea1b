#pragma once

// The search condition of both dialogs: the chosen column as a quoted identifier in the chosen
// case, a comparison, and the operator's text as a bound value. Nothing the operator types or
// the caller names is ever read as SQL.

#include "database/Value.h"
#include "database/search/SearchOptions.h"

#include <string>
#include <string_view>

namespace pcr1::database::search {

// The name of the parameter that carries the search value.
inline constexpr std::string_view kParametroPesquisa = "VALOR_PESQUISA";

// A column name as a double-quoted identifier, embedded double quotes doubled.
std::string quoteIdentifier(std::string_view name);

// The column as the comparison reads it: upper-cased, lower-cased or as it is.
std::string ExpressaoColuna(std::string_view coluna, OpcaoCaixa caixa);

// The typed text as the comparison reads it: blanks around it removed, then cased as the column.
std::string ValorPesquisa(std::string_view texto, OpcaoCaixa caixa);

// The comparison part of the condition and the value to bind to kParametroPesquisa.
struct Comparacao {
  std::string sql;
  Value valor;
};

// `operador` is an entry of kComparacoes; any other text raises DatabaseError, since it would
// land in the statement as it stands. `valor` is the search value (ValorPesquisa).
Comparacao Predicado(std::string_view operador, std::string_view valor);

// The whole condition line, "WHERE <column> <comparison>", with its value.
struct Condicao {
  std::string linha;
  Value valor;
};
Condicao CondicaoPesquisa(std::string_view coluna, std::string_view operador, std::string_view texto, OpcaoCaixa caixa);

} // namespace pcr1::database::search
