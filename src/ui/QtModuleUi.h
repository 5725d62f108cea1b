#pragma once

#include "host/ModuleUi.h"

#include <memory>

class QApplication;

namespace pcr1::ui {

class QtStation;
class TF_PesquisaGlobal7;
class TF_PesquisaGlobal7Report;

// The module's windowing side on Qt Widgets.
class QtModuleUi final : public host::ModuleUi {
public:
  QtModuleUi();
  ~QtModuleUi() override;

  void ensureApplication() override;
  void createStation(database::Connection& connection) override;
  void runStationModal() override;
  void showStationModeless() override;
  bool stationExists() const override { return station_ != nullptr; }
  void destroyStation() override;
  void showWarning(const std::string& text) override;
  void release() override;
  void createSearchDialogs(database::Connection& connection) override;
  void destroySearchDialogs() override;

private:
  std::unique_ptr<QApplication> ownApplication_;
  // The current station; a modeless one lives on, hidden once closed, until it is destroyed.
  std::unique_ptr<QtStation> station_;
  std::unique_ptr<TF_PesquisaGlobal7> pesquisaGlobal_;
  std::unique_ptr<TF_PesquisaGlobal7Report> pesquisaGlobalReport_;
};

} // namespace pcr1::ui
