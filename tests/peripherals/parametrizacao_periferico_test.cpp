// The workstation's peripheral row as the station reads it.

#include "peripherals/ReaderOverrides.h"
#include "peripherals/TParametrizacaoPeriferico.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace pcr1;
using namespace pcr1::peripherals;
using database::Value;

TEST(TParametrizacaoPeriferico, TheRowFieldByField) {
  testsupport::TestPlant plant;
  plant.addCompany(1);
  plant.addWorkstation("BANCADA", 1,
                       {{"ARMAZENA_BUFFER", 1},
                        {"BALANCA", "toledo"},
                        {"PORTA", "com1"},
                        {"CARACTER_ESTAB", "SX"},
                        {"CARACTER_ZERADA", "ZY"},
                        {"UTILIZA_ESTABILIZACAO_BALANCA", 0},
                        {"VARIACAO_VERIFICACAO_PESO", 2.75},
                        {"BITS_PARADA", 1.5},
                        {"PARIDADE", "marca"},
                        {"CONTROLE_FLUXO", "software"},
                        {"PORTA_LEITOR", "com3"},
                        {"TIPO_LEITOR", "S"},
                        {"STRING_INICIO_LEITOR", "\x02"},
                        {"STRING_FIM_LEITOR", "\r"},
                        {"BITS_SEGUNDOS_LEITOR", 19200},
                        {"BITS_DADOS_LEITOR", 7},
                        {"BITS_PARADA_LEITOR", 2},
                        {"PARIDADE_LEITOR", "Par"},
                        {"CONTROLE_FLUXO_LEITOR", "HARDWARE"},
                        {"ATIVA_LEITOR_2", 1},
                        {"PORTA_LEITOR_2", "/dev/ttyUSB0"},
                        {"TIPO_LEITOR_2", "S"},
                        {"PARIDADE_LEITOR_2", "IMPAR"},
                        {"USA_SPOOL_IMPRESSAO_ETIQUETA", 1},
                        {"TERMINAL_SEM_PORTA_SERIAL", 0},
                        {"TERMINAL_DIF", 1}});
  const auto db = plant.connect(1);
  const auto r = LerParametrizacaoPeriferico(*db, 1, "BANCADA");
  EXPECT_TRUE(r.Parametrizado);
  EXPECT_TRUE(r.ArmazenaBuffer);
  EXPECT_EQ(r.Balanca, "TOLEDO");
  EXPECT_EQ(r.PortaComunicacao, "COM1");
  EXPECT_EQ(r.CaracterEstab, "S");
  EXPECT_EQ(r.CaracterOsc, "Z");
  EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 0);
  EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 0) << "a row without the column";
  // Only the whole part of the stored 2.75 survives.
  EXPECT_EQ(r.VariacaoVerificacaoPeso, 2.0);
  EXPECT_EQ(r.BitsParada, 1.5);
  EXPECT_EQ(r.Paridade, TParidadePeriferico::ppMarca);
  EXPECT_EQ(r.ControleFluxo, TControleFluxo::cfSoftware);
  EXPECT_EQ(r.PortaComunicacaoLeitor, "COM3");
  EXPECT_EQ(r.TipoLeitor, "S");
  EXPECT_EQ(r.StringInicioLeitor, "\x02");
  EXPECT_EQ(r.StringFimLeitor, "\r");
  EXPECT_EQ(r.BitsSegundosLeitor, 19200);
  EXPECT_EQ(r.BitsDadosLeitor, 7);
  EXPECT_EQ(r.BitsParadaLeitor, 2.0);
  EXPECT_EQ(r.ParidadeLeitor, TParidadePeriferico::ppPar);
  EXPECT_EQ(r.ControleFluxoLeitor, TControleFluxo::cfHardware);
  EXPECT_EQ(r.AtivaLeitor2, 1);
  EXPECT_EQ(r.PortaComunicacaoLeitor2, "/DEV/TTYUSB0") << "upper-cased: a path needs the port map";
  EXPECT_EQ(r.ParidadeLeitor2, TParidadePeriferico::ppEspaco);
  // No CONTROLE_FLUXO_LEITOR_2 in the row gives cfNenhum.
  EXPECT_EQ(r.ControleFluxoLeitor2, TControleFluxo::cfNenhum);
  EXPECT_TRUE(r.UsaSpoolImpressaoEtiqueta);
  EXPECT_EQ(r.TerminalSemPortaSerial, 0);
  EXPECT_EQ(r.terminalDIF, 1);
}

