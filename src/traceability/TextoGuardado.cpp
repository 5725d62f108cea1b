/*
 * Turns any text from the service into one fit to keep. Secrets are removed first, from a prefix a
 * margin longer than the limit. Bytes that are not UTF-8 are then replaced, and the result is cut
 * on a character boundary with a mark giving the original size.
 */
#include "traceability/TextoGuardado.h"

#include "traceability/Segredos.h"

#include <fmt/format.h>

namespace pcr1::traceability {

namespace {

// The length of the UTF-8 character at `s[i]`, or 0 when the bytes there are not one.
std::size_t caractere(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  // Leads C0 and C1 would be overlong and F5 and above are past the range, while a stray
  // continuation byte used as a lead falls through to 0.
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F)) return 0; // overlong, surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F)) return 0; // overlong, past U+10FFFF
    return 4;
  }
  return 0;
}

} // namespace

std::string TextoValido(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    const std::size_t n = caractere(texto, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only the one bad byte is replaced and skipped, so decoding resumes at the very next byte.
      ++i;
    } else {
      if (texto[i] != '\0') out.append(texto.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string CortaTexto(std::string texto, std::size_t limite, std::optional<std::size_t> cortadoDe) {
  if (!cortadoDe && texto.size() <= limite) return texto;
  const std::string marca = fmt::format(" [cortado: {} bytes]", cortadoDe.value_or(texto.size()));
  // With limite 2048 and the 23-byte mark " [cortado: 70000 bytes]", 2025 bytes are kept, moved
  // back to a character start. When limite is not larger than the mark, only the mark remains.
  std::size_t fim = std::min(texto.size(), limite > marca.size() ? limite - marca.size() : 0);
  while (fim > 0 && fim < texto.size() && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
  texto.resize(fim);
  return texto + marca;
}

std::string TextoGuardado(std::string_view texto, std::size_t limite) {
  const std::string_view lido = texto.substr(0, limite + kMargemCorte);
  std::optional<std::size_t> cortadoDe;
  // The mark reports the full input size, even though only the prefix was read.
  if (lido.size() < texto.size()) cortadoDe = texto.size();
  return CortaTexto(TextoValido(SemSegredos(lido)), limite, cortadoDe);
}

} // namespace pcr1::traceability
