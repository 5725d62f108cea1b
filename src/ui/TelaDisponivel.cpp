/*
 * Judges from environment variables alone whether Qt's windowing platform can start, looking only
 * at the first platform named in QT_QPA_PLATFORM.
 */
#include "ui/TelaDisponivel.h"

#include <cstdlib>
#include <string_view>

namespace pcr1::ui {

namespace {

bool definida(const char* variavel) {
  const char* valor = std::getenv(variavel);
  return valor != nullptr && *valor != '\0';
}

} // namespace

std::optional<std::string> MotivoSemTela() {
  const char* escolhida = std::getenv("QT_QPA_PLATFORM");
  std::string_view plataforma = escolhida != nullptr ? escolhida : "";
  // "name:options;fallback": the first platform is the one tried first.
  plataforma = plataforma.substr(0, plataforma.find_first_of(":;"));
  const bool x11 = plataforma == "xcb";
  // Any other named platform is left to Qt to judge.
  if (!plataforma.empty() && !x11) return std::nullopt;
  // With no platform chosen a Wayland display is enough, but xcb needs DISPLAY: xcb with only
  // WAYLAND_DISPLAY set still gets the message.
  if (definida("DISPLAY") || (!x11 && definida("WAYLAND_DISPLAY"))) return std::nullopt;
  return std::string("Não há tela para as janelas do módulo: DISPLAY não está definido. Defina DISPLAY, ou "
                     "QT_QPA_PLATFORM=offscreen para rodar sem tela.");
}

} // namespace pcr1::ui
