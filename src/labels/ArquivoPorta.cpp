/*
 * Reads and replaces the one-line file holding the graphics printer port. Writing fills a
 * temporary file beside the target, flushes it and renames it over the target; any failure removes
 * the temporary and raises std::runtime_error with the system's reason.
 */
#include "labels/ArquivoPorta.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace pcr1::labels {

namespace {

constexpr std::string_view kPrefixo = "[PORTA] ";

// Any byte up to the space, control characters included, counts as blank.
bool branco(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string apara(const std::string& s) {
  std::size_t inicio = 0, fim = s.size();
  while (inicio < fim && branco(s[inicio])) ++inicio;
  while (fim > inicio && branco(s[fim - 1])) --fim;
  return s.substr(inicio, fim - inicio);
}

[[noreturn]] void falha(const char* oque) {
  throw std::runtime_error(
      fmt::format("Não foi possível gravar {}: {} ({})", kArquivoPorta, oque, std::strerror(errno)));
}

} // namespace

bool ExisteArquivoPorta() {
  struct stat st {};
  return ::stat(kArquivoPorta, &st) == 0 && S_ISREG(st.st_mode);
}

std::string LeArquivoPorta() {
  std::ifstream in(kArquivoPorta, std::ios::binary);
  std::string linha;
  for (char c; in.get(c) && c != '\r' && c != '\n';) linha += c;
  // "[PORTA] COM1" keeps " COM1" and trims to "COM1"; a missing file or a line of seven characters
  // or fewer gives an empty port.
  return apara(linha.size() > 7 ? linha.substr(7) : std::string());
}

void GravaArquivoPorta(const std::string& porta) {
  std::string temporario = std::string(kArquivoPorta) + ".XXXXXX";
  const int fd = ::mkstemp(temporario.data());
  if (fd < 0) falha("arquivo temporário");
  const std::string conteudo = std::string(kPrefixo) + porta;
  std::string_view resta = conteudo;
  // mkstemp creates the file readable by its owner alone, so the mode is widened before renaming.
  int erro = ::fchmod(fd, 0644) == 0 ? 0 : errno;
  while (erro == 0 && !resta.empty()) {
    const ssize_t n = ::write(fd, resta.data(), resta.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      erro = n < 0 ? errno : EIO;
    else
      resta.remove_prefix(static_cast<std::size_t>(n));
  }
  if (erro == 0 && ::fsync(fd) != 0) erro = errno;
  if (::close(fd) != 0 && erro == 0) erro = errno;
  if (erro == 0 && std::rename(temporario.c_str(), kArquivoPorta) != 0) erro = errno;
  if (erro != 0) {
    ::unlink(temporario.c_str());
    // Restores the first error, since unlink may have changed errno, so the message names what
    // failed.
    errno = erro;
    falha("escrita");
  }
}

} // namespace pcr1::labels
