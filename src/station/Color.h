#pragma once

#include <cstdint>

namespace pcr1::station {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(Color, Color) = default;
};

// The colours the station paints with, by their desktop names.
inline constexpr Color clBlack{0, 0, 0};
inline constexpr Color clWhite{255, 255, 255};
inline constexpr Color clSilver{192, 192, 192};
inline constexpr Color clGray{128, 128, 128};
inline constexpr Color clBtnFace{240, 240, 240};
inline constexpr Color clRed{255, 0, 0};
inline constexpr Color clBlue{0, 0, 255};
inline constexpr Color clNavy{0, 0, 128};
inline constexpr Color clGreen{0, 128, 0};
inline constexpr Color clLime{0, 255, 0};
inline constexpr Color clMaroon{128, 0, 0};
// The highlighted legend of the current step.
inline constexpr Color corDestaque{247, 234, 164};

} // namespace pcr1::station
