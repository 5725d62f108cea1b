#pragma once

#include "database/DateTime.h"
#include "database/GlobalLibrary.h"
#include "host/ModuleUi.h"

#include <functional>
#include <memory>
#include <string_view>

namespace pcr1::host {

// The module's life between the host's calls: load, login, company, station runs, release.
class Module {
public:
  // `makeUi` is called on the first login, when the application object is needed.
  explicit Module(std::function<std::unique_ptr<ModuleUi>()> makeUi);
  ~Module();

  // Library load: the connection module exists from here on.
  void load();
  void DBSyncXE(std::string_view ansiConnectionText);
  void SetEmpresa(double empresa);
  void Ex_F_PontoControleRastreabilidade1(bool modal);
  void LibExit();

  bool loaded() const { return library_ != nullptr; }
  database::Connection& connection();
  // The workstation's clock (replaceable for tests).
  std::function<database::DateTime()> localClock = [] { return database::DateTime::now(); };

private:
  std::function<std::unique_ptr<ModuleUi>()> makeUi_;
  std::unique_ptr<ModuleUi> ui_;
  std::unique_ptr<database::TGlobal_Library> library_;
};

} // namespace pcr1::host
