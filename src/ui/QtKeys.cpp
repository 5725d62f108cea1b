#include "ui/QtKeys.h"

#include <QKeyEvent>

#include <utility>

namespace pcr1::ui {

namespace {

using namespace station;

// The codes of the keys the desktop names, by Qt key.
int namedKey(int key) {
  static const std::pair<int, int> table[] = {
      {Qt::Key_Backspace, VK_BACK},
      {Qt::Key_Tab, VK_TAB},
      {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Return, VK_RETURN},
      {Qt::Key_Enter, VK_RETURN},
      {Qt::Key_Shift, 0x10},
      {Qt::Key_Control, 0x11},
      {Qt::Key_Alt, 0x12},
      {Qt::Key_Pause, 0x13},
      {Qt::Key_CapsLock, 0x14},
      {Qt::Key_Escape, VK_ESCAPE},
      {Qt::Key_Space, VK_SPACE},
      {Qt::Key_PageUp, 0x21},
      {Qt::Key_PageDown, 0x22},
      {Qt::Key_End, VK_END},
      {Qt::Key_Home, VK_HOME},
      {Qt::Key_Left, VK_LEFT},
      {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT},
      {Qt::Key_Down, VK_DOWN},
      {Qt::Key_Print, 0x2C},
      {Qt::Key_Insert, 0x2D},
      {Qt::Key_Delete, VK_DELETE},
      {Qt::Key_Meta, 0x5B},
      {Qt::Key_Menu, 0x5D},
      {Qt::Key_NumLock, 0x90},
      {Qt::Key_ScrollLock, 0x91},
      // Punctuation, by the key that carries it on a US keyboard.
      {Qt::Key_Semicolon, 0xBA},
      {Qt::Key_Colon, 0xBA},
      {Qt::Key_Equal, 0xBB},
      {Qt::Key_Plus, 0xBB},
      {Qt::Key_Comma, 0xBC},
      {Qt::Key_Less, 0xBC},
      {Qt::Key_Minus, 0xBD},
      {Qt::Key_Underscore, 0xBD},
      {Qt::Key_Period, 0xBE},
      {Qt::Key_Greater, 0xBE},
      {Qt::Key_Slash, 0xBF},
      {Qt::Key_Question, 0xBF},
      {Qt::Key_QuoteLeft, 0xC0},
      {Qt::Key_AsciiTilde, 0xC0},
      {Qt::Key_BracketLeft, 0xDB},
      {Qt::Key_BraceLeft, 0xDB},
      {Qt::Key_Backslash, 0xDC},
      {Qt::Key_Bar, 0xDC},
      {Qt::Key_BracketRight, 0xDD},
      {Qt::Key_BraceRight, 0xDD},
      {Qt::Key_Apostrophe, 0xDE},
      {Qt::Key_QuoteDbl, 0xDE},
      // Shifted digits keep the digit's code.
      {Qt::Key_Exclam, '1'},
      {Qt::Key_At, '2'},
      {Qt::Key_NumberSign, '3'},
      {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'},
      {Qt::Key_AsciiCircum, '6'},
      {Qt::Key_Ampersand, '7'},
      {Qt::Key_Asterisk, '8'},
      {Qt::Key_ParenLeft, '9'},
      {Qt::Key_ParenRight, '0'},
  };
  for (const auto& [qt, vk] : table)
    if (qt == key) return vk;
  return 0;
}

int keypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  switch (key) {
  case Qt::Key_Asterisk: return 0x6A;
  case Qt::Key_Plus: return 0x6B;
  case Qt::Key_Minus: return 0x6D;
  case Qt::Key_Period:
  case Qt::Key_Comma: return 0x6E;
  case Qt::Key_Slash: return 0x6F;
  default: return 0;
  }
}

int virtualKey(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
  if (event.modifiers() & Qt::KeypadModifier) {
    if (const int vk = keypadKey(key)) return vk;
  }
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (const int vk = namedKey(key)) return vk;
  // Any other key that types something (accented letters of other layouts): what it types is
  // what counts, as for punctuation.
  return event.text().isEmpty() ? 0 : 0xBD;
}

} // namespace

StationKey toStationKey(const QKeyEvent& event) {
  StationKey k;
  k.vk = virtualKey(event);
  const Qt::KeyboardModifiers m = event.modifiers();
  k.shift.shift = (m & Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
  k.shift.ctrl = (m & Qt::ControlModifier) != 0;
  k.shift.alt = (m & Qt::AltModifier) != 0;
  // Held Ctrl or Alt turn a key into a command: no character, as on the desktop the station
  // was made for (Ctrl+Enter would type a line feed there, which no field takes).
  if (k.shift.ctrl || k.shift.alt) return k;
  if (k.vk == VK_RETURN) {
    k.characters.emplace_back("\r");
    return k;
  }
  if (k.vk == VK_BACK) {
    k.characters.emplace_back("\b");
    return k;
  }
  // Tab, Escape and Delete type control characters no field wants.
  for (const char32_t c : event.text().toUcs4()) {
    if (c < 0x20 || c == 0x7F) continue;
    k.characters.push_back(QString::fromUcs4(&c, 1).toStdString());
  }
  return k;
}

} // namespace pcr1::ui
