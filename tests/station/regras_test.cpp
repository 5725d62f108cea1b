/*
 * Tests the form's anomaly rules against a plant seeded by RegrasFixture. SetUp adds a company,
 * age bands and motives. Each test builds a lot and a destination with the given motive acronyms,
 * selects them with seleciona, and drives AvaliaSexo, AvaliaIdade, AvaliaRaca or the gender list.
 * The helper lido fakes a read ear tag carrying document data, so the rules run without a reader.
 * Most tests loop over a case table on one open form, so each case first resets the state it
 * checks.
 */
#include "RegrasFixture.h"

using namespace pcr1;
using namespace pcr1::station;
using database::Value;

namespace {

class RegrasTest : public testsupport::RegrasFixture {
protected:
  void SetUp() override {
    RegrasFixture::SetUp();
    company();
    faixas();
    motivos();
  }

  // An animal whose ear tag was read, with its document's data.
  void lido(TF_PontoControleRastreabilidade1& f, const Value& sexoDoc, const Value& faixaDoc, const Value& mesesDoc) {
    auto& r = f.RegistroAbate;
    f.operacaoTela.leuBrinco = true;
    r.DIA.idDIA = Value(1);
    r.DIA.sexo.value = sexoDoc;
    r.DIA.idade.idFaixa = faixaDoc;
    r.idade.meses = mesesDoc;
  }
};

// A shared null Value, used in the case tables wherever a datum is absent.
const Value kNulo;

} // namespace

