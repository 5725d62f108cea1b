#include "labels/RespostaHostStatus.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pcr1::labels {

namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';

// The strings between STX and ETX, in order; bytes outside them (the CR LF after each) are not
// part of any. Stops at the first string without its ETX.
std::vector<std::string_view> quadros(std::string_view resposta) {
  std::vector<std::string_view> out;
  for (std::size_t i = resposta.find(kStx); i != std::string_view::npos; i = resposta.find(kStx, i)) {
    const auto fim = resposta.find(kEtx, i + 1);
    if (fim == std::string_view::npos) break;
    const auto dentro = resposta.substr(i + 1, fim - i - 1);
    // A second STX before the ETX means the first string was cut: the later one starts over.
    const auto outroInicio = dentro.rfind(kStx);
    out.push_back(outroInicio == std::string_view::npos ? dentro : dentro.substr(outroInicio + 1));
    i = fim + 1;
  }
  return out;
}

// The fields of one string when every one of them is a number; nothing otherwise.
std::optional<std::vector<std::string_view>> campos(std::string_view quadro) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto virgula = quadro.find(',');
    const auto campo = quadro.substr(0, virgula);
    if (campo.empty() || !std::all_of(campo.begin(), campo.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    out.push_back(campo);
    if (virgula == std::string_view::npos) return out;
    quadro.remove_prefix(virgula + 1);
  }
}

// A flag field: "0" or "1"; anything else is not this answer.
std::optional<bool> flag(std::string_view campo) {
  if (campo == "0") return false;
  if (campo == "1") return true;
  return std::nullopt;
}

struct Condicao {
  std::size_t quadro, campo;
  const char* texto;
};

// In the order the operator reads them: what to fix first comes first.
constexpr Condicao kCondicoes[] = {
    {0, 1, "Impressora sem etiquetas"},
    {1, 3, "Impressora sem ribbon"},
    {1, 2, "Impressora com a cabeça de impressão aberta"},
    {0, 2, "Impressora em pausa"},
    {0, 5, "Impressora com a memória de recebimento cheia"},
};

// The fewest fields each of the first two strings must have for the flags above.
constexpr std::size_t kCamposMinimos[] = {6, 4};

} // namespace

bool RespostaHostStatusCompleta(std::string_view resposta) { return quadros(resposta).size() >= 3; }

std::optional<EstadoImpressora> LeRespostaHostStatus(std::string_view resposta) {
  const auto q = quadros(resposta);
  if (q.size() < 2) return std::nullopt;
  std::vector<std::string_view> linhas[2];
  for (std::size_t i = 0; i < 2; ++i) {
    auto c = campos(q[i]);
    if (!c || c->size() < kCamposMinimos[i]) return std::nullopt;
    linhas[i] = std::move(*c);
  }
  EstadoImpressora estado;
  estado.conhecido = true;
  for (const auto& c : kCondicoes) {
    const auto f = flag(linhas[c.quadro][c.campo]);
    if (!f) return std::nullopt;
    if (*f) estado.impedimentos.emplace_back(c.texto);
  }
  estado.detalhe = estado.impedimentos.empty() ? "ready" : "not ready";
  return estado;
}

} // namespace pcr1::labels
