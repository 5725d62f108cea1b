#pragma once

// Disk space held in the plant folder for what a commit still writes once its pages are on
// disk: the super-journal that ties the schema files together and the journals' last records.
// Given back just before such a commit, taken again after it, so that commit cannot fail for
// want of space while the space is not taken by something else in between.

#include <cstdint>
#include <filesystem>

namespace pcr1::database::sqlite {

class SpaceReserve {
public:
  // An unnamed file in `folder` (nothing is left behind by a station that dies). It takes no
  // space until the first take(): a connection that never reports anything holds none.
  SpaceReserve(const std::filesystem::path& folder, std::uintmax_t bytes);
  ~SpaceReserve();
  SpaceReserve(const SpaceReserve&) = delete;
  SpaceReserve& operator=(const SpaceReserve&) = delete;

  // Whether the space is held after the call; never throws.
  bool take();
  void release();
  bool held() const { return held_; }
  std::uintmax_t bytes() const { return bytes_; }

private:
  int fd_ = -1;
  std::uintmax_t bytes_;
  bool held_ = false;
};

} // namespace pcr1::database::sqlite