TEST_F(RegrasTest, DestinationSwitchesAndClassificationForm) {
  const auto todos = destinoUE({"B#D.I.A.", "S#D.I.A.", "S#RECEB", "I#D.I.A.", "R#D.I.A.", "C#CRONO"},
                               {{"MOTIVO_DESCLASS_CRONOLOGIA", "C#CRONO"}});
  const auto semCronologia = destinoUE({"B#D.I.A.", "C#CRONO"});
  const auto gta = destinoUE({"S#D.I.A.", "I#D.I.A."});
  const auto naoDesclassifica = destinoUE({});
  // This row with DESCLASSIFICA 0 is the only tie between naoDesclassifica and B#D.I.A. Its case
  // expects every switch off.
  plant.insert("VORTA_PEC.DESTINO_ABATE_MOTIVO", {{"ID_DESTINO_ABATE", static_cast<long long>(naoDesclassifica)},
                                                  {"MOTIVO_DESCLASSIFICACAO", "B#D.I.A."},
                                                  {"DESCLASSIFICA", 0}});
  lote = plant.addLot();
  auto& f = open();
  struct Caso {
    const char* nome;
    std::int64_t destino;
    bool inativaDIA;
    bool dia, sexo, recebimento, idade, raca, cronologia;
  };
  const Caso casos[] = {
      {"every motive", todos, false, true, true, true, true, true, true},
      {"chronology needs the destination's motive", semCronologia, false, true, false, false, false, false, false},
      {"GTA classification", gta, false, false, true, false, true, false, false},
      {"DESCLASSIFICA other than 1", naoDesclassifica, false, false, false, false, false, false, false},
      {"inactive motive", todos, true, false, true, true, true, true, true},
      {"empty destination acronym", 0, false, false, false, false, false, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    plant.exec(std::string("UPDATE VORTA_PEC.MOTIVO_DESCLASSIFICACAO SET ATIVO = ") + (c.inativaDIA ? "0" : "NULL") +
               " WHERE SIGLA = 'B#D.I.A.'");
    // DIA.validar is forced true before each selection, so a false result proves that seleciona
    // cleared it.
    f.RegistroAbate.anomalias.DIA.validar = true;
    seleciona(f, lote, c.destino);
    const auto& a = f.RegistroAbate.anomalias;
    EXPECT_EQ(a.DIA.validar, c.dia);
    EXPECT_EQ(a.sexo.validar, c.sexo);
    EXPECT_EQ(a.sexoRecebimento.validar, c.recebimento);
    EXPECT_EQ(a.idade.validar, c.idade);
    EXPECT_EQ(a.raca.validar, c.raca);
    EXPECT_EQ(a.cronologia.validar, c.cronologia);
    // The form is DIA exactly when the DIA switch is on, and GTA otherwise, even with an empty
    // acronym.
    EXPECT_EQ(a.formaClassificacao, c.dia ? "DIA" : "GTA");
    EXPECT_TRUE(a.validarPreAbate);
  }
  // Without a selected lot nothing counts, whatever the acronym says.
  f.operacaoTela.selecionouLoteAbate = false;
  f.CarregaValidacoesDestino();
  EXPECT_FALSE(f.RegistroAbate.anomalias.sexo.validar);
}

// CarregaSiglasRastreabilidade reads the lot's destination rows. With none, NR and SB take their
// own names and SB_EX becomes SB-EX. With rows, NR and SB take the IDENTIFICACAO_SIGLA values, and
// an acronym without a row keeps whatever it held.
TEST_F(RegrasTest, TraceabilityAcronymsFromTheView) {
  const auto comSiglas = destinoUE({});
  const auto semSiglas = destinoUE({});
  plant.insert(
      "VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE",
      {{"ID_DESTINO_PROCEDENCIA", static_cast<long long>(comSiglas)}, {"SIGLA", "NR"}, {"IDENTIFICACAO_SIGLA", "NX"}});
  plant.insert(
      "VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE",
      {{"ID_DESTINO_PROCEDENCIA", static_cast<long long>(comSiglas)}, {"SIGLA", "SB"}, {"IDENTIFICACAO_SIGLA", "SX"}});
  plant.insert(
      "VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE",
      {{"ID_DESTINO_PROCEDENCIA", static_cast<long long>(comSiglas)}, {"SIGLA", "ZZ"}, {"IDENTIFICACAO_SIGLA", "??"}});
  const auto loteCom = plant.addLot({.destinationId = comSiglas});
  const auto loteSem = plant.addLot({.destinationId = semSiglas});
  auto& f = open();
  f.CarregaSiglasRastreabilidade(Value(static_cast<long long>(loteSem.lot)));
  EXPECT_EQ(f.SiglaRastreabilidade.NR, "NR");
  EXPECT_EQ(f.SiglaRastreabilidade.SB, "SB");
  EXPECT_EQ(f.SiglaRastreabilidade.SB_EX, "SB-EX");
  f.SiglaRastreabilidade.SB_EX = "ANTES";
  f.CarregaSiglasRastreabilidade(Value(static_cast<long long>(loteCom.lot)));
  EXPECT_EQ(f.SiglaRastreabilidade.NR, "NX");
  EXPECT_EQ(f.SiglaRastreabilidade.SB, "SX");
  EXPECT_EQ(f.SiglaRastreabilidade.SB_EX, "ANTES") << "an acronym without a row keeps its value";
}

// Counts come from every GTA of the lot's own reception, never from the other lot. Band 1 holds 10
// males, and GTA 900 adds 3 males in band 2 and 2 females. That gives qtdMacho 13 and qtdFemea 2,
// while qtdDIAGTA matches the lot's 3 documents.
TEST_F(RegrasTest, GtaCountsOfTheLotOnly) {
  lote = plant.addLot({.heads = 10, .documents = 3});
  plant.addLot({.heads = 50, .documents = 2}); // another lot's GTA
  // A second GTA of the same reception with bands left empty.
  plant.insert("VORTA_PEC.GTA", {{"ID_GTA", 900},
                                 {"ID_RECEBIMENTO_GADO", static_cast<long long>(lote.reception)},
                                 {"FAIXA2_M", 3},
                                 {"FAIXA4_F", 2}});
  auto& f = open();
  seleciona(f, lote, 0);
  const auto& g = f.RegistroAbate.Gta;
  EXPECT_EQ(g.qtdMacho, 13);
  EXPECT_EQ(g.qtdFemea, 2);
  EXPECT_EQ(g.faixa1_m, Value(10));
  EXPECT_EQ(g.faixa3_m, Value(0)) << "a null band reads as 0";
  EXPECT_EQ(g.qtdDIAGTA, 3);
}

// In GTA form, a male is flagged once the registered males already reach the declared 10, whether
// or not alterna is set. With 9 the 10th passes and with 10 the 11th is flagged. No female is
// declared, so any female is flagged. An empty sex is not flagged, and the record stores the field
// text as it is.
TEST_F(RegrasTest, SexAgainstTheGtaCounts) {
  lote = plant.addLot({.heads = 10, .sex = "M"});
  auto& f = open();
  seleciona(f, lote, destinoUE({"S#D.I.A."}));
  ASSERT_EQ(f.RegistroAbate.anomalias.formaClassificacao, "GTA");
  struct Caso {
    int machosRegistrados;
    const char* sexo;
    bool alterna;
    bool esperado;
  };
  const Caso casos[] = {
      {9, "M", true, false},                        // the 10th male of 10 declared
      {10, "M", true, true},                        // the 11th
      {10, "M", false, true}, {0, "F", true, true}, // no female declared
      {10, "", true, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.machosRegistrados) + c.sexo);
    // Registrations are wiped on every pass, so the count holds only this case's males.
    plant.exec("DELETE FROM VORTA_PEC.REGISTRO_ABATE");
    for (int i = 0; i < c.machosRegistrados; ++i) registra(lote.lot, "M" + std::to_string(i), {{"SEXO", "M"}});
    f.SetText(f.edtSexo, c.sexo);
    f.AvaliaSexo(c.alterna);
    EXPECT_EQ(f.RegistroAbate.anomalias.sexo.desclassificado, c.esperado);
    EXPECT_EQ(f.RegistroAbate.sexo.value, Value(c.sexo));
  }
}

