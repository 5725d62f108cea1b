#include "peripherals/Windows1252.h"

#include "database/engine/Utf8Text.h"
#include "labels/Ansi.h"

#include <array>

namespace pcr1::peripherals {

namespace {

// Code points of the bytes 0x80..0x9F, the only ones where the code page is not Latin-1. They
// are taken from the conversion the labels print with, so a code read from a reader prints
// back as the same bytes.
const std::array<char32_t, 32>& faixaAlta() {
  static const std::array<char32_t, 32> tabela = [] {
    std::array<char32_t, 32> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<char32_t>(0x80 + i);
    std::array<bool, 32> achado{};
    std::string utf8;
    for (char32_t cp = 0x100; cp <= 0xFFFF; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      utf8.clear();
      database::engine::appendUtf8(utf8, cp);
      const std::string ansi = labels::utf8ParaAnsi(utf8);
      const auto b = static_cast<unsigned char>(ansi[0]);
      if (ansi.size() == 1 && b >= 0x80 && b <= 0x9F && !achado[b - 0x80]) {
        t[b - 0x80] = cp;
        achado[b - 0x80] = true;
      }
    }
    return t;
  }();
  return tabela;
}

} // namespace

std::string ansiParaUtf8(std::string_view ansi) {
  std::size_t i = 0;
  while (i < ansi.size() && static_cast<unsigned char>(ansi[i]) < 0x80) ++i;
  if (i == ansi.size()) return std::string(ansi);
  std::string out(ansi.substr(0, i));
  out.reserve(ansi.size() + 8);
  for (; i < ansi.size(); ++i) {
    const auto b = static_cast<unsigned char>(ansi[i]);
    if (b < 0x80)
      out += static_cast<char>(b);
    else if (b < 0xA0)
      database::engine::appendUtf8(out, faixaAlta()[b - 0x80]);
    else
      database::engine::appendUtf8(out, b);
  }
  return out;
}

} // namespace pcr1::peripherals
