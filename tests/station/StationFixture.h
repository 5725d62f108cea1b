#pragma once

// A station form on a fresh test plant, with scripted dialogs and a host that records what the
// form asks of the window system.

#include "database/NomeEstacao.h"
#include "station/ScriptedDialogs.h"
#include "station/TF_PontoControleRastreabilidade1.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <memory>

namespace pcr1::testsupport {

struct RecordingHost : station::StationHost {
  int processMessages = 0, beeps = 0, hides = 0;
  std::vector<std::string> timers;
  void ProcessMessages() override { ++processMessages; }
  void Beep() override { ++beeps; }
  void TimerChanged(const std::string& name) override { timers.push_back(name); }
  void Hide() override { ++hides; }
};

class StationFixture : public ::testing::Test {
protected:
  TestPlant plant;
  std::unique_ptr<database::Connection> db;
  station::ScriptedDialogs dialogs;
  RecordingHost host;
  std::unique_ptr<station::TF_PontoControleRastreabilidade1> form;

  // Company 1 with its parameters (overridable) and this workstation's row; call before open().
  void SetUp() override { plant.setConfig(); }
  void company(const Row& parametros = {}) { plant.addCompany(1, parametros); }
  void workstation(const Row& columns = {}) { plant.addWorkstation(database::NomeEstacao(), 1, columns); }

  station::TF_PontoControleRastreabilidade1& open() {
    db = plant.connect(1);
    form = std::make_unique<station::TF_PontoControleRastreabilidade1>(*db, dialogs, host);
    form->FormShow();
    return *form;
  }
};

} // namespace pcr1::testsupport
