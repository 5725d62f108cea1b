/*
 * Tests lot selection and slaughter numbering on the traceability station form. The fixture
 * schedules lots of 10, 20 and 15 heads for today and inserts slaughter registrations straight
 * into VORTA_PEC.REGISTRO_ABATE. Each test then opens the form, presses F3 or calls
 * CalculaSequenciaAbate, and checks the chosen lot, head counts, next sequence or ear tag. The
 * last test drives the lot search dialog directly.
 */
#include "StationFixture.h"

#include "station/TF_PontoControlePesquisaLote.h"

using namespace pcr1;
using namespace pcr1::station;
using database::DateTime;
using database::Value;
using testsupport::LotIds;
using testsupport::LotOptions;

class LoteTest : public testsupport::StationFixture {
protected:
  // Date part only, shared by lots and registrations so that both fall on the same schedule day.
  const DateTime hoje = DateTime::now().date();
  std::vector<LotIds> lotes;

  // Lots of 10, 20 and 15 heads on today's schedule of company 1.
  void tresLotes() {
    // The lots get schedule sequences 1, 2 and 3 in order.
    int seq = 1;
    for (const int heads : {10, 20, 15}) {
      LotOptions o;
      o.date = hoje;
      o.sequence = seq++;
      o.heads = heads;
      lotes.push_back(plant.addLot(o));
    }
  }
  void registra(int empresa, std::int64_t lote, int sequencia) {
    // Static, so ids and the "X<id>" ear tags keep rising across every test in the process and
    // never repeat.
    static int id = 0;
    plant.insert("VORTA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", ++id},
                                              {"DATA_ABATE", hoje},
                                              {"CODIGO_EMPRESA", empresa},
                                              {"NUMERO_BRINCO", "X" + std::to_string(id)},
                                              {"ID_LOTE_ABATE", Value(static_cast<long long>(lote))},
                                              {"SEQUENCIA_ABATE", sequencia},
                                              {"RESULTADO_CLASSIFICACAO", "NR"},
                                              {"MANUAL", 0}});
  }
};

TEST_F(LoteTest, TheScheduleTakesTheLotWhoseBlockHoldsTheNextSequence) {
  // Blocks 1-10, 11-30 and 31-45; each row is the day after that many registrations.
  company({{"UTILIZA_SEQ_ESCALA_ABATE", 1}});
  tresLotes();
  struct Caso {
    int registradas;
    int lote; // -1: no lot
    int abatidas;
  };
  // The case {29, 1, 19} means 29 registrations, so the next sequence 30 falls in block 11-30,
  // giving lot index 1 with 29 - 10 = 19 already slaughtered. In {45, -1, 0}, sequence 46 lies
  // past every block.
  const Caso casos[] = {{0, 0, 0}, {9, 0, 9}, {10, 1, 0}, {29, 1, 19}, {30, 2, 0}, {44, 2, 14}, {45, -1, 0}};
  const int cabecas[] = {10, 20, 15};
  int feitas = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.registradas);
    // The loop resumes from `feitas`, so the cases add registrations cumulatively, each filed
    // under the lot whose block holds its sequence.
    for (; feitas < c.registradas; ++feitas) {
      const int s = feitas + 1;
      registra(1, lotes[s <= 10 ? 0 : s <= 30 ? 1 : 2].lot, s);
    }
    // The form is reopened each case so it picks its lot from the registrations made so far.
    auto& f = open();
    if (c.lote < 0) {
      EXPECT_FALSE(f.operacaoTela.selecionouLoteAbate);
      EXPECT_TRUE(f.RegistroAbate.idLoteAbate.isNull());
      f.KeyDown(VK_F2, {});
      EXPECT_EQ(f.lblMensagem.caption, "Selecione o Lote para informar o Brinco!");
      continue;
    }
    const auto i = static_cast<std::size_t>(c.lote);
    EXPECT_TRUE(f.operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(f.RegistroAbate.idLoteAbate, Value(static_cast<long long>(lotes[i].lot)));
    EXPECT_EQ(f.RegistroAbate.quantidadeCbLote, Value(cabecas[i]));
    EXPECT_EQ(f.RegistroAbate.quantidadeCbAbatidaLote, Value(c.abatidas));
    EXPECT_EQ(f.lblMensagem.caption, "Está parametrizado para seguir a sequência da ESCALA DE ABATE.");
    EXPECT_EQ(f.lblDescricaoSeqAbate.caption, std::to_string(c.registradas + 1));
    EXPECT_EQ(f.lblDescricaoQtd.caption, std::to_string(c.abatidas) + " - " + std::to_string(cabecas[i]));
    EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F2) << "the lot is chosen: waiting for the ear tag";
    EXPECT_TRUE(f.pnlAguardandoBrinco.visible);
  }
}

TEST_F(LoteTest, PerLotNumberingStartsEachLotAtItsBlock) {
  company();
  plant.setConfig({{"BUSCAR_SEQ_RASTREABILIDADE", 1}, {"TIPO_SEQUENCIA_ABATE", "E"}});
  tresLotes();
  auto& f = open();
  f.RegistroAbate.idLoteAbate = Value(static_cast<long long>(lotes[1].lot));
  f.CalculaSequenciaAbate();
  // Lot index 1's block starts at 11, so its first sequence is 11. The next is 12 even after
  // another lot registers sequence 1.
  EXPECT_EQ(f.RegistroAbate.sequenciaAbate, Value(11));
  registra(1, lotes[1].lot, 11);
  registra(1, lotes[0].lot, 1);
  f.CalculaSequenciaAbate();
  EXPECT_EQ(f.RegistroAbate.sequenciaAbate, Value(12)) << "whatever other lots did meanwhile";
}

