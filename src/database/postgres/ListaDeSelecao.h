#pragma once

// The plant's engine names a result column it was given no name for by the expression's text;
// the server calls it "?column?". The top-level select list gives the text back.

#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::postgres {

// The items of the outermost query's select list as written (trimmed), in order; empty when the
// text has none this scan can follow.
std::vector<std::string> itensDaListaDeSelecao(std::string_view sql);

} // namespace pcr1::database::postgres
