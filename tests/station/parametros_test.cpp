/*
 * Tests how the form loads its parameters. Each test seeds company and workstation rows through
 * the fixture, opens the form, and reads back the TParametros values, the fields derived from them
 * and which panels are visible. The last test checks the null-aware helpers igual, somaMeses and
 * subtraiMeses on their own.
 */
#include "StationFixture.h"

#include "station/Parametros.h"

using namespace pcr1;
using namespace pcr1::station;
using database::Value;

using ParametrosTest = testsupport::StationFixture;

// Only workstation() is called, so the form falls back to its defaults. defaultCompany is 1, the
// listed switches stay null, both printer ports read TSPRN, the sequence type is E and no layout
// is set.
TEST_F(ParametrosTest, ACompanyWithoutParametersKeepsEveryDefault) {
  workstation();
  auto& f = open();
  const TParametros& p = f.Parametros;
  EXPECT_EQ(p.defaultCompany, Value(1));
  for (const Value* v : {&p.pontoLeituraCracha, &p.metodoIdentificaAnimalAbate, &p.utilizaSeqLoteAutomatica,
                         &p.informa_genero_primeiro_ponto, &p.NaoAlteraClassifPontoAnt, &p.layout_etiqueta_couro_ativo})
    EXPECT_TRUE(v->isNull());
  EXPECT_EQ(p.portaImpressora, "TSPRN");
  EXPECT_EQ(p.portaImpressoraCouro, "TSPRN");
  EXPECT_EQ(p.tipo_sequencia_abate, Value("E"));
  EXPECT_EQ(f.FLayout_EXP_GRF, 0);
  // The screen of such a company: "Etiqueta", no optional rows, no printer button.
  EXPECT_EQ(f.lblTituloCracha.caption, "Etiqueta");
  EXPECT_FALSE(f.pnlGeneroCarimbo.visible);
  EXPECT_FALSE(f.B_Impressora.visible);
  EXPECT_FALSE(f.pnlTipificacaoQualidade.visible);
}

// Layout 999 matches no layout row, yet the row still loads. The derived layout flags stay null,
// while the leather layout flag, the tolerance and the leather print switch read 0. Unlike the
// default case, a null leather port becomes an empty text. The anomaly acronyms are fixed whatever
// the row holds.
TEST_F(ParametrosTest, ADanglingLayoutAndANullLeatherPortStillReadTheRow) {
  company({{"ID_LAYOUT_ETQ_IDENTIFICA_ABATE", 999},
           {"PORTA_IMPRESSAO_PONTO1_COURO", Value()},
           {"TOLERANCIA_MES", Value()}});
  auto& f = open();
  const TParametros& p = f.Parametros;
  EXPECT_EQ(p.idLayoutEtqIdentificaAbate, Value(999));
  EXPECT_EQ(f.FLayout_EXP_GRF, 999);
  EXPECT_TRUE(p.layout_etiqueta_ativo.isNull());
  EXPECT_TRUE(p.novo_layout.isNull());
  EXPECT_EQ(p.layout_etiqueta_couro_ativo, Value(0));
  EXPECT_EQ(p.portaImpressoraCouro, "") << "a null leather port is an empty text, not TSPRN";
  EXPECT_EQ(p.tolerancia_mes, Value(0));
  EXPECT_EQ(p.imprimir_etiqueta_couro_p1, Value(0));
  EXPECT_TRUE(p.tipo_leitor.isNull()) << "no workstation row";
  EXPECT_EQ(f.RegistroAbate.anomalias.DIA.siglaMotivo, "B#D.I.A.");
  EXPECT_EQ(f.RegistroAbate.anomalias.sexoRecebimento.siglaMotivo, "S#RECEB");
}

// The reader type comes only from the workstation row, which is why the test above expects null.
TEST_F(ParametrosTest, TheWorkstationRowGivesTheReaderType) {
  company();
  workstation({{"TIPO_LEITOR", "L"}});
  EXPECT_EQ(open().Parametros.tipo_leitor, Value("L"));
}

// igual treats a null Value as unequal to every number and text, and compares 1.0 equal to 1.
// somaMeses with a null operand gives null, while subtraiMeses(20, 3) gives 17.
TEST(NullableSwitches, ANullFailsEveryTest) {
  EXPECT_FALSE(igual(Value(), 1));
  EXPECT_FALSE(igual(Value(), 0));
  EXPECT_TRUE(igual(Value(1), 1));
  EXPECT_TRUE(igual(Value(1.0), 1));
  EXPECT_TRUE(igual(Value("C"), "C"));
  EXPECT_FALSE(igual(Value(), "C"));
  EXPECT_TRUE(somaMeses(Value(), Value(3)).isNull());
  EXPECT_EQ(subtraiMeses(Value(20), Value(3)), Value(17));
}
