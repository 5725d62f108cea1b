#include "ui/QtModuleUi.h"

#include "database/DatabaseError.h"
#include "ui/StationWindow.h"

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

void QtModuleUi::createStation(database::Connection& connection) { station_ = new StationWindow(connection); }

void QtModuleUi::runStationModal() {
  if (station_) station_->exec();
}

void QtModuleUi::showStationModeless() {
  if (!station_) return;
  station_->show();
  modeless_.push_back(station_);
}

void QtModuleUi::destroyStation() {
  delete station_.data();
  station_ = nullptr;
}

void QtModuleUi::showWarning(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Atenção"), QString::fromStdString(text), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("MensagemRelogio"));
  box.exec();
}

void QtModuleUi::release() {
  for (auto& w : modeless_) delete w.data();
  modeless_.clear();
  delete station_.data();
  station_ = nullptr;
  ownApplication_.reset();
}

} // namespace pcr1::ui
