#pragma once

#include "database/search/PesquisaGlobal7.h"
#include "database/search/PesquisaGlobal7Report.h"
#include "host/ModuleUi.h"
#include "station/HeadlessStation.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <iosfwd>
#include <memory>

namespace pcr1::host {

// The module's windowing side without a display: the station is driven by event lines on
// `in` and reports its state as JSON lines on `out`.
class HeadlessModuleUi final : public ModuleUi {
public:
  HeadlessModuleUi(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  void ensureApplication() override {}
  void createStation(database::Connection& connection) override;
  void runStationModal() override;
  void showStationModeless() override { runStationModal(); }
  bool stationExists() const override { return form_ != nullptr; }
  void destroyStation() override;
  void showWarning(const std::string& text) override;
  void release() override {
    destroyStation();
    destroySearchDialogs();
  }
  // Without a display the search dialogs are their logic alone.
  void createSearchDialogs(database::Connection& connection) override;
  void destroySearchDialogs() override;

private:
  std::istream& in_;
  std::ostream& out_;
  std::unique_ptr<station::HeadlessStation> driver_;
  std::unique_ptr<station::TF_PontoControleRastreabilidade1> form_;
  std::unique_ptr<database::search::PesquisaGlobal7> pesquisaGlobal_;
  std::unique_ptr<database::search::PesquisaGlobal7Report> pesquisaGlobalReport_;
};

} // namespace pcr1::host
