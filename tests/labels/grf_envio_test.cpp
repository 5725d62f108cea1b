/*
 * Tests the window that sends GRF files to a printer port. The fixture stores two packages with
 * one file each and builds the window over the fixture's own `itens` vector. Each test sets
 * `sPorta`, clicks confirm, then checks the bytes at the port, the per-file lines in `Memo1`, each
 * item's STATUS and SELECIONADO, the dialogs shown and the send log read back by `envios()`. The
 * window changes that same vector: a sent item is unticked, a failed one stays ticked. So what one
 * click leaves there decides what the next click sends.
 */
#include "labels/GrfFixture.h"

#include "database/NomeEstacao.h"

namespace pcr1::labels {
namespace {

using database::Value;
using Tipo = GrfDialogs::Tipo;

class GrfEnvio : public testsupport::GrfFixture {
protected:
  // Each item is {SELECIONADO, ID_ARQUIVOS_GRF, NOME_ARQUIVO, STATUS, DESCRICAO_PACOTE}; STATUS
  // starts as 254 spaces until a send sets it.
  std::vector<ArquivoGrf> itens;
  std::unique_ptr<TF_ImpressaoGRF7_Enviar> janela;

  void SetUp() override {
    GrfFixture::SetUp();
    testsupport::pacoteGrf(plant, 1, "LOGOTIPO");
    testsupport::pacoteGrf(plant, 2, "CARIMBO");
    // Stored text goes out byte for byte: inner line ends kept, none added, UTF-8 as is.
    testsupport::arquivoGrf(plant, 10, 1, "LOGO.GRF", "~DGR:LOGO.GRF,4,1,\r\nFF00\r\nçã");
    testsupport::arquivoGrf(plant, 20, 2, "SIF.GRF", "~DGR:SIF.GRF,2,1,F0");
    itens = {{1, Value(10), "LOGO.GRF", std::string(254, ' '), "LOGOTIPO"},
             {1, Value(20), "SIF.GRF", std::string(254, ' '), "CARIMBO"}};
    // Built only after `itens` is filled, because the window works on this vector and the tests
    // read their results from it.
    janela = std::make_unique<TF_ImpressaoGRF7_Enviar>(*db, dialogos, itens);
  }

  std::vector<std::string> status() const {
    std::vector<std::string> out;
    for (const auto& a : itens) out.push_back(a.STATUS);
    return out;
  }
};

TEST_F(GrfEnvio, EachTickedFileReachesTheFilePortAsStoredAndIsLogged) {
  // Only LOGO.GRF stays ticked; SIF.GRF is skipped, so its STATUS keeps the 254 spaces.
  itens[1].SELECIONADO = 0;
  janela->sPorta = "grf.prn";
  janela->btnConfirmarClick();

  EXPECT_EQ(read(ports / "grf.prn"), "~DGR:LOGO.GRF,4,1,\r\nFF00\r\nçã");
  EXPECT_EQ(janela->Memo1, std::vector<std::string>{"SUCESSO: Arquivo LOGO.GRF OK!"});
  EXPECT_EQ(itens[0].SELECIONADO, 0);
  EXPECT_EQ(status(), (std::vector<std::string>{"Enviado com sucesso!", std::string(254, ' ')}));
  EXPECT_EQ(janela->linhaAtual, 0);
  ASSERT_EQ(dialogos.mensagens.size(), 1u);
  EXPECT_EQ(dialogos.mensagens[0].tipo, Tipo::Informacao);
  EXPECT_EQ(dialogos.mensagens[0].texto, "Procedimento de Envio concluído!");

  // Read through another connection: the insert committed on its own.
  const auto log = envios();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0], Value(10));
  EXPECT_EQ(log[0][1], Value("LOGOTIPO"));
  EXPECT_EQ(log[0][2], Value("LOGO.GRF"));
  EXPECT_EQ(log[0][3], Value(plant.userName()));
  EXPECT_EQ(log[0][4], Value(database::NomeEstacaoValidado()));
  EXPECT_EQ(log[0][5], Value("grf.prn"));
  EXPECT_FALSE(log[0][6].isNull());
}

TEST_F(GrfEnvio, PrnAndTsprnAreTheDefaultPrinterNotADevice) {
  // PRN and TSPRN both resolve to the file named by the [ports] TSPRN setting. That file is
  // removed after each pass so the next read sees only that pass's bytes.
  useSettings("[ports]\nTSPRN = " + port("padrao.prn") + "\n");
  for (const char* porta : {"PRN", "TSPRN"}) {
    for (auto& a : itens) a.SELECIONADO = 0;
    itens[1].SELECIONADO = 1;
    janela->sPorta = porta;
    janela->btnConfirmarClick();
    EXPECT_EQ(read(ports / "padrao.prn"), "~DGR:SIF.GRF,2,1,F0") << porta;
    std::filesystem::remove(ports / "padrao.prn");
  }
  ASSERT_EQ(envios().size(), 2u);
  // The log keeps the port name the operator chose, PRN, not the file it resolved to.
  EXPECT_EQ(envios()[0][5], Value("PRN"));
}