// DIA form, sex against the document. In mode 2 the mark is recomputed: a field that differs from
// the document flags, and a match or a null document clears, whatever alterna says. In mode 1,
// alterna true flips the previous mark even on a match, and alterna false keeps it.
TEST_F(RegrasTest, SexAgainstTheDocumentAndTheOperatorsMark) {
  lote = plant.addLot();
  auto& f = open();
  seleciona(f, lote, destinoUE({"B#D.I.A.", "S#D.I.A."}));
  ASSERT_EQ(f.RegistroAbate.anomalias.formaClassificacao, "DIA");
  struct Caso {
    int modo;
    Value sexoDoc;
    const char* campo;
    bool alterna, antes, esperado;
  };
  const Caso casos[] = {
      {2, Value("M"), "F", false, false, true}, {2, Value("M"), "M", true, true, false},
      {2, kNulo, "F", true, true, false},       {1, Value("M"), "M", true, false, true},
      {1, Value("M"), "M", true, true, false},  {1, Value("M"), "F", false, false, false},
      {1, Value("M"), "F", false, true, true}, // the end of a reading leaves the mark alone
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.modo) + c.campo + (c.alterna ? " alterna" : ""));
    f.Parametros.modoDesclassificacaoRastreab = Value(c.modo);
    lido(f, c.sexoDoc, kNulo, kNulo);
    f.RegistroAbate.anomalias.sexo.desclassificado = c.antes;
    f.SetText(f.edtSexo, c.campo);
    f.AvaliaSexo(c.alterna);
    EXPECT_EQ(f.RegistroAbate.anomalias.sexo.desclassificado, c.esperado);
  }
}