// Without a row, Parametrizado is false and the two stabilisation flags default to 1.
TEST(TParametrizacaoPeriferico, WithoutARowAndWithPortsGivenForTheRun) {
  testsupport::TestPlant plant;
  plant.addCompany(1);
  const auto db = plant.connect(1);
  auto r = LerParametrizacaoPeriferico(*db, 1, "NENHUMA");
  EXPECT_FALSE(r.Parametrizado);
  EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 1);
  EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 1);
  EXPECT_EQ(r.TipoLeitor, "");
  EXPECT_EQ(r.TerminalSemPortaSerial, 0);

  plant.addWorkstation("BANCADA", 1, {{"STRING_FIM_LEITOR", "\r"}}); // keyboard wedge, no serial port
  // readerOverrides is process-wide, so it is reset right after the read and before any assertion.
  // A failed check cannot leak the ports into later tests.
  readerOverrides() = {"/dev/pts/7", "/dev/pts/8"};
  r = LerParametrizacaoPeriferico(*db, 1, "BANCADA");
  readerOverrides() = {};
  EXPECT_EQ(r.PortaComunicacaoLeitor, "/dev/pts/7") << "as given, not upper-cased";
  // The override fills in the reader type "S" and enables reader 2, even though the row only set
  // the stop string.
  EXPECT_EQ(r.TipoLeitor, "S");
  EXPECT_EQ(r.StringFimLeitor, "\r") << "the row's framing stays";
  EXPECT_EQ(r.PortaComunicacaoLeitor2, "/dev/pts/8");
  EXPECT_EQ(r.TipoLeitor2, "S");
  EXPECT_EQ(r.AtivaLeitor2, 1);
  EXPECT_EQ(r.TerminalSemPortaSerial, 0);
}

// Changes the process's working directory, so it is restored at the end. The pid in the folder
// name keeps concurrent runs apart.
TEST(TParametrizacaoPeriferico, APortGivenForTheRunIsAPathWhenItLooksLikeOne) {
  namespace fs = std::filesystem;
  const fs::path inicial = fs::current_path();
  const fs::path pasta = fs::temp_directory_path() / ("pcr1-leitor-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  // The file makes the bare name "leitor" resolve as a file of the working directory, rather than
  // stay a port-map name.
  std::ofstream(pasta / "leitor").put('\n');
  fs::current_path(pasta);
  const struct {
    std::string dado, esperado;
  } casos[] = {
      {"/dev/pts/7", "/dev/pts/7"},
      {"build/demo/leitor", (pasta / "build/demo/leitor").string()}, // need not exist yet
      {"./a/../leitor", (pasta / "leitor").string()},
      {"leitor", (pasta / "leitor").string()}, // a file of the working directory
      {"COM1", "COM1"},                        // a port name
      {"LEITOR_BALCAO", "LEITOR_BALCAO"},      // a name of the port map
      {"", ""},
  };
  // Text with a slash, or naming an existing file, becomes an absolute normalised path
  // ("./a/../leitor" becomes pasta/leitor). Other names, and the empty string, come back
  // unchanged.
  for (const auto& c : casos) EXPECT_EQ(readerOverridePort(c.dado), c.esperado) << c.dado;
  // Reached even after a failed EXPECT, since EXPECT does not return from the test.
  fs::current_path(inicial);
  fs::remove_all(pasta);
}
