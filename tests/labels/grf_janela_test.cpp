/*
 * Tests the window that lists GRF packages and upload layouts and ticks the packages those layouts
 * link to. It also hands the ticked packages' files on to the send window, and the tests cover the
 * port file and the port dialog too. Each test stores package, file and layout rows, calls
 * `preparaLayouts` with the upload's layout ids, then `FormShow`, and only after that clicks. The
 * port lives in the file `kArquivoPorta`: the dialog writes it, `LeArquivoPorta` reads it, and
 * `btnConfirmarClick` refuses to go on without it.
 */
#include "labels/ArquivoPorta.h"
#include "labels/GrfFixture.h"

#include <fstream>

namespace pcr1::labels {
namespace {

using database::Value;
using Tipo = GrfDialogs::Tipo;

class GrfJanela : public testsupport::GrfFixture {
protected:
  std::unique_ptr<TF_ImpressaoGRF7> janela;

  void SetUp() override {
    GrfFixture::SetUp();
    janela = std::make_unique<TF_ImpressaoGRF7>(*db, dialogos);
  }

  // Tick of each listed package, in the order the window lists them.
  std::vector<int> marcas() const {
    std::vector<int> out;
    for (const auto& p : janela->Q_Grf) out.push_back(p.SELECIONADO);
    return out;
  }
  // Written in binary so a case's line ends reach the reader unchanged.
  void portaIni(const std::string& conteudo) { std::ofstream(kArquivoPorta, std::ios::binary) << conteudo; }
};

TEST_F(GrfJanela, PreSelectionWalksBothOrderedListsTogether) {
  struct Caso {
    const char* nome;
    std::vector<int> pacotes;
    std::vector<std::vector<int>> vinculos; // per layout of the upload
    std::vector<int> marcas;
  } casos[] = {
      {"two linked packages", {1, 2, 3, 4}, {{1, 3}}, {1, 0, 1, 0}},
      {"no link", {1, 2, 3}, {{}}, {0, 0, 0}},
      // Two layouts needing package 2: the second link to 2 holds the walk, 3 is never reached.
      {"package linked twice", {1, 2, 3, 4}, {{2, 3}, {2}}, {0, 1, 0, 0}},
      // A link to a package that is not there holds the walk too.
      {"link to a missing package", {1, 3, 4}, {{2, 3}}, {0, 0, 0}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Packages and layout links are cleared so each case sees only its own rows.
    plant.exec("DELETE FROM VORTA_PCP.PACOTE_GRF");
    plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP_GRF");
    for (int p : c.pacotes) testsupport::pacoteGrf(plant, p, "P" + std::to_string(p));
    std::vector<int> layouts;
    for (const auto& v : c.vinculos) {
      // Layout ids 100, 101 and so on, one per entry of `vinculos`, passed in that order to
      // `preparaLayouts`.
      layouts.push_back(100 + static_cast<int>(layouts.size()));
      testsupport::layoutGrf(plant, layouts.back(), v);
    }
    preparaLayouts(layouts);
    janela->FormShow();
    // Worked case: with packages {1,2,3,4} and links {1,3}, package 1 matches and is ticked, 2 is
    // passed, 3 matches and is ticked, 4 is left, giving 1,0,1,0.
    EXPECT_EQ(marcas(), c.marcas);
    EXPECT_EQ(janela->linhaPacote, 0);
  }
}

TEST_F(GrfJanela, ShowingListsPackagesAndLayoutsAndLaysOutTheToolbar) {
  testsupport::layoutGrf(plant, 7, {});
  testsupport::layoutGrf(plant, 8, {});
  // The ids are passed as 8, 7, yet the list shows 7 first.
  preparaLayouts({8, 7});
  // Set to 1 to show that `FormShow` brings the window back to the first tab.
  janela->abaAtiva = 1;
  janela->FormShow();
  EXPECT_TRUE(janela->Q_Grf.empty());
  // With no package listed, confirm is disabled; one added package enables it at the next
  // `FormShow`.
  EXPECT_FALSE(janela->btnConfirmar.enabled);
  ASSERT_EQ(janela->Q_Layout.size(), 2u);
  EXPECT_EQ(janela->Q_Layout[0].ID_LAYOUT_EXP, Value(7));
  EXPECT_EQ(janela->Q_Layout[1].DESCRICAO, Value("LAYOUT 8"));
  EXPECT_EQ(janela->abaAtiva, 0);
  // The toolbar buttons are placed 70 apart, starting at 0.
  EXPECT_EQ(janela->btnConfirmar.left, 0);
  EXPECT_EQ(janela->btnPorta.left, 70);
  EXPECT_EQ(janela->B_Sair.left, 140);

  testsupport::pacoteGrf(plant, 1, "LOGO");
  janela->FormShow();
  EXPECT_TRUE(janela->btnConfirmar.enabled);
}

TEST_F(GrfJanela, SelectionButtonsActOnEveryPackage) {
  for (int p : {1, 2, 3}) testsupport::pacoteGrf(plant, p, "P");
  testsupport::layoutGrf(plant, 7, {1, 3});
  preparaLayouts({7});
  janela->FormShow();
  ASSERT_EQ(marcas(), (std::vector<int>{1, 0, 1}));
  janela->b_InverterSelecaoClick();
  EXPECT_EQ(marcas(), (std::vector<int>{0, 1, 0}));
  janela->b_SelecionarTodosClick();
  EXPECT_EQ(marcas(), (std::vector<int>{1, 1, 1}));
  janela->b_DesmarcarTodosClick();
  EXPECT_EQ(marcas(), (std::vector<int>{0, 0, 0}));
  // Ticks the package at index 1, the second row.
  janela->MarcaPacote(1, true);
  EXPECT_EQ(marcas(), (std::vector<int>{0, 1, 0}));
}

TEST_F(GrfJanela, ChoosingFilesNeedsThePortFileAndAPackageWithFiles) {
  testsupport::pacoteGrf(plant, 1, "LOGOTIPO");
  testsupport::pacoteGrf(plant, 2, "VAZIO");
  testsupport::pacoteGrf(plant, 3, "CARIMBO");
  testsupport::arquivoGrf(plant, 31, 3, "C2.GRF", "x");
  // The files are stored out of id order (31 before 30), yet C1.GRF (30) is listed before C2.GRF
  // (31).
  testsupport::arquivoGrf(plant, 30, 3, "C1.GRF", "x");
  testsupport::arquivoGrf(plant, 10, 1, "LOGO.GRF", "x");
  preparaLayouts({});
  janela->FormShow();
  // A stale 99 in the package IN-list; each confirm empties the list first, even when it then
  // stops for lack of a port file.
  database::InsereClausulaIn(*db, kListaPacotesGrf, Value(99.0));
  std::string portaRecebida;
  // The send window is replaced by a callback that records the port handed to it.
  dialogos.enviar = [&](TF_ImpressaoGRF7_Enviar& j) { portaRecebida = j.sPorta; };

  // No port file yet: list 1 is emptied all the same, and no file list opens.
  janela->b_SelecionarTodosClick();
  janela->btnConfirmarClick();
  EXPECT_EQ(dialogos.textos(), std::vector<std::string>{"A porta de impressão não foi selecionada!"});
  EXPECT_EQ(dialogos.mensagens[0].tipo, Tipo::Erro);
  EXPECT_TRUE(testsupport::listaClausulaIn(*db, kListaPacotesGrf).empty());

  portaIni("[PORTA]  LPT2 ");
  janela->b_DesmarcarTodosClick();
  // Index 1 is package 2, VAZIO, which has no file, so the warning shows and no send window opens.
  janela->MarcaPacote(1, true);
  dialogos.mensagens.clear();
  janela->btnConfirmarClick();
  EXPECT_EQ(dialogos.textos(), std::vector<std::string>{"É Necessário selecionar ao menos um pacote com arquivo!"});
  EXPECT_EQ(dialogos.mensagens[0].tipo, Tipo::Aviso);
  EXPECT_EQ(dialogos.enviosAbertos, 0);

  janela->b_SelecionarTodosClick();
  janela->btnConfirmarClick();
  // All three ticked ids are stored, VAZIO included, as floating values.
  EXPECT_EQ(testsupport::listaClausulaIn(*db, kListaPacotesGrf), (std::vector<double>{1, 2, 3}));
  ASSERT_EQ(dialogos.enviosAbertos, 1);
  EXPECT_EQ(portaRecebida, "LPT2");
  ASSERT_EQ(janela->Q_GrfItem.size(), 3u);
  std::vector<std::string> nomes;
  for (const auto& a : janela->Q_GrfItem) {
    nomes.push_back(a.NOME_ARQUIVO);
    EXPECT_EQ(a.SELECIONADO, 1);
    EXPECT_EQ(a.STATUS, std::string(254, ' '));
  }
  // Files come out grouped by package, then by id within a package.
  EXPECT_EQ(nomes, (std::vector<std::string>{"LOGO.GRF", "C1.GRF", "C2.GRF"}));
  EXPECT_EQ(janela->Q_GrfItem[2].DESCRICAO_PACOTE, "CARIMBO");
  EXPECT_EQ(janela->Q_GrfItem[2].ID_ARQUIVOS_GRF, Value(31));
}

TEST_F(GrfJanela, LeavingEmptiesTheUploadLayouts) {
  preparaLayouts({7, 8});
  database::InsereClausulaIn(*db, kListaPacotesGrf, Value(1.0));
  janela->FormShow();
  janela->B_SairClick();
  EXPECT_TRUE(janela->Fechada);
  EXPECT_TRUE(testsupport::listaClausulaIn(*db, kListaLayoutsGrf).empty());
  // Leaving clears only the layout list; the package list keeps its entry.
  EXPECT_EQ(testsupport::listaClausulaIn(*db, kListaPacotesGrf), std::vector<double>{1});
}

TEST_F(GrfJanela, ThePortIsReadFromTheEighthCharacterOfTheFirstLineTrimmed) {
  struct Caso {
    std::string conteudo, porta;
  } casos[] = {
      {"[PORTA] LPT1", "LPT1"},
      {"[PORTA]   \\\\srv\\zebra \t\r\n[PORTA] COM1", "\\\\srv\\zebra"},
      {"XXXXXXXCOM2\nLPT3", "COM2"},
      {"[PORTA]", ""},
      {"", ""},
  };
  // Reading starts at index 7, the length of "[PORTA]", without checking those characters. So
  // "XXXXXXXCOM2" gives COM2. Only the first line is read, and its spaces, tab and CR are trimmed.
  for (const auto& c : casos) {
    portaIni(c.conteudo);
    EXPECT_EQ(LeArquivoPorta(), c.porta) << c.conteudo;
  }
}

TEST_F(GrfJanela, PortDialogShowsTheSavedPortAndSavesATypedOne) {
  TF_PortaImpressao7 dialogo(dialogos);
  // With no port file, the combo shows empty text, and OK refuses with an error and writes no
  // file.
  dialogo.FormShow();
  EXPECT_EQ(dialogo.ComboBox1.Text, "");
  dialogo.B_OKClick();
  EXPECT_FALSE(dialogo.Confirmado);
  EXPECT_FALSE(ExisteArquivoPorta());
  EXPECT_EQ(dialogos.textos(), std::vector<std::string>{"A porta de impressão não foi selecionada!"});

  // A long saved port is followed by a shorter typed one; the check below shows nothing of the old
  // line is left after the new text.
  portaIni("[PORTA] uma porta bem mais longa que a próxima");
  TF_PortaImpressao7 outro(dialogos);
  outro.FormShow();
  EXPECT_EQ(outro.ComboBox1.Text, "uma porta bem mais longa que a próxima");
  outro.ComboBox1.Text = "//srv/zebra 2";
  outro.B_OKClick();
  EXPECT_TRUE(outro.Confirmado);
  EXPECT_EQ(read(kArquivoPorta), "[PORTA] //srv/zebra 2");
  // The temporary file went into place: the folder holds only the port file.
  int arquivos = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++arquivos;
  EXPECT_EQ(arquivos, 1);
}

TEST_F(GrfJanela, ThePortButtonOpensTheDialogShown) {
  portaIni("[PORTA] COM3");
  std::string mostrada;
  dialogos.porta = [&](TF_PortaImpressao7& d) {
    mostrada = d.ComboBox1.Text;
    d.ComboBox1.Text = "LPT4";
    d.B_OKClick();
  };
  janela->btnPortaClick();
  EXPECT_EQ(mostrada, "COM3");
  EXPECT_EQ(LeArquivoPorta(), "LPT4");
}

} // namespace
} // namespace pcr1::labels
