#pragma once

// The module's statements name their parameters (:NAME); the server numbers them ($1).

#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::postgres {

struct TextoNumerado {
  std::string sql;                // the statement with $n in place of every :NAME
  std::vector<std::string> nomes; // $1 is nomes[0]; names as first written, without the colon
};

// One scan of the text: string literals, quoted names, comments and :: casts are left alone; a
// name written again (in any case) takes the number it had.
TextoNumerado numeraParametros(std::string_view sql);

} // namespace pcr1::database::postgres