// seleciona leaves no document id here, so sex is checked against the received heads. With 3 males
// received and 2 registered, a third male passes. Once a third is registered, the next one is
// flagged and the sex panel turns red.
TEST_F(RegrasTest, AnimalWithoutDocumentAgainstTheReceivedHeads) {
  lote = plant.addLot();
  auto& f = open();
  seleciona(f, lote, destinoUE({"S#RECEB"}));
  auto& r = f.RegistroAbate;
  r.qtdeMachoRecebimento = Value(3);
  r.qtdeFemeaRecebimento = kNulo;
  registra(lote.lot, "1", {{"SEXO", "M"}});
  registra(lote.lot, "2", {{"SEXO", "M"}});
  f.SetText(f.edtSexo, "M");
  f.AvaliaSexo(false);
  EXPECT_FALSE(r.anomalias.sexoRecebimento.desclassificado) << "the third of three received males";
  registra(lote.lot, "3", {{"SEXO", "M"}});
  f.AvaliaSexo(false);
  EXPECT_TRUE(r.anomalias.sexoRecebimento.desclassificado);
  EXPECT_EQ(f.pnlSexo.color, clRed);
  f.SetText(f.edtSexo, "F");
  f.AvaliaSexo(false);
  EXPECT_TRUE(r.anomalias.sexoRecebimento.desclassificado) << "no received female count: null is below 1";
  // With a document the received counts are not asked.
  r.anomalias.sexoRecebimento.desclassificado = false;
  // Setting idDIA switches this check off, so the cleared flag stays cleared.
  r.DIA.idDIA = Value(5);
  f.SetText(f.edtSexo, "M");
  f.AvaliaSexo(false);
  EXPECT_FALSE(r.anomalias.sexoRecebimento.desclassificado);
}

// Mode 2. With utiliza 0, the chosen band id must equal the document's. Code 9 loads no band and
// is flagged, while a document without a band is never flagged. With utiliza 1 or null, the
// document's months must fit the chosen band widened by tolerancia_mes. Band 3 spans 25 to 36, so
// with 2 months of tolerance 23 to 38 pass and 22 or 39 are flagged. With a tolerance of 0, 37 is
// flagged.
TEST_F(RegrasTest, AgeInModeTwoWithAndWithoutTolerance) {
  lote = plant.addLot();
  auto& f = open();
  seleciona(f, lote, destinoUE({"I#D.I.A."}));
  f.Parametros.modoDesclassificacaoRastreab = Value(2);
  struct Caso {
    Value utiliza, tolerancia;
    Value faixaDoc; // ID_IDADE = 10 + code
    Value mesesDoc;
    const char* codigo;
    bool esperado;
  };
  const Caso casos[] = {
      {Value(0), Value(2), Value(13), Value(30), "4", true},
      {Value(0), Value(2), Value(13), Value(30), "3", false},
      {Value(0), Value(2), kNulo, Value(30), "4", false},
      {Value(0), Value(2), Value(13), Value(30), "9", true},  // an unknown code is no band
      {Value(1), Value(2), Value(14), Value(38), "3", false}, // 38 <= 36 + 2
      {Value(1), Value(2), Value(14), Value(39), "3", true},
      {Value(1), Value(2), Value(12), Value(23), "3", false}, // 23 >= 25 - 2
      {Value(1), Value(2), Value(12), Value(22), "3", true},
      {Value(1), Value(2), kNulo, Value(60), "3", false},  // a document without band is never flagged
      {kNulo, Value(2), Value(14), Value(38), "3", false}, // a null switch applies the tolerance
      {Value(1), Value(0), Value(14), Value(37), "3", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mesesDoc.asText() + " in " + c.codigo);
    f.Parametros.utiliza_tolerancia_descl_idade = c.utiliza;
    f.Parametros.tolerancia_mes = c.tolerancia;
    lido(f, Value("M"), c.faixaDoc, c.mesesDoc);
    // The flag starts opposite to the expected value, so every case proves that AvaliaIdade set
    // it.
    f.RegistroAbate.anomalias.idade.desclassificado = !c.esperado;
    f.SetText(f.edtIdade, c.codigo);
    f.AvaliaIdade();
    EXPECT_EQ(f.RegistroAbate.anomalias.idade.desclassificado, c.esperado);
    EXPECT_EQ(f.pnlIdade.color, c.esperado ? clRed : clBtnFace);
  }
  // After the loop, the record holds the band of the last case, which chose code 3.
  EXPECT_EQ(f.RegistroAbate.idade.codigoFaixa, Value("3"));
  EXPECT_EQ(f.RegistroAbate.idade.idFaixa, Value(13));
  EXPECT_EQ(f.RegistroAbate.idade.faixaInicial, Value(25));
  EXPECT_EQ(f.RegistroAbate.idade.faixaFinal, Value(36));
}

