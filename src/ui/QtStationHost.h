#pragma once

#include "station/StationHost.h"

#include <QPointer>

#include <functional>
#include <map>

class QSocketNotifier;

namespace pcr1::ui {

class StationView;

// What the station asks of the window system, on Qt. The form is made before its view, so the
// view is attached afterwards; until then there is nothing to draw, hide or time.
class QtStationHost final : public station::StationHost {
public:
  void attach(StationView* view);

  // Draws the station, lets queued events (keys, reader packets, timer ticks, paints) run while
  // the window is shown, then draws what they changed.
  void ProcessMessages() override;
  void Beep() override;
  void TimerChanged(const std::string& name) override;
  void Hide() override;
  // Reader ports: a socket notifier per device; the handler runs through the view, which draws
  // the station after it.
  void WatchReadable(int fd, std::function<bool()> ready) override;
  void Unwatch(int fd) override;

  QtStationHost() = default;
  QtStationHost(const QtStationHost&) = delete;
  QtStationHost& operator=(const QtStationHost&) = delete;
  ~QtStationHost() override;

private:
  struct Watch {
    QSocketNotifier* notifier = nullptr;
    std::function<bool()> ready;
  };
  void ready(int fd);

  QPointer<StationView> view_;
  std::map<int, Watch> watches_;
};

} // namespace pcr1::ui