TEST_F(GrfEnvio, FailingPortsLogEveryTickedFileAndSendNothing) {
  struct Caso {
    std::string porta, falha;
    int dialogosDeErro;
  } casos[] = {
      {"GENERIC", "FALHA: Operation aborted. Arquivo ", 2},
      {"pasta-que-nao-existe/grf.prn", "FALHA: Acesso Negado. Arquivo ", 0},
      // A port file may not lead out of the file-port folder.
      {"../fora.prn", "FALHA: Acesso Negado. Arquivo ", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.porta);
    dialogos.mensagens.clear();
    // Every item is reset to ticked with an empty status, because the case before left them marked
    // Falhou.
    for (auto& a : itens) a = {1, a.ID_ARQUIVOS_GRF, a.NOME_ARQUIVO, "", a.DESCRICAO_PACOTE};
    janela->sPorta = c.porta;
    janela->btnConfirmarClick();
    EXPECT_EQ(janela->Memo1, (std::vector<std::string>{c.falha + "LOGO.GRF", c.falha + "SIF.GRF"}));
    EXPECT_EQ(status(), (std::vector<std::string>{"Falhou", "Falhou"}));
    EXPECT_EQ(itens[0].SELECIONADO + itens[1].SELECIONADO, 2);
    // Only GENERIC shows one "Porta inválida!" dialog per ticked file, two here. The file ports
    // that fail show none, and every case ends with the warning.
    std::vector<std::string> esperadas(static_cast<std::size_t>(c.dialogosDeErro), "Porta inválida! (GENERIC)");
    esperadas.push_back("Procedimento de Envio concluído com falhas, verifique e tente novamente!");
    EXPECT_EQ(dialogos.textos(), esperadas);
    EXPECT_EQ(dialogos.mensagens.back().tipo, Tipo::Aviso);
  }
  // No file was written at fora.prn in the plant folder, and no failed send was logged.
  EXPECT_FALSE(std::filesystem::exists(plant.dir() / "fora.prn"));
  EXPECT_TRUE(envios().empty());
}

TEST_F(GrfEnvio, APartialFailureIsResentAloneOnceThePortWorks) {
  // A device that takes no byte: the empty graphic gets through, the other does not.
  plant.exec("UPDATE VORTA_PCP.ARQUIVOS_GRF SET ARQUIVO = NULL WHERE ID_ARQUIVOS_GRF = 10");
  useSettings("[ports]\nCHEIA = /dev/full\n");
  janela->sPorta = "CHEIA";
  janela->btnConfirmarClick();
  ASSERT_EQ(janela->Memo1.size(), 2u);
  EXPECT_EQ(janela->Memo1[0], "SUCESSO: Arquivo LOGO.GRF OK!");
  // The system's reason follows the colon and varies, so only the start (rfind at 0) and the end
  // of the line are matched.
  EXPECT_EQ(janela->Memo1[1].rfind("FALHA: Não foi possível usar a porta CHEIA da impressora: ", 0), 0u);
  EXPECT_TRUE(janela->Memo1[1].ends_with(". Arquivo SIF.GRF"));
  EXPECT_EQ(status(), (std::vector<std::string>{"Enviado com sucesso!", "Falhou"}));
  EXPECT_EQ(envios().size(), 1u);

  // The same port name now leads to a file; only SIF.GRF is still ticked, so it alone is sent and
  // logged.
  useSettings("[ports]\nCHEIA = " + port("cheia.prn") + "\n");
  dialogos.mensagens.clear();
  janela->btnConfirmarClick();
  EXPECT_EQ(janela->Memo1, std::vector<std::string>{"SUCESSO: Arquivo SIF.GRF OK!"});
  EXPECT_EQ(read(ports / "cheia.prn"), "~DGR:SIF.GRF,2,1,F0");
  EXPECT_EQ(status(), (std::vector<std::string>{"Enviado com sucesso!", "Enviado com sucesso!"}));
  EXPECT_EQ(dialogos.textos(), std::vector<std::string>{"Procedimento de Envio concluído!"});
  const auto log = envios();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1][0], Value(20));

  // Nothing left ticked: nothing is sent, and the last log is cleared.
  dialogos.mensagens.clear();
  janela->btnConfirmarClick();
  EXPECT_TRUE(janela->Memo1.empty());
  EXPECT_EQ(dialogos.textos(), std::vector<std::string>{"É Necessário selecionar ao menos um arquivo!"});
  // The log still holds two rows: a click with nothing ticked writes none.
  EXPECT_EQ(envios().size(), 2u);
}

} // namespace
} // namespace pcr1::labels
