#include "database/postgres/ParametrosNomeados.h"

#include <algorithm>
#include <cctype>

namespace pcr1::database::postgres {

namespace {

bool letraDeNome(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

bool mesmoNome(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Where a literal or comment opened at `i` ends (one past it); the text's end when unterminated.
std::size_t fimDoTrecho(std::string_view s, std::size_t i) {
  const char c = s[i];
  if (c == '\'' || c == '"') {
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      if (s[j] != c) continue;
      if (j + 1 < s.size() && s[j + 1] == c) {
        ++j; // a doubled quote stands for one
        continue;
      }
      return j + 1;
    }
    return s.size();
  }
  if (c == '-') {
    const auto fim = s.find('\n', i);
    return fim == std::string_view::npos ? s.size() : fim + 1;
  }
  const auto fim = s.find("*/", i + 2);
  return fim == std::string_view::npos ? s.size() : fim + 2;
}

} // namespace

TextoNumerado numeraParametros(std::string_view s) {
  TextoNumerado r;
  r.sql.reserve(s.size() + 8);
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const char proximo = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == '\'' || c == '"' || (c == '-' && proximo == '-') || (c == '/' && proximo == '*')) {
      const std::size_t fim = fimDoTrecho(s, i);
      r.sql.append(s.substr(i, fim - i));
      i = fim;
      continue;
    }
    if (c == ':' && proximo == ':') {
      r.sql += "::";
      i += 2;
      continue;
    }
    if (c == ':' && letraDeNome(proximo)) {
      std::size_t fim = i + 1;
      while (fim < s.size() && letraDeNome(s[fim])) ++fim;
      const std::string_view nome = s.substr(i + 1, fim - i - 1);
      auto it = std::find_if(r.nomes.begin(), r.nomes.end(), [&](const std::string& n) { return mesmoNome(n, nome); });
      if (it == r.nomes.end()) it = r.nomes.insert(r.nomes.end(), std::string(nome));
      r.sql += '$';
      r.sql += std::to_string(it - r.nomes.begin() + 1);
      i = fim;
      continue;
    }
    r.sql += c;
    ++i;
  }
  return r;
}

} // namespace pcr1::database::postgres