// The mode is left as the fixture's company sets it. Outside mode 2, each AvaliaIdade call flips
// the age mark. With leuBrinco false, the call neither changes the mark nor loads the new code.
TEST_F(RegrasTest, AgeOutsideModeTwoFlipsAndNeedsAnEarTag) {
  lote = plant.addLot();
  auto& f = open();
  seleciona(f, lote, destinoUE({"I#D.I.A."}));
  lido(f, Value("M"), Value(12), Value(20));
  f.SetText(f.edtIdade, "2");
  f.AvaliaIdade();
  EXPECT_TRUE(f.RegistroAbate.anomalias.idade.desclassificado);
  f.AvaliaIdade();
  EXPECT_FALSE(f.RegistroAbate.anomalias.idade.desclassificado) << "twice leaves the flag as it was";
  f.operacaoTela.leuBrinco = false;
  f.SetText(f.edtIdade, "4");
  f.AvaliaIdade();
  EXPECT_FALSE(f.RegistroAbate.anomalias.idade.desclassificado);
  EXPECT_EQ(f.RegistroAbate.idade.codigoFaixa, Value("2")) << "nothing is loaded before an ear tag";
}

TEST_F(RegrasTest, Chronology) {
  lote = plant.addLot();
  auto& f = open();
  seleciona(f, lote, destinoUE({"C#CRONO"}, {{"MOTIVO_DESCLASS_CRONOLOGIA", "C#CRONO"}}));
  struct Caso {
    const char* ponto;
    Value exigencia, maximo, motivo;
    const char* codigo;
    bool antes, esperado;
    const char* sigla;
  };
  // Chronology is judged only at point CAL, only when exigencia is 1 and only when a motive is
  // set. Band 3 starts at 25 and is flagged against a maximum of 25, taking C#CRONO as its
  // acronym. Band 2 starts at 13, so it clears with an empty acronym. In every other case the
  // earlier flag and the acronym ANTES are left untouched.
  const Caso casos[] = {
      {"CAL", Value(1), Value(25), Value("C#CRONO"), "3", false, true, "C#CRONO"}, // band starts at 25
      {"CAL", Value(1), Value(25), Value("C#CRONO"), "2", true, false, ""},        // band starts at 13
      {"CUR", Value(1), Value(25), Value("C#CRONO"), "2", true, true, "ANTES"},
      {"CAL", Value(0), Value(25), Value("C#CRONO"), "2", true, true, "ANTES"},
      {"CAL", Value(1), Value(25), kNulo, "2", true, true, "ANTES"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.ponto) + c.codigo);
    f.Parametros.ponto_desclass_cronologia = Value(c.ponto);
    auto& d = f.RegistroAbate.destino;
    d.exigenciaCronologia = c.exigencia;
    d.mesMaximoCronologia = c.maximo;
    d.motivoDesclassCronologia = c.motivo;
    lido(f, Value("M"), Value(12), Value(20));
    auto& cronologia = f.RegistroAbate.anomalias.cronologia;
    cronologia.desclassificado = c.antes;
    cronologia.siglaMotivo = "ANTES";
    f.SetText(f.edtIdade, c.codigo);
    f.AvaliaIdade();
    EXPECT_EQ(cronologia.desclassificado, c.esperado);
    EXPECT_EQ(cronologia.siglaMotivo, c.sigla);
  }
  EXPECT_EQ(f.pnlIdade.color, clRed) << "the chronology anomaly paints the age field";
}

