#pragma once

#include "station/Keys.h"

#include <string>
#include <vector>

class QKeyEvent;

namespace pcr1::ui {

// A Qt key press as the station's handlers take it: the desktop's virtual-key code with the
// modifiers, then the characters it types (each one UTF-8; "\r" for Enter, "\b" for Backspace).
struct StationKey {
  int vk = 0; // 0: a key with no code (the key-down is skipped; its characters still count)
  station::ShiftState shift;
  std::vector<std::string> characters;
};

StationKey toStationKey(const QKeyEvent& event);

} // namespace pcr1::ui
