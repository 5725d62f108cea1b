#pragma once

#include "ui/SystemSound.h"

#include <QTest>
#include <QWidget>

namespace pcr1::ui::test {

// Shows a window and waits until it has the keyboard, as an operator's window would.
inline bool showActive(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// Counts system beeps for the life of the object.
class BeepCounter {
public:
  BeepCounter() {
    systemBeepHook() = [this] { ++count_; };
  }
  ~BeepCounter() { systemBeepHook() = nullptr; }
  BeepCounter(const BeepCounter&) = delete;
  BeepCounter& operator=(const BeepCounter&) = delete;
  int count() const { return count_; }

private:
  int count_ = 0;
};

} // namespace pcr1::ui::test
