#include "database/sqlite/ArquivosDaPlanta.h"

#include "database/DatabaseError.h"
#include "database/ExcertoDaEntrada.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pcr1::database::sqlite {

ArquivosDaPlanta::ArquivosDaPlanta(const std::filesystem::path& pasta) {
  // A change notice for every file created, removed or renamed in the folder, and for the folder
  // itself going. Asking the file system about each file before every statement cost as much as
  // the statement on a busy machine; with the notices a quiet folder costs one read.
  avisos_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (avisos_ >= 0 &&
      ::inotify_add_watch(avisos_, pasta.c_str(),
                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
    ::close(avisos_);
    avisos_ = -1;
  }
}

ArquivosDaPlanta::~ArquivosDaPlanta() {
  if (avisos_ >= 0) ::close(avisos_);
}

void ArquivosDaPlanta::anota(const std::filesystem::path& caminho, bool aberto) {
  struct stat st {};
  if (!aberto || ::stat(caminho.c_str(), &st) != 0)
    throw DatabaseError(fmt::format("O arquivo {} da planta foi substituído ou removido enquanto era aberto; tente "
                                    "novamente.",
                                    ExcertoDaEntrada(caminho.string())));
  arquivos_.push_back({caminho, st.st_dev, st.st_ino});
}

std::string ArquivosDaPlanta::substituido() const {
  for (const auto& a : arquivos_) {
    struct stat st {};
    if (::stat(a.caminho.c_str(), &st) != 0 || st.st_dev != a.dispositivo || st.st_ino != a.inode) {
      mudou_ = true;
      return a.caminho.string();
    }
  }
  return {};
}

bool ArquivosDaPlanta::avisoDeArquivoDaPlanta() const {
  bool aviso = false;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(avisos_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break; // EAGAIN: nothing more
    for (ssize_t i = 0; i < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
      i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // The engine's own journals come and go with every commit; only the plant files and the
      // folder itself matter (and a queue that overflowed may have lost one of them).
      if ((e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) != 0) {
        aviso = true;
        continue;
      }
      if (e->len == 0) continue;
      const std::string nome(e->name, ::strnlen(e->name, e->len));
      aviso = aviso || std::any_of(arquivos_.begin(), arquivos_.end(),
                                   [&](const Arquivo& a) { return a.caminho.filename() == nome; });
    }
  }
  return aviso;
}

bool ArquivosDaPlanta::mudou() const {
  if (mudou_) return true;
  if (avisos_ >= 0 && !avisoDeArquivoDaPlanta()) return false;
  return !substituido().empty();
}

} // namespace pcr1::database::sqlite
