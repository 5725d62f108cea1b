// Ear tags and badges from readers reach the ZPL templates as column values: any bytes. The
// substitution must never let a value add a printer command or a placeholder, and the
// hexadecimal-to-Unicode conversion must always give valid UTF-8.

#include "labels/TemplateLabel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool validUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80                 ? 0
                      : b >= 0xC2 && b <= 0xDF ? 1
                      : b >= 0xE0 && b <= 0xEF ? 2
                      : b >= 0xF0 && b <= 0xF4 ? 3
                                               : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Fields separated by NUL: the template, then name/value pairs.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  const std::string& modelo = parts[0];
  std::vector<std::string> nomes, valores;
  for (std::size_t i = 1; i + 1 < parts.size(); i += 2) {
    nomes.push_back(parts[i]);
    valores.push_back(parts[i + 1]);
    if (!validUtf8(pcr1::labels::HexParaUnicode(parts[i + 1]))) std::abort();
  }
  const std::string out = pcr1::labels::SubstituiMarcadores(modelo, nomes, valores);
  // The one command the substitution may add is the field-hexadecimal indicator, before a field's
  // data, so a value can be written with escapes; every other prefix comes from the template.
  const std::size_t acrescentados = count(out, "^FH") - std::min(count(out, "^FH"), count(modelo, "^FH"));
  if (acrescentados > count(modelo, "^") || count(out, "^") - acrescentados > count(modelo, "^") ||
      count(out, "~") > count(modelo, "~"))
    std::abort();
  return 0;
}
