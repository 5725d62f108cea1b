// A plant folder on a really full disk: a small tmpfs mounted over the test plant's folder and
// filled to a chosen free space before each F12. Whatever the disk takes or refuses, the service
// never holds a registration the plant lacks without the operator and the integration log saying
// so. Mounting needs root; the tests skip otherwise.

#include "ConfirmaFixture.h"

#include "database/plant/Plant.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pcr1::station {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCorrelacao = "/abate/correlacionamento";
constexpr const char* kInformadoSemRegistro = "Atenção! O serviço de rastreabilidade foi informado, mas o registro";

class FullDiskTest : public testsupport::ConfirmaFixture {
protected:
  int filler_ = -1;
  bool mounted_ = false;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "a small tmpfs can only be mounted as root; full-disk tests skipped";
    ConfirmaFixture::SetUp();
    PCR1_SO_NA_PASTA();
    empresa();
    workstation({{"TIPO_LEITOR", "S"}});
    lot(70, 80);
    service();
    moveOntoTmpfs("3m");
    start();
  }

  void TearDown() override {
    if (filler_ >= 0) ::close(filler_);
    driver.reset();
    form.reset();
    db.reset();
    plant.closeDb();
    if (mounted_) ::umount2(plant.dir().c_str(), MNT_DETACH);
  }

  // The plant's folder, as filled so far, copied onto a tmpfs of `size` mounted over it.
  void moveOntoTmpfs(const char* size) {
    plant.closeDb();
    const fs::path aside = plant.dir().string() + ".aside";
    fs::copy(plant.dir(), aside, fs::copy_options::recursive);
    const std::string options = fmt::format("size={},mode=0700", size);
    ASSERT_EQ(::mount("tmpfs", plant.dir().c_str(), "tmpfs", 0, options.c_str()), 0) << std::strerror(errno);
    mounted_ = true;
    fs::copy(aside, plant.dir(), fs::copy_options::recursive);
    fs::remove_all(aside);
    filler_ = ::open((plant.dir() / "filler").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(filler_, 0);
  }

  std::int64_t freeBytes() {
    struct statvfs s {};
    ::statvfs(plant.dir().c_str(), &s);
    return static_cast<std::int64_t>(s.f_bavail) * static_cast<std::int64_t>(s.f_frsize);
  }

  // Grows or shrinks the filler so that `bytes` stay free (0: none at all).
  void leaveFree(std::int64_t bytes) {
    const off_t size = ::lseek(filler_, 0, SEEK_END);
    const std::int64_t target = std::max<std::int64_t>(0, size + freeBytes() - bytes);
    if (target < size) {
      ASSERT_EQ(::ftruncate(filler_, target), 0);
    } else if (target > size) {
      // What tmpfs cannot give (its last pages) is simply not taken.
      if (::posix_fallocate(filler_, 0, target) != 0) {
        for (off_t step = 4096; ::posix_fallocate(filler_, ::lseek(filler_, 0, SEEK_END), step) == 0;) {
        }
      }
    }
  }

  // Rows of the integration log that say the service holds what the plant lacks.
  long long avisosNoLog() {
    return count(fmt::format("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_LOG WHERE MENSAGEM_RETORNO LIKE '{}%'",
                             kInformadoSemRegistro));
  }
};

