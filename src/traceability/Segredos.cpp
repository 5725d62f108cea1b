/*
 * Keeps a bounded, mutex-guarded list of secrets and masks them in outgoing text. GuardaSegredo
 * stores a secret and rebuilds the needles from each kept secret: as written, as Latin-1 bytes, as
 * UTF-8 misread as Latin-1, and each of these normalised. SemSegredos looks for every needle in
 * the text as written and after normalisation. Normalising repeatedly decodes HTML entities, JSON
 * escapes, percent escapes and, optionally, '+' as a blank, mapping each decoded byte back to its
 * span of the original. The merged spans are replaced with "***". Nothing is masked until a secret
 * has been kept.
 */
#include "traceability/Segredos.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pcr1::traceability {

namespace {

// Guards segredos, bytesGuardados and agulhas; GuardaSegredo, BytesDeSegredos and SemSegredos all
// take it.
std::mutex guarda;
// Oldest at the front, newest at the back; eviction pops the front.
std::deque<std::string> segredos;
// Sum of the sizes of the secrets in segredos, weighed against kLimiteBytesSegredos.
std::size_t bytesGuardados = 0;
// What each kept secret looks like once a text is normalised (as written, its Latin-1 bytes, its
// UTF-8 read as Latin-1, and each of these normalised itself), longest first. Made when a
// secret is kept, not on each text.
std::vector<std::string> agulhas;

// Named entities a page may use for a password's characters: the XML five and Latin-1's letters
// and signs (U+00A0 to U+00FF, in order).
constexpr const char* kEntidadesLatin1[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A plain UTF-8 encoder without checks; callers pass values that passed codigoValido or are at
// most 0xFF.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Rejects values beyond U+10FFFF and the UTF-16 surrogates, which have no UTF-8 form.
bool codigoValido(std::uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// `count` hex digits at `s[i]`, or nothing.
std::optional<std::uint32_t> hexDigits(std::string_view s, std::size_t i, std::size_t count) {
  // With too few characters left the result is nothing, so an escape cut off at the end stays as
  // written.
  if (i + count > s.size()) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const int d = hex(s[i + k]);
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// One decoded escape: its length in the input and what it stands for.
struct Escape {
  std::size_t tamanho = 0;
  std::string texto;
};

std::optional<Escape> entidade(std::string_view s, std::size_t i) {
  const auto fim = s.find(';', i + 1);
  // The ';' must come at most 12 bytes after the '&'; a longer name is no entity and the text
  // stays as written.
  if (fim == std::string_view::npos || fim - i > 12) return std::nullopt;
  const std::string_view nome = s.substr(i + 1, fim - i - 1);
  // tamanho covers the '&' through the ';', e.g. 5 for "&amp;".
  Escape e{fim - i + 1, {}};
  // Numeric references take up to 7 decimal or hex digits: "&#233;" and "&#xE9;" both give é as C3
  // A9.
  if (nome.size() >= 2 && nome[0] == '#') {
    const bool hexa = nome[1] == 'x' || nome[1] == 'X';
    const std::string_view digitos = nome.substr(hexa ? 2 : 1);
    if (digitos.empty() || digitos.size() > 7) return std::nullopt;
    std::uint32_t cp = 0;
    for (const char c : digitos) {
      const int d = hexa ? hex(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (d < 0) return std::nullopt;
      cp = cp * (hexa ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (!codigoValido(cp)) return std::nullopt;
    appendUtf8(e.texto, cp);
    return e;
  }
  static constexpr std::pair<const char*, char> xml[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [n, c] : xml)
    if (nome == n) {
      e.texto = c;
      return e;
    }
  // Index k stands for U+00A0 + k. Names match case-sensitively, so "Eacute" and "eacute" give
  // different letters.
  for (std::uint32_t k = 0; k < 96; ++k)
    if (nome == kEntidadesLatin1[k]) {
      appendUtf8(e.texto, 0xA0 + k);
      return e;
    }
  return std::nullopt;
}

std::optional<Escape> escapeJson(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return std::nullopt;
  switch (s[i + 1]) {
  case '"': return Escape{2, "\""};
  case '\\': return Escape{2, "\\"};
  case '/': return Escape{2, "/"};
  case 'b': return Escape{2, "\b"};
  case 'f': return Escape{2, "\f"};
  case 'n': return Escape{2, "\n"};
  case 'r': return Escape{2, "\r"};
  case 't': return Escape{2, "\t"};
  case 'u': {
    const auto alto = hexDigits(s, i + 2, 4);
    if (!alto) return std::nullopt;
    Escape e;
    if (*alto >= 0xD800 && *alto <= 0xDBFF) {
      if (i + 12 > s.size() || s[i + 6] != '\\' || s[i + 7] != 'u') return std::nullopt;
      const auto baixo = hexDigits(s, i + 8, 4);
      if (!baixo || *baixo < 0xDC00 || *baixo > 0xDFFF) return std::nullopt;
      appendUtf8(e.texto, 0x10000 + ((*alto - 0xD800) << 10) + (*baixo - 0xDC00));
      e.tamanho = 12;
      return e;
    }
    // A lone low surrogate fails this check and stays as written.
    if (!codigoValido(*alto)) return std::nullopt;
    appendUtf8(e.texto, *alto);
    e.tamanho = 6;
    return e;
  }
  default: return std::nullopt;
  }
}

std::optional<Escape> percentual(std::string_view s, std::size_t i) {
  const auto v = hexDigits(s, i + 1, 2);
  if (!v) return std::nullopt;
  // Any byte value can come out, so "%F6" gives the single byte F6, not UTF-8; the Latin-1 needles
  // are what match it.
  return Escape{3, std::string(1, static_cast<char>(*v))};
}

// A text and, for each of its bytes, the span of the received text it was decoded from.
struct Mapeado {
  std::string texto;
  // inicio and fim run parallel to texto and give the span [inicio, fim) of the original text that
  // each byte came from.
  std::vector<std::uint32_t> inicio, fim;
};

// One round of decoding; false when nothing was decoded.
bool decodifica(Mapeado& m, bool maisEspaco) {
  Mapeado out;
  out.texto.reserve(m.texto.size());
  out.inicio.reserve(m.texto.size());
  out.fim.reserve(m.texto.size());
  bool mudou = false;
  const std::string_view s = m.texto;
  for (std::size_t i = 0; i < s.size();) {
    std::optional<Escape> e;
    if (s[i] == '&')
      e = entidade(s, i);
    else if (s[i] == '\\')
      e = escapeJson(s, i);
    else if (s[i] == '%')
      e = percentual(s, i);
    else if (s[i] == '+' && maisEspaco)
      e = Escape{1, " "};
    if (!e) {
      out.texto += s[i];
      out.inicio.push_back(m.inicio[i]);
      out.fim.push_back(m.fim[i]);
      ++i;
      continue;
    }
    mudou = true;
    for (const char c : e->texto) {
      out.texto += c;
      out.inicio.push_back(m.inicio[i]);
      // Every byte of a decoded escape maps to the whole escape's span, and spans compose over
      // rounds: "&amp;amp;" becomes "&amp;" with '&' spanning [0,5), then "&" spanning [0,9).
      out.fim.push_back(m.fim[i + e->tamanho - 1]);
    }
    i += e->tamanho;
  }
  m = std::move(out);
  return mudou;
}

Mapeado normaliza(std::string_view texto, bool maisEspaco) {
  Mapeado m;
  m.texto = texto;
  m.inicio.resize(texto.size());
  m.fim.resize(texto.size());
  // Starts with each byte mapped to itself, [i, i+1).
  for (std::uint32_t i = 0; i < texto.size(); ++i) {
    m.inicio[i] = i;
    m.fim[i] = i + 1;
  }
  // Decodes again until a round changes nothing or kPassagensNormalizacao rounds have run, so
  // layered encodings are peeled off: "%26amp;" becomes "&amp;", then "&" spanning all 7 bytes.
  for (int passagem = 0; passagem < kPassagensNormalizacao && decodifica(m, maisEspaco); ++passagem) {
  }
  return m;
}

// The secret's UTF-8 characters as single Latin-1 bytes (as "%F6" spells "ö"); nothing when it
// has a character beyond U+00FF or is not UTF-8.
std::optional<std::string> latin1(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Each byte of the secret read as a Latin-1 character (a UTF-8 text decoded the wrong way once).
std::string utf8ComoLatin1(std::string_view s) {
  std::string out;
  // E.g. "ö" (C3 B6) becomes C3 83 C2 B6, the text a wrong Latin-1 decode would show.
  for (const char c : s) appendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

void refazAgulhas() {
  agulhas.clear();
  // Empty forms are skipped. Each form is also kept normalised, since the text is searched after
  // normalisation too.
  const auto junta = [](const std::string& f) {
    if (f.empty()) return;
    agulhas.push_back(f);
    agulhas.push_back(TextoNormalizado(f));
  };
  for (const auto& s : segredos) {
    junta(s);
    if (const auto l = latin1(s)) junta(*l);
    junta(utf8ComoLatin1(s));
  }
  // Longest first. Forms shorter than kMinimoSegredo are then dropped, since a normalised form can
  // be shorter than its secret.
  std::sort(agulhas.begin(), agulhas.end(), [](const auto& x, const auto& y) { return x.size() > y.size(); });
  agulhas.erase(std::unique(agulhas.begin(), agulhas.end()), agulhas.end());
  std::erase_if(agulhas, [](const std::string& a) { return a.size() < kMinimoSegredo; });
}

using Trecho = std::pair<std::size_t, std::size_t>;

void achaEm(const Mapeado& m, std::vector<Trecho>& trechos) {
  for (const auto& a : agulhas)
    for (std::size_t i = m.texto.find(a); i != std::string::npos; i = m.texto.find(a, i + 1))
      trechos.emplace_back(m.inicio[i], m.fim[i + a.size() - 1]);
}

} // namespace

void GuardaSegredo(const std::string& segredo) {
  // Too-short secrets are ignored before the lock is taken.
  if (segredo.size() < kMinimoSegredo) return;
  const std::lock_guard trava(guarda);
  const auto ja = std::find(segredos.begin(), segredos.end(), segredo);
  if (ja != segredos.end()) {
    // Kept already: it becomes the latest, and the forms stay as they are.
    if (std::next(ja) != segredos.end()) {
      segredos.erase(ja);
      segredos.push_back(segredo);
    }
    return;
  }
  segredos.push_back(segredo);
  bytesGuardados += segredo.size();
  // The newest always stays, even alone past the budget: it is the one a reply may echo now.
  while (segredos.size() > 1 && (segredos.size() > kMaximoSegredos || bytesGuardados > kLimiteBytesSegredos)) {
    // Evicts the oldest until both the count limit and the byte limit hold, keeping at least the
    // newest.
    bytesGuardados -= segredos.front().size();
    segredos.pop_front();
  }
  // Needles are rebuilt from every kept secret, so evicted secrets stop being masked.
  refazAgulhas();
}

std::size_t BytesDeSegredos() {
  const std::lock_guard trava(guarda);
  return bytesGuardados;
}

std::string TextoNormalizado(std::string_view texto, bool maisEspaco) { return normaliza(texto, maisEspaco).texto; }

std::string SemSegredos(std::string_view texto) {
  // The lock is held for the whole search, so a secret kept meanwhile waits until the search is
  // done.
  const std::lock_guard trava(guarda);
  // No needles means no secret is kept, or every form is too short; the text is returned
  // unchanged.
  if (agulhas.empty()) return std::string(texto);
  std::vector<Trecho> trechos;
  // As written, then decoded, then decoded with "+" as a blank.
  for (const auto& a : agulhas)
    for (std::size_t i = texto.find(a); i != std::string_view::npos; i = texto.find(a, i + 1))
      trechos.emplace_back(i, i + a.size());
  achaEm(normaliza(texto, false), trechos);
  // The '+' pass runs only when the text has a '+', since without one it would find the same spans
  // as the plain pass.
  if (texto.find('+') != std::string_view::npos) achaEm(normaliza(texto, true), trechos);
  if (trechos.empty()) return std::string(texto);
  // Sorted by start, so overlapping spans merge into one: [2,5) and [4,8) give a single "***" over
  // bytes 2 to 8. Spans that only touch get one each.
  std::sort(trechos.begin(), trechos.end());
  std::string out;
  std::size_t ate = 0;
  for (std::size_t k = 0; k < trechos.size();) {
    auto [inicio, fim] = trechos[k];
    for (++k; k < trechos.size() && trechos[k].first < fim; ++k) fim = std::max(fim, trechos[k].second);
    out.append(texto.substr(ate, inicio - ate));
    // The mask is always three asterisks, whatever the length of the span it replaces.
    out += "***";
    ate = fim;
  }
  out.append(texto.substr(ate));
  return out;
}

} // namespace pcr1::traceability
