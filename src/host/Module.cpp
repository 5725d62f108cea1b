/*
 * Carries the module through the host's calls. load creates the connection library once and
 * publishes it as the global one. DBSyncXE creates the UI and logs in from the host's connection
 * text. SetEmpresa and the station entry point need an open connection. LibExit tears the UI down
 * before the library it uses, and the global pointer is cleared only while it still points at this
 * module's library.
 */
#include "host/Module.h"

#include "database/DatabaseError.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "host/ClockCheck.h"
#include "host/ConnectionText.h"

#include <cmath>

namespace pcr1::host {

Module::Module(std::function<std::unique_ptr<ModuleUi>()> makeUi) : makeUi_(std::move(makeUi)) {}

Module::~Module() {
  if (database::Global_Library == library_.get()) database::Global_Library = nullptr;
}

void Module::load() {
  // A second load changes nothing; DBSyncXE repeats the load done when the library starts, and
  // keeps the existing library.
  if (library_) return;
  library_ = std::make_unique<database::TGlobal_Library>();
  database::Global_Library = library_.get();
}

database::Connection& Module::connection() {
  if (!library_) throw database::DatabaseError("O módulo não está carregado.");
  return library_->DBXConnection;
}

void Module::DBSyncXE(std::string_view ansiConnectionText) {
  load();
  // The UI is made on the first login only; later logins reuse it and its application object.
  if (!ui_) ui_ = makeUi_();
  ui_->ensureApplication();
  ui_->createSearchDialogs(connection());
  const ConnectionText text = ConnectionText::fromAnsi(ansiConnectionText);
  database::Connection& c = connection();
  c.setDatabase(text.value("SERVER NAME"));
  c.setUserName(text.value("USER NAME"));
  c.setPassword(text.value("PASSWORD"));
  c.setParam("DEFAULT COMPANY", text.value("DEFAULT COMPANY"));
  c.open();
}

void Module::SetEmpresa(double empresa) {
  if (!connection().isOpen())
    throw database::DatabaseError("Não conectado ao banco de dados: chame DBSyncXE antes de escolher a empresa.");
  // A NaN would reach the database as a null, that is company 0; the plant's NUMBER holds no NaN.
  if (std::isnan(empresa)) throw database::DatabaseError("ORA-01426: overflow numérico");
  // The company is chosen by a server function run through a query, with the value bound as the
  // float the host passed.
  database::Query q(connection(), "SELECT SET_EMPRESA(:empresa)");
  q.bindFloat("empresa", empresa).open();
}

void Module::Ex_F_PontoControleRastreabilidade1(bool modal) {
  database::Connection& c = connection();
  if (!c.isOpen())
    throw database::DatabaseError("Não conectado ao banco de dados: chame DBSyncXE antes de abrir a estação.");
  // At most one station lives at a time: a surviving modeless one is closed and destroyed first.
  if (ui_->stationExists()) ui_->destroyStation();
  ui_->createStation(c);
  const database::DateTime servidor = database::DataHoraServidor(c);
  const database::DateTime local = localClock();
  if (!modal) {
    ui_->showStationModeless();
    return;
  }
  // The guard destroys the modal station however the call ends (warning, finished run or
  // exception) and swallows its own errors, so a failed destruction never replaces the exception
  // in flight.
  struct DestroyOnExit {
    ModuleUi& ui;
    ~DestroyOnExit() {
      try {
        ui.destroyStation();
      } catch (...) {
      }
    }
  } destroy{*ui_};
  // When the clocks diverge, the operator sees only the warning; the station, already created, is
  // destroyed by the guard without ever being shown.
  if (relogiosDivergem(servidor, local))
    ui_->showWarning(kMensagemRelogio);
  else
    ui_->runStationModal();
}

void Module::LibExit() {
  if (ui_) {
    // The station refers to the connection: it goes first, with its readers closed.
    if (ui_->stationExists()) ui_->destroyStation();
    ui_->destroySearchDialogs();
    ui_->release();
    ui_.reset();
  }
  if (database::Global_Library == library_.get()) database::Global_Library = nullptr;
  library_.reset();
}

} // namespace pcr1::host