TEST_F(RegrasTest, RaceAndItsSlaughterLine) {
  plant.insert("VORTA_PEC.LINHA_ABATE", {{"ID_LINHA_ABATE", 7}, {"PADRAO", 0}});
  plant.insert("VORTA_PEC.LINHA_ABATE", {{"ID_LINHA_ABATE", 9}, {"PADRAO", 1}});
  plant.insert("VORTA_PEC.RACA",
               {{"ID_RACA", 1}, {"DESCRICAO", "NELORE"}, {"CODIGO_RACA", "1"}, {"ID_LINHA_ABATE", 7}});
  plant.insert("VORTA_PEC.RACA", {{"ID_RACA", 2}, {"DESCRICAO", "ANGUS"}, {"CODIGO_RACA", "2"}});
  plant.insert("VORTA_PEC.RACA",
               {{"ID_RACA", 3}, {"DESCRICAO", "CRUZADO"}, {"CODIGO_RACA", "3"}, {"ID_LINHA_ABATE", 99}});
  lote = plant.addLot();
  auto& f = open();
  seleciona(f, lote, destinoUE({"R#D.I.A."}));
  struct Caso {
    int modo;
    Value racaDoc, selecionada;
    bool antes, esperado;
    int linha;
  };
  const Caso casos[] = {
      {2, Value(1), Value(2), false, true, 9}, {2, Value(1), Value(1), true, false, 7},
      {2, kNulo, Value(2), true, false, 9},    {1, Value(1), Value(1), false, true, 7},
      {1, Value(1), Value(3), true, false, 9}, // a line that does not exist counts as none
      {1, Value(1), kNulo, false, true, 9},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.modo) + " " + c.selecionada.asText());
    f.Parametros.modoDesclassificacaoRastreab = Value(c.modo);
    f.RegistroAbate.DIA.Raca.idRaca = c.racaDoc;
    f.RegistroAbate.anomalias.raca.desclassificado = c.antes;
    // The line is cleared on every pass, so the expected line must come from this AvaliaRaca call.
    f.RegistroAbate.idLinhaAbate = kNulo;
    f.dblkRaca.selectedKey = c.selecionada;
    f.AvaliaRaca();
    EXPECT_EQ(f.RegistroAbate.anomalias.raca.desclassificado, c.esperado);
    EXPECT_EQ(f.RegistroAbate.raca.idRaca, c.selecionada);
    EXPECT_EQ(f.RegistroAbate.idLinhaAbate, Value(c.linha));
  }
  // The last case selects nothing, which leaves the record's race description null.
  EXPECT_EQ(f.RegistroAbate.raca.descricao, kNulo);
}

