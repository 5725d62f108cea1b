// The connection file and pcr1.conf are read only when they are regular files of a sane size:
// a device or a FIFO in their place used to hang the station or fill its memory.

#include "database/ArquivoComum.h"
#include "database/Settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

} // namespace
} // namespace pcr1::database
