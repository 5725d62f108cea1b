#pragma once

// The plant files an open connection holds, watched for being replaced (a backup restored by
// rename) or removed under it: SQLite keeps reading the old file and refuses every write to it,
// so the connection must be made again on the files now in the folder.

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pcr1::database::sqlite {

class ArquivosDaPlanta {
public:
  explicit ArquivosDaPlanta(const std::filesystem::path& pasta);
  ~ArquivosDaPlanta();
  ArquivosDaPlanta(const ArquivosDaPlanta&) = delete;
  ArquivosDaPlanta& operator=(const ArquivosDaPlanta&) = delete;

  // Notes the file just opened at `caminho`; `aberto` tells whether SQLite's handle is still that
  // file (false: it was replaced while being opened, and the open fails).
  void anota(const std::filesystem::path& caminho, bool aberto);

  // The first file whose path no longer leads to the file held open (its path), or empty. Asks
  // the file system for every file; a file found replaced makes mudou() true from then on.
  std::string substituido() const;

  // Whether a file may have been replaced since the last call: cheap when nothing changed in the
  // folder (one read of its change notices), the full check otherwise. Once true, stays true.
  bool mudou() const;

private:
  struct Arquivo {
    std::filesystem::path caminho;
    dev_t dispositivo = 0;
    ino_t inode = 0;
  };
  bool avisoDeArquivoDaPlanta() const;

  std::vector<Arquivo> arquivos_;
  int avisos_ = -1; // inotify on the folder; without it every call makes the full check
  mutable bool mudou_ = false;
};

} // namespace pcr1::database::sqlite
