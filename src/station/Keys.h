#pragma once

// Virtual-key codes as the station's steps store them (F1 = 112 ... F12 = 123).

namespace pcr1::station {

enum VirtualKey : int {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_DELETE = 46,
  VK_F1 = 112,
  VK_F2,
  VK_F3,
  VK_F4,
  VK_F5,
  VK_F6,
  VK_F7,
  VK_F8,
  VK_F9,
  VK_F10,
  VK_F11,
  VK_F12,
};

struct ShiftState {
  bool shift = false, ctrl = false, alt = false;
};

inline bool isFunctionKey(int key) { return key >= VK_F1 && key <= VK_F12; }

} // namespace pcr1::station
