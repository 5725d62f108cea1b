#include "ui/QtStationHost.h"

#include "ui/StationView.h"
#include "ui/SystemSound.h"

#include <QCoreApplication>

namespace pcr1::ui {

void QtStationHost::attach(StationView* view) { view_ = view; }

void QtStationHost::ProcessMessages() {
  if (!view_) return;
  // Drawn first, so what the pending paints put on screen is the station as it is now.
  view_->refresh();
  // While the window is not shown (the station is opening, or has closed) nothing queued is
  // the station's: the host program's own events wait for its loop instead of running inside
  // the station's opening.
  if (!view_->isVisible()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (view_) view_->refresh();
}

// The module's one beep, which tests can count.
void QtStationHost::Beep() { systemBeep(); }

void QtStationHost::TimerChanged(const std::string& name) {
  if (view_) view_->timerChanged(name);
}

void QtStationHost::Hide() {
  if (view_) view_->hide();
}

} // namespace pcr1::ui
