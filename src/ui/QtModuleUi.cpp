#include "ui/QtModuleUi.h"

#include "database/DatabaseError.h"
#include "ui/QtStation.h"

#include <QApplication>
#include <QMessageBox>

namespace pcr1::ui {

namespace {
// QApplication keeps references to these for its whole life.
int appArgc = 1;
char appName[] = "pcr1";
char* appArgv[] = {appName, nullptr};
} // namespace

QtModuleUi::QtModuleUi() = default;

QtModuleUi::~QtModuleUi() { release(); }

void QtModuleUi::ensureApplication() {
  if (QCoreApplication::instance() != nullptr) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
      throw database::DatabaseError(
          "O programa hospedeiro tem uma aplicação Qt sem janelas; o módulo precisa de QApplication.");
    return;
  }
  ownApplication_ = std::make_unique<QApplication>(appArgc, appArgv);
  // Closing the station must never end the host's own loop.
  QApplication::setQuitOnLastWindowClosed(false);
}

void QtModuleUi::createStation(database::Connection& connection) { station_ = std::make_unique<QtStation>(connection); }

void QtModuleUi::runStationModal() {
  if (station_) station_->runModal();
}

void QtModuleUi::showStationModeless() {
  if (station_) station_->showModeless();
}

void QtModuleUi::destroyStation() {
  if (!station_) return;
  // Released even when its closing fails: the station must not outlive this call.
  const std::unique_ptr<QtStation> station = std::move(station_);
  station->close();
}

void QtModuleUi::showWarning(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Atenção"), QString::fromStdString(text), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("MensagemRelogio"));
  box.exec();
}

void QtModuleUi::release() {
  destroyStation();
  ownApplication_.reset();
}

} // namespace pcr1::ui
