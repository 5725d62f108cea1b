#pragma once

#include "host/ModuleUi.h"

#include <QPointer>

#include <memory>
#include <vector>

class QApplication;

namespace pcr1::ui {

class StationWindow;

// The module's windowing side on Qt Widgets.
class QtModuleUi final : public host::ModuleUi {
public:
  QtModuleUi();
  ~QtModuleUi() override;

  void ensureApplication() override;
  void createStation(database::Connection& connection) override;
  void runStationModal() override;
  void showStationModeless() override;
  bool stationExists() const override { return !station_.isNull(); }
  void destroyStation() override;
  void showWarning(const std::string& text) override;
  void release() override;

private:
  std::unique_ptr<QApplication> ownApplication_;
  QPointer<StationWindow> station_;
  // Modeless stations live on, hidden, until the module is released.
  std::vector<QPointer<StationWindow>> modeless_;
};

} // namespace pcr1::ui