// The list shows active species of the typed sex whose gender allows the loaded band. Gender 1
// allows only age id 11, which is code 1. Gender 2 has no GENERO_IDADE row and is listed for any
// band. The expected order BOI, NOVILHA, NOVILHO follows the descriptions, not the ids.
TEST_F(RegrasTest, GenderListFollowsAgeSexAndPurchaseOrder) {
  plant.insert("VORTA_PEC.GENERO", {{"ID_GENERO", 1}, {"DESCRICAO", "JOVEM"}});
  plant.insert("VORTA_PEC.GENERO", {{"ID_GENERO", 2}, {"DESCRICAO", "QUALQUER"}});
  plant.insert("VORTA_PEC.GENERO_IDADE", {{"ID_GENERO", 1}, {"ID_IDADE", 11}});
  const auto novilho = plant.addSpecies("NOVILHO", "M");
  const auto boi = plant.addSpecies("BOI", "M");
  const auto novilha = plant.addSpecies("NOVILHA", "F");
  const auto inativo = plant.addSpecies("AAA INATIVO", "M");
  plant.exec("UPDATE VORTA_PEC.ESPECIE_GADO SET ID_GENERO = 1 WHERE DESCRICAO IN ('NOVILHO', 'NOVILHA')");
  plant.exec("UPDATE VORTA_PEC.ESPECIE_GADO SET ID_GENERO = 2 WHERE DESCRICAO IN ('BOI', 'AAA INATIVO')");
  plant.exec("UPDATE VORTA_PEC.ESPECIE_GADO SET ATIVO = 0 WHERE DESCRICAO = 'AAA INATIVO'");
  plant.exec("UPDATE VORTA_PEC.PARAMETROS SET INFORMA_GENERO_PRIMEIRO_PONTO = 1");
  lote = plant.addLot({.speciesId = boi});
  auto& f = open();
  seleciona(f, lote, 0);
  // Reads the species ids in list order, so each expectation checks the order as well as the
  // content.
  const auto lista = [&] {
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < f.DBLkGenero.rows.size(); ++i)
      ids.push_back(f.DBLkGenero.value(i, "id_especie_gado").asInteger());
    return ids;
  };
  const auto id = [](std::int64_t v) { return Value(static_cast<long long>(v)); };
  lido(f, Value("M"), kNulo, kNulo);

  struct Caso {
    const char* nome;
    int negociado;
    const char* codigo;
    const char* sexo;
    std::vector<std::int64_t> esperado;
  };
  const Caso casos[] = {
      {"band 1, any sex", 1, "1", "", {boi, novilha, novilho}}, {"band 1, females", 1, "1", "F", {novilha}},
      {"band 2 drops the young gender", 1, "2", "", {boi}},     {"no band, no gender", 1, "9", "", {}},
      {"only negotiated species", 0, "1", "", {boi}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    plant.exec("UPDATE VORTA_PEC.PARAMETROS SET ABATE_GENERO_NAO_NEGOCIADO = " + std::to_string(c.negociado));
    // Only the last case sets 0, and it inserts the purchase item there. From then on only the
    // species on the lot's order, boi, is listed.
    if (c.negociado == 0)
      plant.insert(
          "VORTA_PEC.ITEM_ORDEM_COMPRA_GADO",
          {{"ID_ITEM_ORDEM_COMPRA_GADO", 1}, {"ID_ORDEM_COMPRA_GADO", id(lote.order)}, {"ID_ESPECIE_GADO", id(boi)}});
    f.SetText(f.edtSexo, c.sexo);
    f.SetText(f.edtIdade, c.codigo);
    f.CarregaFaixaIdade();
    EXPECT_EQ(lista(), c.esperado);
    EXPECT_TRUE(f.pnlGenero.visible);
  }
  (void)inativo;

  // A chosen gender the new band no longer allows is dropped from the record.
  plant.exec("UPDATE VORTA_PEC.PARAMETROS SET ABATE_GENERO_NAO_NEGOCIADO = 1");
  f.SetText(f.edtSexo, "");
  f.SetText(f.edtIdade, "1");
  f.CarregaFaixaIdade();
  f.RegistroAbate.especie.idEspecieGado = id(novilho);
  f.DBLkGenero.selectedKey = id(novilho);
  f.SetText(f.edtIdade, "2");
  f.CarregaFaixaIdade();
  EXPECT_TRUE(f.RegistroAbate.especie.idEspecieGado.isNull());
  EXPECT_TRUE(f.DBLkGenero.selectedKey.isNull());
  // boi's gender 2 has no band restriction, so refreshing the list under band 2 keeps it chosen.
  f.RegistroAbate.especie.idEspecieGado = id(boi);
  f.AtualizaListaGeneros();
  EXPECT_EQ(f.RegistroAbate.especie.idEspecieGado, id(boi));
}

