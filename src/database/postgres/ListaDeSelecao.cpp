/*
 * Splits the outermost SELECT's list into its item texts by a light scan of the query. Quoted
 * strings and "--" comments are stepped over, and text inside parentheses is never split. Items
 * are cut at top-level commas and end at the first top-level FROM.
 */
#include "database/postgres/ListaDeSelecao.h"

#include <cctype>

namespace pcr1::database::postgres {

namespace {

// True when the upper-cased text at i equals palavra, which must itself be upper case, and is
// bounded by no letter, digit or underscore. So "FROM" matches in "a FROM t" but not in "FROMAGE".
bool palavraEm(std::string_view s, std::size_t i, std::string_view palavra) {
  if (i + palavra.size() > s.size()) return false;
  for (std::size_t k = 0; k < palavra.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[i + k])) != palavra[k]) return false;
  const auto letra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  return (i == 0 || !letra(s[i - 1])) && (i + palavra.size() == s.size() || !letra(s[i + palavra.size()]));
}

std::string aparado(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

} // namespace

// Example: "SELECT a, f(b, c) AS x FROM t" gives "a" and "f(b, c) AS x". An unclosed quote gives
// an empty list.
std::vector<std::string> itensDaListaDeSelecao(std::string_view s) {
  std::vector<std::string> itens;
  int nivel = 0;
  std::size_t inicio = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // A quoted name or string is skipped to its next matching quote. A doubled quote inside it
    // closes and reopens the string, so the scan still lands after it.
    if (c == '\'' || c == '"') {
      const auto fim = s.find(c, i + 1);
      if (fim == std::string_view::npos) return {};
      i = fim;
      continue;
    }
    // A comment runs to the end of its line. With no newline left, the scan stops and the rest of
    // the text becomes the last item.
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      const auto fim = s.find('\n', i);
      if (fim == std::string_view::npos) break;
      i = fim;
      continue;
    }
    if (c == '(') ++nivel;
    if (c == ')') --nivel;
    // Only characters at depth zero can start the list, split it or end it.
    if (nivel != 0) continue;
    if (inicio == std::string_view::npos) {
      if (palavraEm(s, i, "SELECT")) {
        inicio = i + 6;
        // DISTINCT is looked for one character past SELECT; the extra 9 skips that space and the
        // word.
        if (palavraEm(s, inicio + 1, "DISTINCT")) inicio += 9;
        i = inicio - 1;
      }
      continue;
    }
    if (c == ',') {
      itens.push_back(aparado(s.substr(inicio, i - inicio)));
      inicio = i + 1;
    } else if (palavraEm(s, i, "FROM")) {
      itens.push_back(aparado(s.substr(inicio, i - inicio)));
      return itens;
    }
  }
  if (inicio != std::string_view::npos) itens.push_back(aparado(s.substr(inicio)));
  return itens;
}

} // namespace pcr1::database::postgres
