#include "SoakFullDisk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pcr1::soak {

namespace {
// Room for the demo plant of a long run and its growth; only the filler ever makes it full.
constexpr const char* kTamanho = "size=1g,mode=0700";
constexpr std::uint64_t kFolga = std::uint64_t{64} * 1024 * 1024;
} // namespace

SoakFullDisk::SoakFullDisk(std::filesystem::path dir, std::uint64_t seed) : dir_(std::move(dir)), seed_(seed) {
  std::filesystem::create_directories(dir_);
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, kTamanho) != 0)
    throw std::runtime_error(fmt::format("cannot mount a tmpfs on {}: {}", dir_.string(), std::strerror(errno)));
  mounted_ = true;
}

SoakFullDisk::~SoakFullDisk() {
  stop();
  if (filler_ >= 0) ::close(filler_);
}

void SoakFullDisk::start() {
  // Filled, the tmpfs is memory: once the plant is built it is cut down to what the plant holds
  // and room for the run to grow.
  struct statvfs s {};
  if (::statvfs(dir_.c_str(), &s) == 0) {
    const auto usados = static_cast<std::uint64_t>(s.f_blocks - s.f_bfree) * s.f_frsize;
    const std::string tamanho = fmt::format("size={}k,mode=0700", (usados + kFolga) / 1024);
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, tamanho.c_str()) != 0)
      throw std::runtime_error(fmt::format("cannot resize the tmpfs on {}: {}", dir_.string(), std::strerror(errno)));
  }
  filler_ = ::open((dir_ / "soak-filler").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (filler_ < 0) throw std::runtime_error("cannot make the full-disk filler");
  thread_ = std::thread([this] { run(); });
}

void SoakFullDisk::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (filler_ >= 0) leaveFree(-1);
}

void SoakFullDisk::unmount() {
  stop();
  if (filler_ >= 0) ::close(filler_);
  filler_ = -1;
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  mounted_ = false;
}

// Negative: the filler emptied.
void SoakFullDisk::leaveFree(std::int64_t bytes) {
  if (bytes < 0) {
    [[maybe_unused]] const int rc = ::ftruncate(filler_, 0);
    return;
  }
  struct statvfs s {};
  if (::statvfs(dir_.c_str(), &s) != 0) return;
  const std::int64_t livre = static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize);
  const off_t tamanho = ::lseek(filler_, 0, SEEK_END);
  const std::int64_t alvo = std::max<std::int64_t>(0, tamanho + livre - bytes);
  if (alvo < tamanho) {
    [[maybe_unused]] const int rc = ::ftruncate(filler_, alvo);
  } else if (alvo > tamanho && ::posix_fallocate(filler_, 0, alvo) != 0) {
    // Whatever the stations took meanwhile: as full as it gets.
    while (::posix_fallocate(filler_, ::lseek(filler_, 0, SEEK_END), 4096) == 0) {
    }
  }
}

void SoakFullDisk::run() {
  std::mt19937_64 sorte(seed_);
  const auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(sorte); };
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (wake_.wait_for(lock, std::chrono::milliseconds(entre(50, 400)), [this] { return stopping_; })) break;
    leaveFree(std::int64_t{entre(0, 25)} * 8 * 1024);
    ++spells_;
    wake_.wait_for(lock, std::chrono::milliseconds(entre(50, 400)), [this] { return stopping_; });
    leaveFree(-1);
  }
}

} // namespace pcr1::soak