// ValidaIdadeGenero keeps the age when the chosen species' gender allows band id 12. Otherwise it
// clears the age field, the months caption and the record's band code and id. NOVILHO's gender 1
// allows only id 11, so it loses band 2.
TEST_F(RegrasTest, LeavingTheGenderListDiscardsAnAgeItDoesNotAllow) {
  plant.insert("VORTA_PEC.GENERO", {{"ID_GENERO", 1}});
  plant.insert("VORTA_PEC.GENERO", {{"ID_GENERO", 2}});
  plant.insert("VORTA_PEC.GENERO_IDADE", {{"ID_GENERO", 1}, {"ID_IDADE", 11}});
  const auto jovem = plant.addSpecies("NOVILHO", "M");
  const auto qualquer = plant.addSpecies("BOI", "M");
  plant.exec("UPDATE VORTA_PEC.ESPECIE_GADO SET ID_GENERO = 1 WHERE DESCRICAO = 'NOVILHO'");
  plant.exec("UPDATE VORTA_PEC.ESPECIE_GADO SET ID_GENERO = 2 WHERE DESCRICAO = 'BOI'");
  auto& f = open();
  const auto prepara = [&](std::int64_t genero) {
    f.SetText(f.edtIdade, "2");
    f.lblDescricaoIdadeMeses.caption = "20";
    f.RegistroAbate.idade.codigoFaixa = Value("2");
    f.RegistroAbate.idade.idFaixa = Value(12);
    f.DBLkGenero.selectedKey = Value(static_cast<long long>(genero));
  };
  // BOI's gender 2 has no GENERO_IDADE row, so band 2 survives.
  prepara(qualquer);
  f.ValidaIdadeGenero();
  EXPECT_EQ(f.edtIdade.text, "2");
  EXPECT_EQ(f.RegistroAbate.idade.idFaixa, Value(12));
  prepara(jovem);
  f.ValidaIdadeGenero();
  EXPECT_EQ(f.edtIdade.text, "");
  EXPECT_EQ(f.lblDescricaoIdadeMeses.caption, "");
  EXPECT_TRUE(f.RegistroAbate.idade.codigoFaixa.isNull());
  EXPECT_TRUE(f.RegistroAbate.idade.idFaixa.isNull());
}

TEST_F(RegrasTest, ChecksUsedByConfirmation) {
  const auto boi = plant.addSpecies("BOI", "M");
  const auto semSexo = plant.addSpecies("MISTO", "");
  plant.insert(
      "VORTA_PEC.CLASSIFICACAO_PESAGEM",
      {{"ID_CLASSIFICACAO_PESAGEM", 1}, {"CODIGO_EMPRESA", 1}, {"ID_ESPECIE_GADO", static_cast<long long>(boi)}});
  auto& f = open();
  // A CLASSIFICACAO_PESAGEM row must match both the company and the species. There is none for
  // company 2, and none for MISTO.
  EXPECT_TRUE(f.ExisteClassificacaoPesagem(1, boi));
  EXPECT_FALSE(f.ExisteClassificacaoPesagem(2, boi));
  EXPECT_FALSE(f.ExisteClassificacaoPesagem(1, semSexo));

  // The sex must equal the species' sex exactly, so a lower-case m fails and a species with an
  // empty sex matches nothing. An id with no species row passes.
  EXPECT_TRUE(f.SexoConfereComGenero(boi, "M"));
  EXPECT_FALSE(f.SexoConfereComGenero(boi, "F"));
  EXPECT_FALSE(f.SexoConfereComGenero(boi, "m"));
  EXPECT_FALSE(f.SexoConfereComGenero(semSexo, "M"));
  EXPECT_TRUE(f.SexoConfereComGenero(9999, "F")) << "an unknown gender does not contradict";

  // 03 is accepted like 3, so codes compare as numbers. Unknown, empty, non-numeric and quoted
  // text is refused. The IDADE count still being 5 afterwards shows that no statement inside a
  // code ran.
  for (const char* codigo : {"3", "03", "5"}) EXPECT_TRUE(f.ExisteCodigoIdade(codigo)) << codigo;
  for (const char* codigo : {"9", "", "abc", "3' OR '1'='1", "3; DELETE FROM VORTA_PEC.IDADE"})
    EXPECT_FALSE(f.ExisteCodigoIdade(codigo)) << codigo;
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_PEC.IDADE"), Value(5));
}
