/*
 * Drives the station's B_CarregarGRF button against a plant seeded with three GRF packages, each
 * with one file, and a company identification layout (7) that links packages 1 and 2 only. Queued
 * dialog answers take the operator's place, consumed in order by the upload, port and send
 * dialogs. Each test then compares the whole sequence of shown dialogs, the file left in the ports
 * folder, the saved PORT.INI and the ARQUIVOS_GRF_IMPRESSAO rows. The settings name the ports
 * folder, and a scoped working directory gives each test its own PORT.INI.
 */
#include "StationFixture.h"

#include "labels/GrfFixture.h"
#include "support/ScopedSettings.h"

#include <fstream>
#include <iterator>

namespace pcr1::station {
namespace {

using database::Value;

class GrfEstacao : public testsupport::StationFixture {
protected:
  // Folder where a file port's output lands; the settings below name it as file_port_folder, so
  // the port answer "grf.prn" becomes a file inside it.
  std::filesystem::path ports = plant.dir() / "ports";
  std::unique_ptr<testsupport::ScopedSettings> settings;
  std::unique_ptr<testsupport::ScopedWorkingDir> cwd;

  void SetUp() override {
    StationFixture::SetUp();
    std::filesystem::create_directories(ports);
    settings = std::make_unique<testsupport::ScopedSettings>(plant.dir() / "pcr1.conf",
                                                             "[labels]\nfile_port_folder = " + ports.string() + "\n");
    // PORT.INI is opened by a relative path, so it is read and written inside this folder rather
    // than the process's usual working directory.
    cwd = std::make_unique<testsupport::ScopedWorkingDir>(plant.dir() / "cwd");
    // Layout 7 is the one layoutGrf links to packages 1 and 2 below, so those two are what the
    // upload offers ("grf upload: 1|2").
    company({{"ID_LAYOUT_ETQ_IDENTIFICA_ABATE", 7}});
    workstation();
    testsupport::pacoteGrf(plant, 1, "LOGOTIPO");
    testsupport::pacoteGrf(plant, 2, "CARIMBO");
    testsupport::pacoteGrf(plant, 3, "OUTRO");
    // File ids 10, 20 and 30 belong to packages 1, 2 and 3; their text is what a successful send
    // writes to the port.
    testsupport::arquivoGrf(plant, 10, 1, "LOGO.GRF", "~DGR:LOGO.GRF,1,1,F");
    testsupport::arquivoGrf(plant, 20, 2, "SIF.GRF", "~DGR:SIF.GRF,1,1,0");
    testsupport::arquivoGrf(plant, 30, 3, "OUTRO.GRF", "~DGR:OUTRO.GRF,1,1,0");
    testsupport::layoutGrf(plant, 7, {1, 2});
  }

  // Reads the whole file as raw bytes, for exact comparison with what a send wrote.
  static std::string le(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Flattens each shown dialog to "kind: text" so a whole sequence is checked in one comparison.
  static std::vector<std::string> descreve(const std::vector<ScriptedDialogs::Shown>& mostrados) {
    std::vector<std::string> out;
    for (const auto& m : mostrados) out.push_back(m.kind + ": " + m.text);
    return out;
  }
};

TEST_F(GrfEstacao, TheButtonUploadsTheIdentificationLayoutsGraphics) {
  auto& f = open();
  ASSERT_TRUE(f.B_CarregarGRF.visible);
  // Drops the dialogs shown while opening, so only the button's dialogs are compared.
  dialogs.takeShown();
  dialogs.queueAnswer("porta|arquivos");
  dialogs.queueAnswer("grf.prn");
  dialogs.queueAnswer("enviar");
  f.Click("B_CarregarGRF");

  EXPECT_EQ(descreve(dialogs.takeShown()),
            (std::vector<std::string>{"grf upload: 1|2", "port: ", "grf send: LOGO.GRF|SIF.GRF",
                                      "message: Procedimento de Envio concluído!",
                                      "grf log: SUCESSO: Arquivo LOGO.GRF OK!\nSUCESSO: Arquivo SIF.GRF OK!"}));
  // Only the last file sent, SIF.GRF, is left in the port file.
  EXPECT_EQ(le(ports / "grf.prn"), "~DGR:SIF.GRF,1,1,0");
  // The chosen port is saved for the next upload.
  EXPECT_EQ(le("PORT.INI"), "[PORTA] grf.prn");
  const auto log = plant.query("SELECT ID_ARQUIVOS_GRF, PORTA_IMPRESSAO, USUARIO_IMPRESSAO"
                               "  FROM VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO ORDER BY ID_ARQUIVOS_GRF_IMPRESSAO");
  // One log row per file sent, in send order: file 10 (LOGO.GRF) first.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0][0], Value(10));
  EXPECT_EQ(log[1][1], Value("grf.prn"));
  EXPECT_EQ(log[1][2], Value(plant.userName())) << "the station's login";
  // Left with "&Sair": the upload's layouts are no longer staged.
  EXPECT_TRUE(testsupport::listaClausulaIn(f.connection(), 99).empty());
}

TEST_F(GrfEstacao, TheSavedPortAndTheOperatorsTicksDecideWhatIsSent) {
  // Written before the form opens, so the upload starts from this saved port.
  std::ofstream("PORT.INI", std::ios::binary) << "[PORTA] GENERIC";
  auto& f = open();
  dialogs.takeShown();
  // Only the third package ticked by hand; the saved port names no printer.
  dialogs.queueAnswer("nenhum|marca:3|arquivos");
  dialogs.queueAnswer("enviar");
  f.Click("B_CarregarGRF");
  // The saved port GENERIC is refused at send time, so OUTRO.GRF fails and no log row is written.
  EXPECT_EQ(
      descreve(dialogs.takeShown()),
      (std::vector<std::string>{"grf upload: 1|2", "grf send: OUTRO.GRF", "message: Porta inválida! (GENERIC)",
                                "message: Procedimento de Envio concluído com falhas, verifique e tente novamente!",
                                "grf log: FALHA: Operation aborted. Arquivo OUTRO.GRF"}));
  EXPECT_TRUE(plant.query("SELECT 1 FROM VORTA_PCP.ARQUIVOS_GRF_IMPRESSAO").empty());
  EXPECT_TRUE(testsupport::listaClausulaIn(f.connection(), 99).empty());
  EXPECT_EQ(testsupport::listaClausulaIn(f.connection(), 1), std::vector<double>{3});
}

TEST_F(GrfEstacao, AFailingUploadEndsInTheErrorBox) {
  auto& f = open();
  // With the files table gone the upload fails, and its error ends in the error box after the
  // first dialog.
  plant.exec("DROP TABLE VORTA_PCP.ARQUIVOS_GRF");
  std::ofstream("PORT.INI", std::ios::binary) << "[PORTA] LPT1";
  dialogs.takeShown();
  dialogs.queueAnswer("arquivos");
  f.Click("B_CarregarGRF");
  const auto mostrados = dialogs.takeShown();
  ASSERT_EQ(mostrados.size(), 2u);
  EXPECT_EQ(mostrados[1].kind, "error");
  // The window was still left properly.
  EXPECT_TRUE(testsupport::listaClausulaIn(f.connection(), 99).empty());
}

} // namespace
} // namespace pcr1::station
