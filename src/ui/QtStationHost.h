#pragma once

#include "station/StationHost.h"

#include <QPointer>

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

private:
  QPointer<StationView> view_;
};

} // namespace pcr1::ui
