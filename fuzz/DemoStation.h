#pragma once

// A small demo plant in a temporary folder and a station form on it, for the fuzz targets that
// drive the station. The process works inside that folder and reads the plant's settings file,
// so every printer port the demo knows writes into files there; the folder goes at exit.

#include "database/Connection.h"
#include "database/Settings.h"
#include "database/plant/DemoPlant.h"
#include "station/ScriptedDialogs.h"
#include "station/StationHost.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>

namespace pcr1::fuzzing {

struct TemporaryFolder {
  std::filesystem::path path;
  TemporaryFolder() {
    // Under $TMPDIR when set: a run that crashes leaves its folder where the run's script looks.
    std::string pattern = (std::filesystem::temp_directory_path() / "pcr1-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(path, ignored);
  }
};

struct DemoPlantConnection {
  TemporaryFolder folder;
  std::filesystem::path dir = folder.path / "plant";
  std::unique_ptr<database::Connection> db;

  DemoPlantConnection() {
    database::plant::DemoOptions options;
    options.documents = 200;
    options.workstation = "FUZZ";
    database::plant::setupDemo(dir, options, 1'000);
    std::map<std::string, std::string> text;
    std::ifstream in(dir / "demo.conn");
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto eq = line.find('=');
      if (eq != std::string::npos) text[line.substr(0, eq)] = line.substr(eq + 1);
    }
    setenv("ClientName", "FUZZ", 1);
    setenv("PCR1_CONFIG", (dir / "pcr1.conf").c_str(), 1);
    std::filesystem::current_path(folder.path);
    db = std::make_unique<database::Connection>();
    db->setDatabase(dir.string());
    db->setUserName(text["USER NAME"]);
    db->setPassword(text["PASSWORD"]);
    db->setRolePassword(database::Settings::loadFile(dir / "pcr1.conf").rolePassword.value());
    db->setParam("DEFAULT COMPANY", "1");
    db->open();
  }
};

struct NoHost : station::StationHost {
  void ProcessMessages() override {}
  void Beep() override {}
  void TimerChanged(const std::string&) override {}
  void Hide() override {}
};

} // namespace pcr1::fuzzing
