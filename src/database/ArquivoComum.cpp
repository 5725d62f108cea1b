/*
 * Reads settings files through a raw descriptor so that only a regular file within a byte bound is
 * ever read, and stamps files so a cache can tell whether one changed. LeArquivoComum opens
 * without blocking, checks the file's type and size with fstat, then reads in 4 KiB blocks,
 * checking the bound again as the text grows. CarimboDoArquivo builds the stamp from device,
 * inode, size and both times, and gives none for a file touched in the last two seconds.
 */
#include "database/ArquivoComum.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pcr1::database {

namespace {

// Closes the descriptor on every way out of LeArquivoComum, each throw below included.
struct Descritor {
  int fd;
  ~Descritor() {
    if (fd >= 0) ::close(fd);
  }
};

} // namespace

std::string LeArquivoComum(const std::filesystem::path& arquivo, std::size_t limite, const std::string& oque) {
  const std::string nome = oque + " " + arquivo.string();
  // Without O_NONBLOCK opening a FIFO waits for a writer that may never come.
  const Descritor d{::open(arquivo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (d.fd < 0) throw std::runtime_error(oque + " não encontrado ou ilegível: " + arquivo.string());
  struct stat st {};
  if (::fstat(d.fd, &st) != 0) throw std::runtime_error(nome + " ilegível: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    throw std::runtime_error(nome + " não é um arquivo comum (é " +
                             (S_ISDIR(st.st_mode)                          ? "uma pasta"
                              : S_ISFIFO(st.st_mode)                       ? "um FIFO"
                              : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "um dispositivo"
                                                                           : "um arquivo especial") +
                             "): informe um arquivo de texto.");
  const auto grande = [&] {
    // The bound is shown rounded down to whole KiB: kLimiteConexao (65536) reads "64 KiB".
    return std::runtime_error(nome + " grande demais (mais de " + std::to_string(limite / 1024) +
                              " KiB): não é um arquivo de configuração.");
  };
  // Refuses an oversized file before reading any of it; the loop's own check catches one that
  // grows after fstat.
  if (static_cast<std::uintmax_t>(st.st_size) > limite) throw grande();
  std::string texto;
  char bloco[4096];
  for (;;) {
    const ssize_t n = ::read(d.fd, bloco, sizeof bloco);
    // A read cut short by a signal is retried rather than reported as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(nome + " ilegível: " + std::strerror(errno));
    if (n == 0) break;
    texto.append(bloco, static_cast<std::size_t>(n));
    if (texto.size() > limite) throw grande(); // it grew while read
  }
  return texto;
}

std::string LeArquivoDeConexao(const std::filesystem::path& arquivo) {
  return LeArquivoComum(arquivo, kLimiteConexao, "Arquivo de conexão");
}

std::optional<CarimboArquivo> CarimboDoArquivo(const std::filesystem::path& arquivo) {
  struct stat st {};
  if (::stat(arquivo.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  CarimboArquivo c;
  c.dispositivo = static_cast<std::uintmax_t>(st.st_dev);
  c.inode = static_cast<std::uintmax_t>(st.st_ino);
  c.tamanho = static_cast<std::uintmax_t>(st.st_size);
  c.modificado = st.st_mtim;
  c.alterado = st.st_ctim;
  std::timespec agora{};
  ::clock_gettime(CLOCK_REALTIME, &agora);
  // With agora at second 100, a time at second 99 is recent (99 + 2 > 100) and one at 98 is not,
  // so only changes within the last two whole seconds withhold the stamp.
  const auto recente = [&](const std::timespec& t) { return t.tv_sec + 2 > agora.tv_sec; };
  if (recente(c.modificado) || recente(c.alterado)) return std::nullopt;
  return c;
}

} // namespace pcr1::database
