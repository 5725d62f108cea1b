/*
 * Tests how the station form clears an animal between readings. LimpaAnimal() is checked on a
 * record filled by preencheAnimal(), and SetText() and LimpaIdentificadorRFID() are checked on
 * their reading flags. Each test opens a form for company 1 on a fresh plant.
 */
#include "StationFixture.h"

using namespace pcr1;
using namespace pcr1::station;
using database::Value;

using AnimalTest = testsupport::StationFixture;

namespace {

// An animal on screen with its data, its document and its anomalies.
void preencheAnimal(TF_PontoControleRastreabilidade1& f) {
  // Fills both the fields a reset should empty and the ones it should keep: the RFID tag, the
  // species and the lot-level validar switch.
  auto& r = f.RegistroAbate;
  r.idRegistroAbate = Value(9);
  r.numeroBrinco = Value("105000012345678");
  r.sexo.value = Value("M");
  r.idade.codigoFaixa = Value(2);
  r.raca.idRaca = Value(3);
  r.DIA.idDIA = Value(44);
  r.DIA.sexo.value = Value("M");
  r.tagRFID = Value("982000123456789");
  r.especie.idEspecieGado = Value(1);
  // validar is set together with desclassificado so the test can show that a reset clears the flag
  // and keeps the switch.
  r.anomalias.sexo.validar = r.anomalias.sexo.desclassificado = true;
  r.anomalias.desclassificadoCanaleta = true;
  f.dblkRaca.selectedKey = Value(3);
  f.dblkDesclassificacao.items = {{"X#1", true}};
  f.SetText(f.edtSexo, "M");
  f.SetText(f.edtIdade, "2");
  f.SetText(f.edtCracha, "123");
  f.operacaoTela.leuBrinco = true;
}

} // namespace

TEST_F(AnimalTest, ResetClearsTheAnimalAndKeepsWhatTheNextReadingsOverwrite) {
  company();
  auto& f = open();
  f.SiglaRastreabilidade = TSiglaRastreabilidade::padrao();
  // vDIAOld equals the ear tag here; the next test sets it to "SB" instead.
  f.vDIAOld = "105000012345678";
  preencheAnimal(f);
  f.LimpaAnimal();
  const auto& r = f.RegistroAbate;
  EXPECT_TRUE(r.idRegistroAbate.isNull());
  EXPECT_TRUE(r.numeroBrinco.isNull());
  EXPECT_TRUE(r.sexo.value.isNull());
  EXPECT_TRUE(r.idade.codigoFaixa.isNull());
  EXPECT_TRUE(r.raca.idRaca.isNull());
  EXPECT_TRUE(r.DIA.idDIA.isNull());
  EXPECT_TRUE(f.dblkRaca.selectedKey.isNull());
  // After a reset the badge field shows "?", but the sex field is left empty.
  EXPECT_EQ(f.edtCracha.text, "?");
  EXPECT_EQ(f.edtSexo.text, "");
  EXPECT_TRUE(f.dblkDesclassificacao.items.empty());
  EXPECT_FALSE(r.anomalias.sexo.desclassificado);
  EXPECT_TRUE(r.anomalias.sexo.validar) << "the lot's switches stay";
  EXPECT_FALSE(r.anomalias.desclassificadoCanaleta);
  EXPECT_FALSE(f.operacaoTela.leuBrinco);
  EXPECT_EQ(r.tagRFID, Value("982000123456789"));
  EXPECT_EQ(r.especie.idEspecieGado, Value(1));
}

TEST_F(AnimalTest, AfterAnAcronymTheAnimalDataStaysUnlessThePlantAsksOtherwise) {
  for (const int limpa : {0, 1}) {
    // The company and parameter rows are deleted on each pass so company() can insert them again
    // with the new LIMPA_BRINCO_PRIMEIRO_PONTO value; open() also replaces the connection and the
    // form.
    plant.exec("DELETE FROM VORTA_PEC.PARAMETROS");
    plant.exec("DELETE FROM VORTA_FIS.EMPRESA");
    company({{"LIMPA_BRINCO_PRIMEIRO_PONTO", limpa}});
    auto& f = open();
    f.SiglaRastreabilidade = TSiglaRastreabilidade::padrao();
    f.vDIAOld = "SB";
    preencheAnimal(f);
    f.LimpaAnimal();
    const auto& r = f.RegistroAbate;
    // With the parameter at 1, sex, age band and breed are cleared; with 0 they all keep what
    // preencheAnimal() set.
    EXPECT_EQ(r.sexo.value.isNull(), limpa == 1);
    EXPECT_EQ(r.idade.codigoFaixa.isNull(), limpa == 1);
    EXPECT_EQ(r.raca.idRaca.isNull(), limpa == 1);
    EXPECT_EQ(f.edtSexo.text, limpa == 1 ? "" : "M");
    EXPECT_EQ(f.dblkRaca.selectedKey.isNull(), limpa == 1);
    // Whatever the parameter: the document, the flags and the manual reasons go.
    EXPECT_TRUE(r.DIA.idDIA.isNull());
    EXPECT_TRUE(r.idRegistroAbate.isNull());
    EXPECT_FALSE(r.anomalias.sexo.desclassificado);
    EXPECT_TRUE(f.dblkDesclassificacao.items.empty());
  }
}

TEST_F(AnimalTest, ChangingTheEarTagOrBadgeTextTakesTheReadingBack) {
  company();
  auto& f = open();
  f.operacaoTela.leuBrinco = f.operacaoTela.leuCracha = true;
  // Each field starts with other text, so setting these values is a change and clears both read
  // flags.
  f.SetText(f.edtBrinco, "105000012345678");
  f.SetText(f.edtCracha, "77");
  EXPECT_FALSE(f.operacaoTela.leuBrinco);
  EXPECT_FALSE(f.operacaoTela.leuCracha);
  f.operacaoTela.leuBrinco = true;
  // The same ear tag text is set a second time, so the flag set just before is kept.
  f.SetText(f.edtBrinco, "105000012345678");
  EXPECT_TRUE(f.operacaoTela.leuBrinco) << "setting the same text is no change";
}

TEST_F(AnimalTest, RfidResetShowsAQuestionMark) {
  company();
  auto& f = open();
  f.RegistroAbate.tagRFID = Value("X");
  // The read-error flag is set before the reset so the test can show that LimpaIdentificadorRFID()
  // clears it too.
  f.operacaoTela.erroLeituraRFID = true;
  f.LimpaIdentificadorRFID();
  EXPECT_TRUE(f.RegistroAbate.tagRFID.isNull());
  EXPECT_EQ(f.edtIdentificadorRFID.text, "?");
  EXPECT_FALSE(f.operacaoTela.erroLeituraRFID);
}
