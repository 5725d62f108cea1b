/*
 * Drives the station with no display. createStation builds the headless driver on the output
 * stream, builds the form on the driver's dialogs and the driver itself, then attaches the form.
 * runStationModal shows the form and feeds the driver event lines until its run returns.
 */
#include "host/HeadlessModuleUi.h"

namespace pcr1::host {

void HeadlessModuleUi::createStation(database::Connection& connection) {
  driver_ = std::make_unique<station::HeadlessStation>(out_);
  form_ = std::make_unique<station::TF_PontoControleRastreabilidade1>(connection, driver_->dialogs(), *driver_);
  driver_->attach(*form_);
}

void HeadlessModuleUi::runStationModal() {
  if (!form_) return;
  form_->FormShow();
  driver_->run(in_);
}

void HeadlessModuleUi::destroyStation() {
  if (form_ && form_->Visible) form_->RunEvent([this] { form_->FormClose(); });
  // The form is released before the driver because it was built on the driver.
  form_.reset();
  driver_.reset();
}

void HeadlessModuleUi::showWarning(const std::string& text) {
  // A temporary driver on the same stream writes the warning, so it is written even when no
  // station exists.
  station::HeadlessStation(out_).writeDialog("warning", text);
}

void HeadlessModuleUi::createSearchDialogs(database::Connection& connection) {
  if (!pesquisaGlobal_) pesquisaGlobal_ = std::make_unique<database::search::PesquisaGlobal7>(connection);
  if (!pesquisaGlobalReport_)
    pesquisaGlobalReport_ = std::make_unique<database::search::PesquisaGlobal7Report>(connection);
}

void HeadlessModuleUi::destroySearchDialogs() {
  pesquisaGlobal_.reset();
  pesquisaGlobalReport_.reset();
}

} // namespace pcr1::host
