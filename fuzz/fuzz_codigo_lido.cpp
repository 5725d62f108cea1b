// Reader packets and typed codes reach the station's dispatcher as they come: any bytes, in the
// ear-tag or the badge step. The dispatcher, the ear-tag normalisation (short codes, acronyms,
// leading zeros) and the RFID normalisation must take them as ordinary text.

#include "DemoStation.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace pcr1;

struct Fixture {
  fuzzing::DemoPlantConnection plant;
  station::ScriptedDialogs dialogs;
  fuzzing::NoHost host;
  std::unique_ptr<station::TF_PontoControleRastreabilidade1> form;

  Fixture() {
    form = std::make_unique<station::TF_PontoControleRastreabilidade1>(*plant.db, dialogs, host);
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
