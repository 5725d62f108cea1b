#include "ui/QtStation.h"

#include "ui/StationView.h"

namespace pcr1::ui {

QtStation::QtStation(database::Connection& connection)
    : form_(std::make_unique<station::TF_PontoControleRastreabilidade1>(connection, dialogs_, host_)),
      view_(std::make_unique<StationView>(*form_)) {
  host_.attach(view_.get());
  dialogs_.setParentWindow(view_.get());
  dialogs_.afterDialog = [view = view_.get()] { view->refresh(); };
}

QtStation::~QtStation() {
  // Nothing may draw into a window that is going away.
  dialogs_.afterDialog = nullptr;
  host_.attach(nullptr);
  view_.reset();
}

void QtStation::show() {
  // A failure while opening is the caller's to report: the window is not shown.
  view_->deliver([this] { form_->FormShow(); });
}

void QtStation::runModal() {
  show();
  view_->exec();
}

void QtStation::showModeless() {
  show();
  view_->show();
  view_->raise();
  view_->activateWindow();
}

void QtStation::close() {
  if (form_->Visible) view_->deliver([this] { form_->RunEvent([this] { form_->FormClose(); }); });
  view_->hide();
}

} // namespace pcr1::ui
