// Reader packets and typed codes reach the station's dispatcher as they come: any bytes, in the
// ear-tag or the badge step. The dispatcher, the ear-tag normalisation (short codes, acronyms,
// leading zeros) and the RFID normalisation must take them as ordinary text.

#include "database/Connection.h"
#include "database/Settings.h"
#include "database/plant/DemoPlant.h"
#include "station/ScriptedDialogs.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace pcr1;

struct NoHost : station::StationHost {
  void ProcessMessages() override {}
  void Beep() override {}
  void TimerChanged(const std::string&) override {}
  void Hide() override {}
};

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<database::Connection> db;
  station::ScriptedDialogs dialogs;
  NoHost host;
  std::unique_ptr<station::TF_PontoControleRastreabilidade1> form;

  Fixture() {
    char pattern[] = "/tmp/pcr1-fuzz-XXXXXX";
    dir = std::filesystem::path(mkdtemp(pattern)) / "plant";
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
    db = std::make_unique<database::Connection>();
    db->setDatabase(dir.string());
    db->setUserName(text["USER NAME"]);
    db->setPassword(text["PASSWORD"]);
    db->setRolePassword(database::Settings::loadFile(dir / "pcr1.conf").rolePassword.value());
    db->setParam("DEFAULT COMPANY", "1");
    db->open();
    form = std::make_unique<station::TF_PontoControleRastreabilidade1>(*db, dialogs, host);
    form->FormShow();
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  if (size == 0) return 0;
  const std::string codigo(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)station::TF_PontoControleRastreabilidade1::NormalizaIdentificadorRFID(codigo);
  f.form->operacaoTela.atalhoAcionado = (data[0] & 1) != 0 ? station::VK_F4 : station::VK_F2;
  f.form->RunEvent([&] { f.form->ComDataPacketPacket(codigo); });
  f.dialogs.takeShown();
  return 0;
}
