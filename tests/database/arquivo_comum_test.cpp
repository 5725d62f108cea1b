// The connection file and pcr1.conf are read only when they are regular files of a sane size:
// a device or a FIFO in their place used to hang the station or fill its memory.

#include "database/ArquivoComum.h"
#include "database/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pcr1::database {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string falha(const fs::path& arquivo, std::size_t limite = kLimiteConexao) {
  try {
    LeArquivoComum(arquivo, limite, "Arquivo de conexão");
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(lido)";
}

TEST(ArquivoComum, OnlyARegularFileOfASaneSizeIsRead) {
  const fs::path pasta = fs::temp_directory_path() / ("pcr1-arquivo-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  const fs::path fifo = pasta / "fifo", grande = pasta / "grande", bom = pasta / "bom";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(grande) << std::string(kLimiteConexao + 1, 'x');
  std::ofstream(bom) << "SERVER NAME=x\n";

  EXPECT_EQ(LeArquivoComum(bom, kLimiteConexao, "Arquivo de conexão"), "SERVER NAME=x\n");
  const struct {
    fs::path arquivo;
    const char* esperado;
  } casos[] = {
      {"/dev/zero", "não é um arquivo comum (é um dispositivo)"},
      {fifo, "não é um arquivo comum (é um FIFO)"},
      {pasta, "não é um arquivo comum (é uma pasta)"},
      {grande, "grande demais (mais de 64 KiB)"},
      {pasta / "nenhum", "não encontrado ou ilegível"},
  };
  for (const auto& c : casos) EXPECT_THAT(falha(c.arquivo), HasSubstr(c.esperado)) << c.arquivo;

  // pcr1.conf goes the same way, named as such.
  EXPECT_THROW(
      {
        try {
          Settings::loadFile(fifo);
        } catch (const std::exception& e) {
          EXPECT_THAT(e.what(), HasSubstr("Arquivo de configuração " + fifo.string() + " não é um arquivo comum"));
          throw;
        }
      },
      std::runtime_error);
  fs::remove_all(pasta);
}

// Settings are kept while their file is unchanged, yet every edit is seen at the next read: an
// old file edited in place (same size, same inode), a file replaced, and a file written twice
// within the file system's clock tick.
TEST(ArquivoComum, KeptSettingsFollowEveryEditOfTheirFile) {
  const fs::path pasta = fs::temp_directory_path() / ("pcr1-carimbo-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  const fs::path conf = pasta / "pcr1.conf";
  const auto escreve = [&](const char* porta, bool antigo) {
    std::ofstream(conf, std::ios::trunc) << "[ports]\nCOM1 = " << porta << "\n";
    if (antigo) {
      const timespec tempos[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, conf.c_str(), tempos, 0), 0);
    }
  };
  const auto porta = [&] { return Settings::loadFile(conf).portMap.at("COM1"); };

  escreve("/dev/ttyA", true);
  EXPECT_EQ(porta(), "/dev/ttyA");
  EXPECT_EQ(porta(), "/dev/ttyA");
  escreve("/dev/ttyB", true); // same size, same times as before the edit: only the change time moved
  EXPECT_EQ(porta(), "/dev/ttyB");
  escreve("/dev/ttyC", false);
  EXPECT_EQ(porta(), "/dev/ttyC");
  escreve("/dev/ttyD", false);
  EXPECT_EQ(porta(), "/dev/ttyD");
  const fs::path novo = pasta / "novo.conf";
  std::ofstream(novo) << "[ports]\nCOM1 = /dev/ttyE\n";
  fs::rename(novo, conf);
  EXPECT_EQ(porta(), "/dev/ttyE");
  fs::remove_all(pasta);
}

} // namespace
} // namespace pcr1::database
