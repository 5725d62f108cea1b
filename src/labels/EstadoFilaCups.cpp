/*
 * Turns a print queue's reported state, reason keywords and accepting flag into the problems shown
 * to the operator plus a one-line detail. A stopped or rejecting queue adds its own line first;
 * then each comma-separated reason is stripped of its severity suffix and matched against a fixed
 * table, whose order sets the order of the lines. Lines are added only once, so two keywords with
 * the same text give one line.
 */
#include "labels/EstadoFilaCups.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace pcr1::labels {

namespace {

// The IPP printer-state value for a stopped queue; 4, tested below, is processing.
constexpr int kParada = 5;

// A reason keyword without its severity suffix, and whether that suffix lets the print go on.
std::pair<std::string_view, bool> semSufixo(std::string_view motivo) {
  for (const std::string_view sufixo : {"-error", "-warning", "-report"}) {
    // Longer than the suffix, so a bare "-error" stays as it is. E.g. "media-empty-warning" gives
    // {"media-empty", true} and is ignored, while "offline-report" gives {"offline", false} and is
    // listed.
    if (motivo.size() > sufixo.size() && motivo.substr(motivo.size() - sufixo.size()) == sufixo) {
      const auto base = motivo.substr(0, motivo.size() - sufixo.size());
      const bool informativo = sufixo != "-error" && base != "offline";
      return {base, informativo};
    }
  }
  return {motivo, false};
}

struct Motivo {
  std::string_view palavra;
  const char* texto;
};

constexpr std::array<Motivo, 5> kMotivos = {{
    {"media-empty", "Impressora sem etiquetas"},
    {"media-needed", "Impressora sem etiquetas"},
    {"door-open", "Impressora com a tampa aberta"},
    {"cover-open", "Impressora com a tampa aberta"},
    {"offline", "Impressora desligada ou fora de linha"},
}};

void acrescenta(EstadoImpressora& e, const std::string& texto) {
  if (std::find(e.impedimentos.begin(), e.impedimentos.end(), texto) == e.impedimentos.end())
    e.impedimentos.push_back(texto);
}

std::string_view aparado(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

} // namespace

EstadoImpressora EstadoDaFila(const std::string& fila, int printerState, std::string_view motivos, bool aceita) {
  EstadoImpressora e;
  e.conhecido = true;
  if (printerState == kParada) acrescenta(e, "Fila de impressão " + fila + " parada");
  if (!aceita) acrescenta(e, "Fila de impressão " + fila + " não aceita trabalhos");
  std::vector<std::string_view> lidos;
  // The <= makes an empty list or a trailing comma yield one empty entry, which matches nothing.
  for (std::size_t inicio = 0; inicio <= motivos.size();) {
    const auto fim = std::min(motivos.find(',', inicio), motivos.size());
    lidos.push_back(aparado(motivos.substr(inicio, fim - inicio)));
    inicio = fim + 1;
  }
  // The operator's order: the same for every queue, whatever order the service lists them in.
  for (const auto& m : kMotivos)
    for (const auto lido : lidos) {
      const auto [base, informativo] = semSufixo(lido);
      if (base == m.palavra && !informativo) acrescenta(e, m.texto);
    }
  const char* nome = printerState == kParada ? "stopped" : printerState == 4 ? "printing" : "idle";
  e.detalhe = "queue " + fila + ": " + nome;
  if (!aceita) e.detalhe += ", rejecting jobs";
  return e;
}

} // namespace pcr1::labels
