/*
 * Implements the host's windowing hooks on Qt: makes sure a widget-capable QApplication exists,
 * reusing the host's or creating one of its own, holds at most one station and the two global
 * search dialogs, and tears everything down in release, which the destructor also calls. release
 * destroys the station and dialogs before the application they depend on.
 */
#include "ui/QtModuleUi.h"

#include "database/DatabaseError.h"
#include "ui/QtStation.h"
#include "ui/TF_PesquisaGlobal7.h"
#include "ui/TF_PesquisaGlobal7Report.h"
#include "ui/TelaDisponivel.h"

#include <QApplication>
#include <QMessageBox>

namespace pcr1::ui {

namespace {
// QApplication keeps references to these for its whole life.
int appArgc = 1;
// A named writable array, since QApplication takes argv as char* entries.
char appName[] = "pcr1";
char* appArgv[] = {appName, nullptr};
} // namespace

QtModuleUi::QtModuleUi() = default;

QtModuleUi::~QtModuleUi() { release(); }

void QtModuleUi::ensureApplication() {
  // A host application without widget support cannot show windows, so it is refused rather than
  // replaced.
  if (QCoreApplication::instance() != nullptr) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
      throw database::DatabaseError(
          "O programa hospedeiro tem uma aplicação Qt sem janelas; o módulo precisa de QApplication.");
    return;
  }
  // When MotivoSemTela gives a reason, no application is made and that reason becomes the error's
  // text.
  if (const auto motivo = MotivoSemTela()) throw database::DatabaseError(*motivo);
  ownApplication_ = std::make_unique<QApplication>(appArgc, appArgv);
  // Closing the station must never end the host's own loop.
  QApplication::setQuitOnLastWindowClosed(false);
}

// An existing station is replaced and destroyed without being closed first.
void QtModuleUi::createStation(database::Connection& connection) { station_ = std::make_unique<QtStation>(connection); }

// With no station this does nothing; the same holds for showStationModeless.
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
  destroySearchDialogs();
  // Reset last, after every widget that needs it is gone; a host's application is never owned and
  // so is left alone.
  ownApplication_.reset();
}

void QtModuleUi::createSearchDialogs(database::Connection& connection) {
  // Creates only what is missing, so a second call keeps the existing dialogs and their global
  // pointers.
  if (!pesquisaGlobal_) {
    pesquisaGlobal_ = std::make_unique<TF_PesquisaGlobal7>(connection);
    F_PesquisaGlobal7 = pesquisaGlobal_.get();
  }
  if (!pesquisaGlobalReport_) {
    pesquisaGlobalReport_ = std::make_unique<TF_PesquisaGlobal7Report>(connection);
    F_PesquisaGlobal7Report = pesquisaGlobalReport_.get();
  }
}

void QtModuleUi::destroySearchDialogs() {
  // Each global reference is cleared before its dialog goes.
  F_PesquisaGlobal7 = nullptr;
  pesquisaGlobal_.reset();
  F_PesquisaGlobal7Report = nullptr;
  pesquisaGlobalReport_.reset();
}

} // namespace pcr1::ui
