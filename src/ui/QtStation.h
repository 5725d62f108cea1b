#pragma once

#include "station/TF_PontoControleRastreabilidade1.h"
#include "ui/QtStationDialogs.h"
#include "ui/QtStationHost.h"

#include <memory>

namespace pcr1::database {
class Connection;
}

namespace pcr1::ui {

class StationView;

// One station on Qt: the form with its dialogs and host, and the window that draws it. The
// window goes first when the station is destroyed, since it refers to the form.
class QtStation {
public:
  explicit QtStation(database::Connection& connection);
  ~QtStation();
  QtStation(const QtStation&) = delete;
  QtStation& operator=(const QtStation&) = delete;

  station::TF_PontoControleRastreabilidade1& form() { return *form_; }
  StationView& view() { return *view_; }

  // Shows the station and returns when the operator has closed it.
  void runModal();
  // Shows the station and returns at once; closing it only hides it.
  void showModeless();
  // Closes the station (readers and probes with it) when it is shown.
  void close();

private:
  void show();

  QtStationDialogs dialogs_;
  QtStationHost host_;
  std::unique_ptr<station::TF_PontoControleRastreabilidade1> form_;
  std::unique_ptr<StationView> view_;
};

} // namespace pcr1::ui
