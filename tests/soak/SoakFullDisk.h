#pragma once

// The soak's full-disk phase: the plant folder on a tmpfs of its own, filled now and then to a few
// kilobytes of free space (none to 200 KiB) for a fraction of a second while the stations work,
// then emptied again. Mounting needs root.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace pcr1::soak {

class SoakFullDisk {
public:
  // Mounts the tmpfs over `dir` (made when missing); throws when that fails.
  SoakFullDisk(std::filesystem::path dir, std::uint64_t seed);
  ~SoakFullDisk();
  SoakFullDisk(const SoakFullDisk&) = delete;
  SoakFullDisk& operator=(const SoakFullDisk&) = delete;

  void start();
  // Ends the spells and gives the disk back.
  void stop();
  // Unmounts the tmpfs (the plant on it goes); not called when the run is kept.
  void unmount();
  long long spells() const { return spells_; }

private:
  void leaveFree(std::int64_t bytes);
  void run();

  std::filesystem::path dir_;
  std::uint64_t seed_;
  int filler_ = -1;
  bool mounted_ = false;
  std::atomic<long long> spells_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

} // namespace pcr1::soak
