#include "ui/QtStationHost.h"

#include "ui/StationView.h"
#include "ui/SystemSound.h"

#include <QCoreApplication>
#include <QSocketNotifier>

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

QtStationHost::~QtStationHost() {
  for (auto& [fd, watch] : watches_) delete watch.notifier;
}

void QtStationHost::WatchReadable(int fd, std::function<bool()> ready) {
  Unwatch(fd);
  auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read);
  watches_[fd] = {notifier, std::move(ready)};
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, fd] { this->ready(fd); });
}

void QtStationHost::Unwatch(int fd) {
  const auto it = watches_.find(fd);
  if (it == watches_.end()) return;
  // It may be the notifier whose signal is running now: it goes once that is over.
  it->second.notifier->setEnabled(false);
  it->second.notifier->deleteLater();
  watches_.erase(it);
}

void QtStationHost::ready(int fd) {
  auto it = watches_.find(fd);
  if (it == watches_.end()) return;
  // No second activation while the packets run: they may let pending events in. A copy of the
  // handler, since it may stop watching its own device.
  QSocketNotifier* notifier = it->second.notifier;
  notifier->setEnabled(false);
  const std::function<bool()> handler = it->second.ready;
  const auto all = [&handler] {
    while (handler()) {
    }
  };
  if (view_)
    view_->deliver(all);
  else
    all();
  it = watches_.find(fd);
  if (it != watches_.end() && it->second.notifier == notifier) notifier->setEnabled(true);
}

} // namespace pcr1::ui
