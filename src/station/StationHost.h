#pragma once

#include <string>

namespace pcr1::station {

// What the station needs from the window system besides dialogs.
class StationHost {
public:
  virtual ~StationHost() = default;
  // Lets the events already queued (keys, reader packets, timer ticks) run now.
  virtual void ProcessMessages() = 0;
  // The short system beep.
  virtual void Beep() = 0;
  // A timer of the window was started or stopped (its state lives in the form).
  virtual void TimerChanged(const std::string& name) = 0;
  // The window hides itself (closing only hides it).
  virtual void Hide() = 0;
};

} // namespace pcr1::station
