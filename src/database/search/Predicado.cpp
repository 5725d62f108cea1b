#include "database/search/Predicado.h"

#include "database/DatabaseError.h"
#include "database/engine/LetterCase.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace pcr1::database::search {

namespace {

std::string_view trimBlanks(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The user's text keeps its LIKE wildcards ("%" any run, "_" one character); only the escape
// character itself is made literal, so both engines read the pattern alike.
std::string padraoLike(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 4);
  for (char c : pattern) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool nomeSimples(std::string_view name) {
  if (name.empty() || std::isupper(static_cast<unsigned char>(name.front())) == 0) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isupper(c) != 0 || std::isdigit(c) != 0 || c == '_' || c == '$' || c == '#';
  });
}

} // namespace

std::string quoteIdentifier(std::string_view name) {
  // A result name in upper case is the engine's folding of an unquoted name: written unquoted it
  // names the same column on every engine (a server folds it back to its own case).
  if (nomeSimples(name)) return std::string(name);
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string ExpressaoColuna(std::string_view coluna, OpcaoCaixa caixa) {
  const std::string quoted = quoteIdentifier(coluna);
  switch (caixa) {
  case OpcaoCaixa::Maiusculas: return "UPPER(" + quoted + ")";
  case OpcaoCaixa::Minusculas: return "LOWER(" + quoted + ")";
  case OpcaoCaixa::Identico: break;
  }
  return quoted;
}

std::string ValorPesquisa(std::string_view texto, OpcaoCaixa caixa) {
  const std::string_view valor = trimBlanks(texto);
  switch (caixa) {
  // Cased as the engine's UPPER and LOWER case the column, so a word matches itself.
  case OpcaoCaixa::Maiusculas: return engine::upperCodePage(valor);
  case OpcaoCaixa::Minusculas: return engine::lowerCodePage(valor);
  case OpcaoCaixa::Identico: break;
  }
  return std::string(valor);
}

Comparacao Predicado(std::string_view operador, std::string_view valor) {
  const std::string parametro = fmt::format(":{}", kParametroPesquisa);
  const std::string v(valor);
  const std::string like = "LIKE " + parametro + " ESCAPE '\\'";
  if (operador == "Iniciado") return {like, Value(padraoLike(v + "%"))};
  if (operador == "Finalizado") return {like, Value(padraoLike("%" + v))};
  if (operador == "Contendo") return {like, Value(padraoLike("%" + v + "%"))};
  if (std::find(kComparacoes.begin(), kComparacoes.end(), operador) == kComparacoes.end())
    throw DatabaseError(fmt::format("Comparação desconhecida: {}", operador));
  // The plant's database reads an empty text as null, which no comparison is true for.
  return {fmt::format("{} {}", operador, parametro), v.empty() ? Value() : Value(v)};
}

Condicao CondicaoPesquisa(std::string_view coluna, std::string_view operador, std::string_view texto,
                          OpcaoCaixa caixa) {
  Comparacao c = Predicado(operador, ValorPesquisa(texto, caixa));
  return {fmt::format("WHERE {} {}", ExpressaoColuna(coluna, caixa), c.sql), std::move(c.valor)};
}

} // namespace pcr1::database::search
