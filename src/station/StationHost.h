#pragma once

#include <functional>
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

  // A device the station reads (a serial reader): while watched, `ready` runs on the station's
  // thread, between events, whenever `fd` has something to read or has hung up. Each call
  // handles at most one event (one reader packet) and returns whether it did; the host calls it
  // again at once while it returns true, so every packet of a burst is its own event (the
  // headless host writes a state line after each). `ready` may Unwatch its own descriptor. A
  // host without an event loop ignores watches, and the station then receives no packets.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): a sink; hosts that watch keep it.
  virtual void WatchReadable(int fd, std::function<bool()> ready) {
    (void)fd;
    (void)ready;
  }
  virtual void Unwatch(int fd) { (void)fd; }
};

} // namespace pcr1::station