TEST_F(LoteTest, GlobalNumberingCountsAllCompaniesOnlyForTypeE) {
  company();
  plant.addCompany(2);
  tresLotes();
  registra(2, lotes[0].lot, 7);
  // Lot 0 now holds sequence 7 from company 2 and sequence 3 from company 1. Type E yields 8 (7 +
  // 1 across companies); type C yields 4 (company 1 only).
  registra(1, lotes[0].lot, 3);
  struct Case {
    Value tipo, busca;
    int proxima;
  } cases[] = {
      {Value("E"), Value(0), 8}, {Value("C"), Value(0), 4}, {Value("E"), Value(), 8}, {Value("E"), Value("abc"), 8}};
  for (const auto& c : cases) {
    // Only the embedded engine keeps a text in a numeric column.
    if (plant.onServer() && c.busca.type() == Value::Type::Text) continue;
    plant.setConfig({{"TIPO_SEQUENCIA_ABATE", c.tipo}, {"BUSCAR_SEQ_RASTREABILIDADE", c.busca}});
    auto& f = open();
    f.CalculaSequenciaAbate();
    EXPECT_EQ(f.RegistroAbate.sequenciaAbate, Value(c.proxima)) << c.tipo.asText() << "/" << c.busca.asText();
  }
}

TEST_F(LoteTest, CountryCode5860MakesTheSequenceTheEarTag) {
  company();
  tresLotes();
  for (const char* pais : {"5860", "1058"}) {
    plant.setConfig({{"CODIGO_PAIS_EMPRESA", pais}});
    auto& f = open();
    f.RegistroAbate.numeroBrinco = Value("105000000000001");
    f.CalculaSequenciaAbate();
    // With country 5860 the ear tag becomes the computed sequence, "1" with nothing registered.
    // Country 1058 leaves the ear tag as it was.
    EXPECT_EQ(f.RegistroAbate.numeroBrinco, Value(std::string(pais) == "5860" ? "1" : "105000000000001")) << pais;
  }
}

TEST_F(LoteTest, ManualChoiceCopiesTheLotAndCancelKeepsIt) {
  company({{"IMPRIMIR_ETIQUETA_COURO_P1", 1}, {"EXIBIR_QUADRO_PONTO1", 1}});
  tresLotes();
  // The purchase order of the third lot is flagged, so the hide-label panel shows.
  plant.exec("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET IMPRIMIR_ETIQUETA_COURO = 1 WHERE ID_ORDEM_COMPRA_GADO = " +
             std::to_string(lotes[2].order));
  auto& f = open();
  dialogs.queueAnswer(std::to_string(lotes[2].lot));
  f.KeyDown(VK_F3, {});
  EXPECT_TRUE(f.operacaoTela.selecionouLoteAbate);
  // "3" matches the schedule sequence tresLotes gave the third lot.
  EXPECT_EQ(f.lblDescricaoLote.caption, "3");
  EXPECT_EQ(f.lblDescricaoQtd.caption, "0 - 15");
  EXPECT_EQ(f.RegistroAbate.ImprimirEtiquetaCouro, 1);
  EXPECT_TRUE(f.pnlEtiquetaCouro.visible);
  EXPECT_EQ(f.lblDescricaoSeqAbate.caption, "1");
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F2);
  EXPECT_EQ(f.SiglaRastreabilidade.SB, "SB");

  f.KeyDown(VK_F3, {}); // no answer: cancelled
  EXPECT_TRUE(f.operacaoTela.selecionouLoteAbate) << "a cancelled search keeps the lot";
  EXPECT_EQ(f.RegistroAbate.idLoteAbate, Value(static_cast<long long>(lotes[2].lot)));
  EXPECT_EQ(f.lblDescricaoQtd.caption, "0 - 15");
  const auto shown = dialogs.takeShown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().kind, "lot search");
}

TEST_F(LoteTest, TheLotDialogListsTheDaysLotsWithTheirFigures) {
  company();
  tresLotes();
  registra(1, lotes[0].lot, 1);
  db = plant.connect(1);
  TF_PontoControlePesquisaLote d;
  d.Abre(*db, hoje, Value(1));
  ASSERT_EQ(d.linhas.size(), 3u);
  // The values checked are the first lot's: 10 heads and the one registration made above.
  EXPECT_EQ(d.valor("QUANTIDADE_CABECAS"), Value(10));
  EXPECT_EQ(d.valor("QUANTIDADE_CABECAS_ABATIDAS"), Value(1));
  EXPECT_EQ(d.valor("QTDE_MACHO"), Value(10));
  EXPECT_EQ(d.valor("CURRAL"), Value("C01"));
  EXPECT_EQ(d.valor("DESCRICAO_RASTREADO"), Value("RASTR."));
  d.KeyDown(VK_ESCAPE);
  EXPECT_EQ(d.resultado, TF_PontoControlePesquisaLote::Resultado::Cancela);
  // With OK disabled Enter does nothing, so the result stays Cancela from the Escape before.
  d.okHabilitado = false;
  d.KeyDown(VK_RETURN);
  EXPECT_EQ(d.resultado, TF_PontoControlePesquisaLote::Resultado::Cancela) << "Enter clicks OK only while enabled";
}