// Every free space from none to 320 KiB in 8 KiB steps, then back down from 200 KiB to none: the
// first F12 that fits also takes the reserve (about 150 KiB), which the ones after find held, so
// the way down meets a disk where only the reserve is left. An F12 that sent its correlation either
// left its registration, or said on the main line that it did not (and the log says so too).
TEST_F(FullDiskTest, NoCorrelationThePlantLacksAtAnyFreeSpace) {
  int registrados = 0, recusados = 0, semRegistro = 0;
  std::vector<std::string> relato;
  std::vector<int> livres;
  for (int kib = 0; kib <= 320; kib += 8) livres.push_back(kib);
  for (int kib = 200; kib >= 0; kib -= 8) livres.push_back(kib);
  for (std::size_t i = 0; i < livres.size(); ++i) {
    const int kib = livres[i];
    leaveFree(std::int64_t{kib} * 1024);
    const auto antesRegistros = registros();
    const auto antesCorrelacoes = standin->requests(kCorrelacao).size();
    const auto s = animal(lote.numbers.at(i));
    const bool registrado = registros() > antesRegistros;
    const bool informado = standin->requests(kCorrelacao).size() > antesCorrelacoes;
    relato.push_back(
        fmt::format("{} KiB: {}{}", kib, registrado ? "registered" : "refused", informado ? ", reported" : ""));
    if (registrado) {
      ++registrados;
      EXPECT_TRUE(informado) << relato.back();
      EXPECT_EQ(s["message"], "CONFIRMADO!") << relato.back();
    } else if (informado) {
      ++semRegistro;
      EXPECT_EQ(s["message"].get<std::string>().rfind(kInformadoSemRegistro, 0), 0u) << relato.back() << s.dump();
    } else {
      ++recusados;
      EXPECT_NE(s["message"], "CONFIRMADO!") << relato.back();
      // Said on the technical line, or in an error dialog when the disk refused an earlier step.
      EXPECT_TRUE(!s["technical"].get<std::string>().empty() || !s["dialogs"].empty()) << relato.back() << s.dump();
    }
  }
  // Room again: the station carries on, and whatever log row waited is written.
  leaveFree(std::int64_t{1024} * 1024);
  EXPECT_EQ(animal(lote.numbers.at(68))["message"], "CONFIRMADO!");
  EXPECT_EQ(avisosNoLog(), semRegistro);
  for (const auto schema : database::plant::kSchemas)
    EXPECT_EQ(plant.scalar(fmt::format("PRAGMA \"{}\".integrity_check", schema)).asText(), "ok") << schema;
  std::string todos;
  for (const auto& linha : relato) todos += linha + "\n";
  std::cout << todos;
  // One station and nothing else writing: the space held for the commit is never taken, so no
  // commit fails after its report (without the seal, 56 to 88 KiB free did).
  EXPECT_EQ(semRegistro, 0) << todos;
  EXPECT_GT(registrados, 0) << todos;
  EXPECT_GT(recusados, 0) << todos;
}

// A commit that fails after the report all the same (here: a plant file replaced while the
// service answered) is said on the main line, and the integration log keeps it under the
// correlation's identifier.
TEST_F(FullDiskTest, ACommitFailingAfterTheReportIsSaidAndLogged) {
  standin::PathBehaviour lento;
  lento.delayMs = 400;
  standin->setBehaviour(kCorrelacao, lento);
  std::thread substitui([&] {
    const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (standin->requests(kCorrelacao).empty() && std::chrono::steady_clock::now() < ate)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const fs::path arquivo = database::plant::schemaFile(plant.dir(), "VORTA_FRO");
    fs::copy_file(arquivo, arquivo.string() + ".copia");
    fs::rename(arquivo.string() + ".copia", arquivo);
  });
  const auto s = animal(lote.numbers[0]);
  substitui.join();
  EXPECT_EQ(registros(), 0);
  EXPECT_EQ(s["message"].get<std::string>().rfind(kInformadoSemRegistro, 0), 0u) << s.dump();
  const auto linhas =
      plant.query(fmt::format("SELECT IDENTIFICADOR, SITUACAO FROM VORTA_MAT.INTEGRACAO_LOG WHERE MENSAGEM_RETORNO "
                              "LIKE '{}%'",
                              kInformadoSemRegistro));
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0][0].asText(), fmt::format("Lote {}-1 - Sequêncial 1", lote.order));
  EXPECT_EQ(linhas[0][1].asText(), "Falha na Execução");
  // The correlation's own row is there too, under the same identifier.
  EXPECT_EQ(count(fmt::format("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR = '{}'",
                              linhas[0][0].asText())),
            2);
}

} // namespace
} // namespace pcr1::station
