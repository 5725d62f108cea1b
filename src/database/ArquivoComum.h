#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace pcr1::database {

// pcr1.conf: a few dozen lines in practice.
inline constexpr std::size_t kLimiteConfiguracao = std::size_t{1024} * 1024;
// The connection file: a handful of NAME=VALUE lines.
inline constexpr std::size_t kLimiteConexao = std::size_t{64} * 1024;

// Reads a whole settings file (the connection file, pcr1.conf). Only a regular file of at most
// `limite` bytes is read: a device, a FIFO or a folder in its place would hang the station or
// fill its memory. Anything else fails with a message naming the file and what is wrong with it;
// `oque` names the file for the operator ("Arquivo de configuração").
std::string LeArquivoComum(const std::filesystem::path& arquivo, std::size_t limite, const std::string& oque);

// The connection file's bytes, as every program that logs in from one reads it (pcr1-host,
// pcr1-label, pcr1-station-shot): a regular file of at most kLimiteConexao bytes.
std::string LeArquivoDeConexao(const std::filesystem::path& arquivo);

// A file's identity and version as the file system gives them: the same stamp twice means the
// file was not replaced or written in between.
struct CarimboArquivo {
  std::uintmax_t dispositivo = 0, inode = 0, tamanho = 0;
  std::timespec modificado{}, alterado{};
  bool operator==(const CarimboArquivo& o) const {
    return dispositivo == o.dispositivo && inode == o.inode && tamanho == o.tamanho &&
           modificado.tv_sec == o.modificado.tv_sec && modificado.tv_nsec == o.modificado.tv_nsec &&
           alterado.tv_sec == o.alterado.tv_sec && alterado.tv_nsec == o.alterado.tv_nsec;
  }
};

// The stamp of a regular file; empty for anything else, for a file that cannot be reached, and
// for a file changed in the last two seconds: the file system's clock is coarse, and a second
// write within the same tick would leave the stamp as it was.
std::optional<CarimboArquivo> CarimboDoArquivo(const std::filesystem::path& arquivo);

// What was made of one settings file, kept until the file changes. Settings are read at every
// use so that an edit takes effect at once; with this, an unchanged file costs one stat instead
// of an open, a read and a parse on every animal.
template <typename T> class LidoDoArquivo {
public:
  // `faz(arquivo)` reads and interprets the file; what it throws goes to the caller, and only
  // what it returns for a file whose stamp is known is kept.
  template <typename Faz> T obtem(const std::filesystem::path& arquivo, Faz&& faz) {
    const auto carimbo = CarimboDoArquivo(arquivo);
    if (carimbo) {
      const std::lock_guard trava(mutex_);
      if (valor_ && arquivo_ == arquivo && carimbo_ == *carimbo) return *valor_;
    }
    T lido = faz(arquivo);
    if (carimbo) {
      const std::lock_guard trava(mutex_);
      arquivo_ = arquivo;
      carimbo_ = *carimbo;
      valor_ = lido;
    }
    return lido;
  }

private:
  std::mutex mutex_;
  std::filesystem::path arquivo_;
  CarimboArquivo carimbo_;
  std::optional<T> valor_;
};

} // namespace pcr1::database
