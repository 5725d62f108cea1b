// What happens around a running station, seen through the headless driver: a plant file restored
// by rename between two confirmations, and a service that refuses with a body of megabytes.

#include "ConfirmaFixture.h"

#include "database/Query.h"

#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace pcr1::station {
namespace {

namespace fs = std::filesystem;
using database::Value;

class OutsideChangesTest : public testsupport::ConfirmaFixture {
protected:
  void SetUp() override {
    ConfirmaFixture::SetUp();
    empresa();
    workstation({{"TIPO_LEITOR", "S"}});
    lot();
    service();
    start();
  }

  // Runs `faz` in a child process, as a restore or an administrator would.
  static bool outroProcesso(const std::function<void()>& faz) {
    const pid_t filho = ::fork();
    if (filho == 0) {
      try {
        faz();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(filho, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

// A backup of VORTA_PEC restored by rename between two F12s: the second animal is registered in
// the restored file, without a restart.
TEST_F(OutsideChangesTest, APlantFileRestoredByRenameBetweenTwoConfirmations) {
  PCR1_SO_NA_PASTA();
  ASSERT_EQ(animal(lote.numbers[0])["message"], "CONFIRMADO!");
  const fs::path pec = plant.dir() / "VORTA_PEC.db";
  ASSERT_TRUE(outroProcesso([&] {
    fs::copy_file(pec, plant.dir() / "restaurado.db");
    fs::rename(plant.dir() / "restaurado.db", pec);
  }));
  const auto s = animal(lote.numbers[1]);
  EXPECT_EQ(s["message"], "CONFIRMADO!") << s.dump();
  auto depois = plant.connect(1);
  EXPECT_EQ(database::Query(*depois, "SELECT COUNT(*) N FROM VORTA_PEC.REGISTRO_ABATE").open().field(0), Value(2))
      << "both registrations are in the file the folder holds";
}

// A refusal of 5 MiB: the technical line, and every state line after it, holds a bounded part.
TEST_F(OutsideChangesTest, AHugeRefusalIsABoundedTechnicalLine) {
  const std::string corpo(5 * 1024 * 1024 + 18, 'y');
  standin->setBehaviour("/Ecotrace/Autenticacao", {.mode = standin::ReplyMode::HttpText, .status = 502, .body = corpo});
  const auto s = animal(lote.numbers[0]);
  EXPECT_EQ(s["message"], "Falha na Integração Ecotrace - Correlacionamento") << s["message"];
  const std::string tecnica = s["technical"].get<std::string>();
  EXPECT_LE(tecnica.size(), 2100u);
  const std::string mensagem = "Autenticação falhou: " + corpo;
  EXPECT_TRUE(tecnica.ends_with(" [cortado: " + std::to_string(mensagem.size()) + " bytes]"))
      << tecnica.substr(tecnica.size() - 60);
  const auto depois = run({"key F1"});
  EXPECT_LE(depois.dump().size(), 8192u);
}

} // namespace
} // namespace pcr1::station
