#include "database/sqlite/SpaceReserve.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace pcr1::database::sqlite {

SpaceReserve::SpaceReserve(const std::filesystem::path& folder, std::uintmax_t bytes) : bytes_(bytes) {
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // A file system without unnamed files: a named one, removed at once, holds the space the same.
    std::string name = (folder / ".pcr1-reserva-XXXXXX").string();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
}

SpaceReserve::~SpaceReserve() {
  if (fd_ >= 0) ::close(fd_);
}

bool SpaceReserve::take() {
  if (held_ || fd_ < 0) return held_;
  const int rc = ::posix_fallocate(fd_, 0, static_cast<off_t>(bytes_));
  held_ = rc == 0;
  // A partial allocation is given back: the disk keeps what little it has for the plant.
  if (!held_) release();
  return held_;
}

void SpaceReserve::release() {
  if (fd_ < 0) return;
  int rc = 0;
  do rc = ::ftruncate(fd_, 0);
  while (rc != 0 && errno == EINTR);
  held_ = false;
}

} // namespace pcr1::database::sqlite
