/*
 * Holds the panel's choices as 0-based indexes into its column list and kComparacoes, and turns
 * them into a Condicao through CondicaoPesquisa.
 */
#include "database/search/PainelPesquisa.h"

#include "database/DatabaseError.h"

#include <algorithm>
#include <cctype>

namespace pcr1::database::search {

bool mesmoNome(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

void PainelPesquisa::selecionaCampo(int posicao) {
  if (campos.empty())
    campo = -1;
  else
    campo = posicao >= 1 && posicao <= static_cast<int>(campos.size()) ? posicao - 1 : 0;
}

void PainelPesquisa::selecionaComparacao(int posicao) {
  comparacao = posicao >= 1 && posicao <= static_cast<int>(kComparacoes.size()) ? posicao - 1 : 0;
}

void PainelPesquisa::removeCampo(std::string_view nome) {
  const auto it =
      std::find_if(campos.begin(), campos.end(), [nome](const std::string& c) { return mesmoNome(c, nome); });
  if (it == campos.end()) return;
  const int removido = static_cast<int>(it - campos.begin());
  campos.erase(it);
  // Keeps the index on the same name: with A, B, C and C chosen (2), removing A moves it to 1.
  // Removing the chosen column falls back to the first, or to -1 when none is left.
  if (campo == removido)
    campo = campos.empty() ? -1 : 0;
  else if (campo > removido)
    --campo;
}

Condicao PainelPesquisa::condicao() const {
  if (campo < 0 || campo >= static_cast<int>(campos.size())) throw DatabaseError("Escolha a coluna da pesquisa.");
  if (comparacao < 0 || comparacao >= static_cast<int>(kComparacoes.size()))
    throw DatabaseError("Escolha a comparação da pesquisa.");
  return CondicaoPesquisa(campos[static_cast<std::size_t>(campo)], kComparacoes[static_cast<std::size_t>(comparacao)],
                          texto, caixa);
}

} // namespace pcr1::database::search
