/*
 * Rewrites :NAME parameters as numbered $n, numbering each distinct name by its first appearance.
 */
#include "database/postgres/ParametrosNomeados.h"

#include "database/engine/SqlTokens.h"

#include <algorithm>

namespace pcr1::database::postgres {

TextoNumerado numeraParametros(std::string_view s) {
  TextoNumerado r;
  r.sql.reserve(s.size() + 8);
  for (const auto& token : engine::tokenizeSql(s)) {
    // Only colon parameters are renumbered; every other token is copied unchanged.
    if (token.kind != engine::TokenKind::Parameter || token.text.front() != ':') {
      r.sql.append(token.text);
      continue;
    }
    const std::string_view nome = token.text.substr(1);
    auto it =
        std::find_if(r.nomes.begin(), r.nomes.end(), [&](const std::string& n) { return engine::sameWord(n, nome); });
    // A repeat reuses its slot: ":A, :B, :A" becomes "$1, $2, $1" with nomes {A, B}.
    if (it == r.nomes.end()) it = r.nomes.insert(r.nomes.end(), std::string(nome));
    r.sql += '$';
    r.sql += std::to_string(it - r.nomes.begin() + 1);
  }
  return r;
}

} // namespace pcr1::database::postgres
