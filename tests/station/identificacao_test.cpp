/*
 * Exercises the station's animal-identification step: checking typed ear tags, normalizing
 * readings into a tag, short code or acronym, looking a tag up among the DIA documents and earlier
 * slaughter registrations, the badge step, and the RFID duplicate check. The fixture seeds a
 * company, faixas and motivos; documento adds DIA rows on a GTA, and aguardaBrinco opens the form
 * with a lot selected on the ear-tag (F2) step. Each test then sets screen state and parameters
 * directly on the form before calling one step, and checks RegistroAbate, the message line's
 * caption and colour, and panel colours.
 */
#include "RegrasFixture.h"

#include "database/engine/OracleFunctions.h"

#include <algorithm>

using namespace pcr1;
using namespace pcr1::station;
using database::Value;
using testsupport::Row;

namespace {

class IdentificacaoTest : public testsupport::RegrasFixture {
protected:
  void SetUp() override {
    RegrasFixture::SetUp();
    company();
    faixas();
    motivos();
  }

  // Wraps an id as a long long Value, the form the tests compare ids in.
  Value id(std::int64_t v) { return Value(static_cast<long long>(v)); }

  // A document on the lot's GTA (or any GTA); returns its ID_DIA.
  std::int64_t documento(std::int64_t gta, const std::string& numero, const Row& colunas = {}) {
    // Takes the next free ID_DIA; the row defaults to a male of 20 months, and extra columns are
    // appended after the defaults.
    const std::int64_t idDia = plant.nextId("VORTA_PEC.DIA", "ID_DIA");
    Row linha{{"ID_DIA", id(idDia)}, {"ID_GTA", id(gta)}, {"NUMERO_DIA", numero}, {"SEXO", "M"}, {"IDADE_MESES", 20}};
    for (const auto& c : colunas) linha.push_back(c);
    plant.insert("VORTA_PEC.DIA", linha);
    return idDia;
  }

  // The station waiting for an ear tag of the selected lot.
  TF_PontoControleRastreabilidade1& aguardaBrinco(std::int64_t idDestino, int abatidas = 0) {
    auto& f = open();
    // 10 is the lot's size and abatidas the heads already slaughtered, so abatidas 10 makes the
    // lot exhausted.
    seleciona(f, lote, idDestino, 10, abatidas);
    // The F2 step makes the form treat input as an ear tag.
    f.operacaoTela.atalhoAcionado = VK_F2;
    return f;
  }
};

// Notice for a short code that matches documents on more than one lot.
const char* const kAvisoAmbiguo = "Operação não permitida! \rIdentificado mais de um brinco com o número "
                                  "informado.\rInforme o brinco inteiro.";

} // namespace

TEST_F(IdentificacaoTest, TypedEarTagMustBeDigitsOrAnAcronym) {
  lote = plant.addLot({.documents = 1});
  auto& f = aguardaBrinco(destinoUE({}));
  struct Caso {
    std::string digitado;
    bool recusado;
  };
  // Typed text must be all digits or exactly a known acronym: mixed letters and digits, blanks,
  // "?" and quote-bearing text are refused, while the lot's own number is accepted once its
  // padding is trimmed.
  const Caso casos[] = {
      {"SB 123", true},       {"12A", true}, {"?", true},   {"", true},       {"   ", true},
      {"1' OR '1'='1", true}, {"SB", false}, {"NR", false}, {"SB-EX", false}, {" " + lote.numbers[0] + " ", false},
      {"987", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.digitado);
    // Every case starts from the same step, a null tag and an empty message, so a refusal can only
    // come from that case's text.
    f.operacaoTela.atalhoAcionado = VK_F2;
    f.RegistroAbate.numeroBrinco = Value();
    f.Mensagem("", clRed);
    f.SetText(f.edtBrinco, c.digitado);
    f.ValidaNumeroDigitado();
    if (c.recusado) {
      EXPECT_EQ(f.lblMensagem.caption, "NÚMERO DO BRINCO INVÁLIDO!");
      EXPECT_EQ(f.lblMensagem.fontColor, clWhite);
      EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F2);
      EXPECT_TRUE(f.RegistroAbate.numeroBrinco.isNull());
    } else {
      EXPECT_FALSE(f.RegistroAbate.numeroBrinco.isNull());
    }
  }
  // The same "SB " text from a barcode reader is the lot's acronym.
  f.operacaoTela.atalhoAcionado = VK_F2;
  // Through the reader path the same text is cut to its acronym prefix and accepted.
  f.ComDataPacketPacket("SB 123");
  EXPECT_EQ(f.RegistroAbate.numeroBrinco, Value("SB"));
  EXPECT_EQ(f.lblMensagem.caption, "Animal Sem Brinco!");

  // The badge step refuses only an empty or "?" badge.
  f.operacaoTela.atalhoAcionado = VK_F4;
  // The badge text is trimmed before the check, so " ? " counts as "?".
  f.SetText(f.edtCracha, " ? ");
  f.ValidaNumeroDigitado();
  EXPECT_EQ(f.lblMensagem.caption, "NÚMERO DO CRACHÁ INVÁLIDO!");
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F4);
}

TEST_F(IdentificacaoTest, ShortCodesAcronymsAndLeadingZero) {
  const auto destino = destinoUE({});
  lote = plant.addLot({.destinationId = destino});
  // Orders of other dates and companies, each with its GTA.
  plant.addCompany(2);
  const auto ontem = plant.addLot({.date = database::DateTime::fromDate(2024, 3, 14)});
  const auto amanha = plant.addLot({.date = database::DateTime::fromDate(2024, 3, 16)});
  const auto outraEmpresa = plant.addLot({.company = 2});
  const auto outroLote = plant.addLot({.sequence = 2});
  // 16 characters: the short code is characters 10 to 15; 14 characters: 8 to 13.
  documento(lote.gta, "0105000001111111");  // code 111111, unique
  documento(lote.gta, "10500002222224");    // 14 chars, code 222222
  documento(ontem.gta, "1050000013333331"); // code 333333 on two dates: the latest wins
  documento(amanha.gta, "1050000023333332");
  documento(lote.gta, "105000000555555");         // 15 chars: only by the slaughter date and company
  documento(outraEmpresa.gta, "105000000666666"); // another company
  documento(outroLote.gta, "105000001777777");    // code 777777 twice on the date:
  documento(lote.gta, "105000002777777");         // the selected lot's one
  // Already registered on another lot, so its short code is not expanded.
  const auto abatido = documento(lote.gta, "0105000008888888");
  registra(outroLote.lot, "0105000008888888", {{"ID_DIA", id(abatido)}}, "2024-03-01 00:00:00");
  auto& f = aguardaBrinco(destino);

  struct Caso {
    std::string entrada;
    std::string esperado;
  };
  // 111111 lies at characters 10 to 15 of a single document, which is returned without its leading
  // zero; 666666 exists only for another company and 888888 only on a slaughtered animal, so both
  // stay as typed; a 16-character number loses its leading zero even with no document, while a
  // 13-character one keeps it; acronyms cut any suffix after "SB", "SB-EX" or "NR".
  const Caso casos[] = {
      {"111111", "105000001111111"}, // and the leading zero goes
      {" 222222 ", "10500002222224"},
      {"333333", "1050000023333332"},
      {"555555", "105000000555555"},
      {"666666", "666666"},
      {"777777", "105000002777777"},
      {"888888", "888888"}, // already slaughtered
      {"0105000009999999", "105000009999999"},
      {"0105000009999", "0105000009999"},
      {"SB 999", "SB"},
      {"SB-EX77", "SB-EX"},
      {"NR1", "NR"},
      {"SB", "SB"},
      {"12345", "12345"},
  };
  for (const auto& c : casos) EXPECT_EQ(f.NormalizaBrinco(c.entrada), c.esperado) << c.entrada;
  // No case was ambiguous, so no notice was shown.
  EXPECT_TRUE(dialogs.shown().empty());

  // Outside the ear-tag step the text is only trimmed.
  f.operacaoTela.atalhoAcionado = VK_F4;
  EXPECT_EQ(f.NormalizaBrinco(" SB 111111 "), "SB 111111");
  EXPECT_EQ(f.NormalizaBrinco("111111"), "111111");

  // Acronyms of other lengths than 5 and 2 never match as prefixes.
  f.operacaoTela.atalhoAcionado = VK_F2;
  // Replaces the lot's acronym list; an exact acronym is returned whole even though it starts with
  // "SB".
  f.SiglaRastreabilidade = {"NRX", "SBEXP1", "SB"};
  EXPECT_EQ(f.NormalizaBrinco("SBEXP1"), "SBEXP1");
  EXPECT_EQ(f.NormalizaBrinco("NRX"), "NRX");
}

TEST_F(IdentificacaoTest, AmbiguousShortCodeStopsTheReadingAndChangesNothing) {
  lote = plant.addLot();
  const auto outro = plant.addLot({.sequence = 2});
  // Both numbers carry 444444 at characters 10 to 15, but on documents of two different lots.
  documento(lote.gta, "1050000034444441");
  documento(outro.gta, "1050000044444442");
  auto& f = aguardaBrinco(destinoUE({}));
  // A previous reading, used to show that the ambiguous read leaves both the record and the field
  // untouched.
  f.RegistroAbate.numeroBrinco = Value("ANTERIOR");
  f.SetText(f.edtBrinco, "ANTERIOR");
  // The notice is shown and then Abort stops the reading.
  EXPECT_THROW(f.ComDataPacketPacket("444444"), Abort);
  EXPECT_EQ(f.RegistroAbate.numeroBrinco, Value("ANTERIOR"));
  EXPECT_EQ(f.edtBrinco.text, "ANTERIOR");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].kind, "notice");
  EXPECT_EQ(dialogs.shown()[0].text, kAvisoAmbiguo);
}

TEST_F(IdentificacaoTest, ReadingADocument) {
  lote = plant.addLot({.documents = 1});
  plant.insert("VORTA_PEC.RACA", {{"ID_RACA", 4}, {"DESCRICAO", "NELORE"}, {"CODIGO_RACA", "4"}});
  plant.insert("VORTA_PEC.LINHA_ABATE", {{"ID_LINHA_ABATE", 9}, {"PADRAO", 1}});
  // Birth 30 months and 3 days ago, with IDADE_MESES cleared, so the age has to come from the
  // birth date.
  const auto nascimento = database::engine::addMonths(database::DateTime::now().date(), -30).addDays(-3);
  plant.query("UPDATE VORTA_PEC.DIA SET IDADE_MESES = NULL, DATA_NASCIMENTO = ?1, ID_RACA = 4, SEXO = 'F'",
              {plant.onServer() ? Value(nascimento) : Value(nascimento.toIso())});
  auto& f = aguardaBrinco(destinoUE({"B#D.I.A.", "S#D.I.A."}));
  f.ComDataPacketPacket(lote.numbers[0]);
  const auto& r = f.RegistroAbate;
  EXPECT_TRUE(f.operacaoTela.leuBrinco);
  EXPECT_EQ(f.lblMensagem.caption, "Brinco OK");
  EXPECT_EQ(r.numeroBrinco, Value(lote.numbers[0]));
  EXPECT_EQ(r.DIA.idDIA, id(lote.documents[0]));
  EXPECT_EQ(r.idade.meses, Value(30)) << "months from the birth date";
  // 30 months falls in band id 13, whose code 3 is what edtIdade shows.
  EXPECT_EQ(r.idade.idFaixa, Value(13));
  EXPECT_EQ(r.idade.codigoFaixa, Value(3));
  EXPECT_EQ(r.sexo.value, Value("F"));
  EXPECT_EQ(r.raca.idRaca, Value(4));
  EXPECT_EQ(r.raca.descricao, Value("NELORE"));
  EXPECT_EQ(f.edtSexo.text, "F");
  EXPECT_EQ(f.edtIdade.text, "3");
  EXPECT_EQ(f.lblDescricaoIdadeMeses.caption, "30");
  EXPECT_EQ(f.dblkRaca.selectedKey, Value(4));
  EXPECT_EQ(r.idLinhaAbate, Value(9));
  EXPECT_FALSE(r.anomalias.DIA.desclassificado);
  // The mended fault: the end of a reading outside mode 2 does not mark the sex.
  EXPECT_FALSE(r.anomalias.sexo.desclassificado);
  EXPECT_EQ(f.pnlSexo.color, clBtnFace);
  // The operator's F5 does.
  f.ProcessaCodigoLido("F5");
  EXPECT_TRUE(r.anomalias.sexo.desclassificado);
  EXPECT_EQ(f.edtSexo.text, "M");
}

TEST_F(IdentificacaoTest, TagsWithoutDocument) {
  // Two destinations with the same motive; only comSiglas gets the NR, SB and SB-EX acronyms.
  const auto semSiglas = destinoUE({"B#D.I.A."});
  const auto comSiglas = destinoUE({"B#D.I.A."});
  for (const char* sigla : {"NR", "SB", "SB-EX"})
    plant.insert("VORTA_PEC.SIGLA_IDENT_RASTREABILIDADE",
                 {{"ID_DESTINO_PROCEDENCIA", id(comSiglas)}, {"SIGLA", sigla}, {"IDENTIFICACAO_SIGLA", sigla}});
  lote = plant.addLot({.destinationId = semSiglas});
  const auto loteComSiglas = plant.addLot({.sequence = 2, .destinationId = comSiglas});
  // "SB" is registered on both lots, 999000111 today, and 999000222 on another date.
  registra(lote.lot, "SB");
  registra(loteComSiglas.lot, "SB");
  registra(lote.lot, "999000111");
  registra(lote.lot, "999000222", {}, "2024-03-14 00:00:00");
  auto& f = aguardaBrinco(semSiglas);

  struct Caso {
    const char* nome;
    bool comSiglas;
    const char* tag;
    bool leu;
    const char* mensagem;
    Color cor;
  };
  // A number with no document still counts as read; a repeat on the same day and lot is refused in
  // red; an acronym the destination does not define is treated like a number already read, while a
  // defined one is read with its own message.
  const Caso casos[] = {
      {"unknown number", false, "105999999999999", true, "D.I.A. Não Localizado!", clGray},
      {"same number, same day and lot", false, "999000111", false, "Brinco já foi lido", clRed},
      {"same number, another day", false, "999000222", true, "D.I.A. Não Localizado!", clGray},
      {"acronym the view does not define", false, "SB", false, "Brinco já foi lido", clRed},
      {"acronym the view defines", true, "SB", true, "Animal Sem Brinco!", clWhite},
      {"NR", true, "NR", true, "Animal Não Rastreado!", clWhite},
      {"SB-EX", true, "SB-EX", true, "Animal sem Brinco - Exportável!", clWhite},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    seleciona(f, c.comSiglas ? loteComSiglas : lote, c.comSiglas ? comSiglas : semSiglas);
    f.operacaoTela.atalhoAcionado = VK_F2;
    // The gray preset shows which messages set no colour of their own.
    f.lblMensagem.fontColor = clGray; // a message without colour keeps the line's
    f.ProcessaBrinco(c.tag);
    const auto& r = f.RegistroAbate;
    EXPECT_EQ(f.operacaoTela.leuBrinco, c.leu);
    EXPECT_EQ(f.lblMensagem.caption, c.mensagem);
    EXPECT_EQ(f.lblMensagem.fontColor, c.cor);
    // In every case the number stays in the record, all four anomalies are marked and the tag
    // panel turns red.
    EXPECT_EQ(r.numeroBrinco, Value(c.tag)) << "kept even when refused";
    EXPECT_TRUE(r.anomalias.DIA.desclassificado && r.anomalias.sexo.desclassificado &&
                r.anomalias.idade.desclassificado && r.anomalias.raca.desclassificado);
    EXPECT_EQ(f.pnlBrinco.color, clRed);
  }
}

TEST_F(IdentificacaoTest, DocumentAlreadyRegisteredThatDayInAnyLot) {
  lote = plant.addLot({.documents = 2});
  const auto outro = plant.addLot({.sequence = 2});
  // The first document was registered today on another lot, the second on another date.
  registra(outro.lot, "X", {{"ID_DIA", id(lote.documents[0])}});
  registra(outro.lot, "Y", {{"ID_DIA", id(lote.documents[1])}}, "2024-03-14 00:00:00");
  auto& f = aguardaBrinco(destinoUE({}));
  f.ProcessaBrinco(lote.numbers[0]);
  EXPECT_FALSE(f.operacaoTela.leuBrinco);
  EXPECT_EQ(f.lblMensagem.caption, "Brinco já foi lido");
  EXPECT_EQ(f.lblMensagem.fontColor, clRed);
  f.ProcessaBrinco(lote.numbers[1]);
  EXPECT_TRUE(f.operacaoTela.leuBrinco) << "registered on another date";
}

TEST_F(IdentificacaoTest, LotGatesBeforeAnyLookup) {
  lote = plant.addLot({.documents = 1});
  const auto destino = destinoUE({});
  struct Caso {
    bool selecionado;
    int abatidas;
    std::string tag;
    const char* mensagem;
    Color cor;
  };
  // Gates in order: no lot selected, lot exhausted (10 of 10 slaughtered), then an empty or "?"
  // tag; each stops before any document is read.
  const Caso casos[] = {
      {false, 0, lote.numbers[0], "Selecione o Lote para informar o Brinco!", clRed},
      {true, 10, lote.numbers[0], "Lote Esgotado !", clRed},
      {true, 0, " ? ", "Informe o Número do BRINCO antes!", clWhite},
  };
  auto& f = open();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    seleciona(f, lote, destino, 10, c.abatidas);
    f.operacaoTela.selecionouLoteAbate = c.selecionado;
    // Starting from F5 with the waiting panel shown checks that every gate returns to F2 and hides
    // the panel.
    f.operacaoTela.atalhoAcionado = VK_F5;
    f.pnlAguardandoBrinco.visible = true;
    f.ProcessaBrinco(c.tag);
    EXPECT_EQ(f.lblMensagem.caption, c.mensagem);
    EXPECT_EQ(f.lblMensagem.fontColor, c.cor);
    EXPECT_FALSE(f.operacaoTela.leuBrinco);
    EXPECT_TRUE(f.RegistroAbate.DIA.idDIA.isNull()) << "no document is read";
    EXPECT_TRUE(f.RegistroAbate.numeroBrinco.isNull());
    EXPECT_FALSE(f.pnlAguardandoBrinco.visible);
  }
  EXPECT_EQ(f.operacaoTela.atalhoAcionado, VK_F2);
}

TEST_F(IdentificacaoTest, PreSlaughterDisqualificationsOfTheDestination) {
  const auto destino = destinoUE({"M#HEMAT", "M#CONTUS"});
  lote = plant.addLot({.destinationId = destino, .documents = 2});
  // Documents and GTA are flagged as disqualified; the history rows below supply the motives.
  plant.exec("UPDATE VORTA_PEC.DIA SET DESCLASSIFICADO = 1");
  plant.exec("UPDATE VORTA_PEC.GTA SET DESCLASSIFICADO = 1");
  // Adds one history row with its next id, the given key and motive, and the result "NE".
  const auto historico = [&](const char* tabela, const char* chave, std::int64_t valor, const char* motivo) {
    const std::string t = std::string("VORTA_PEC.") + tabela;
    plant.insert(t, {{std::string("ID_") + tabela, id(plant.nextId(t, std::string("ID_") + tabela))},
                     {chave, id(valor)},
                     {"MOTIVO_DESCLASSIFICACAO", motivo},
                     {"RESULTADO_CLASSIFICACAO", "NE"}});
  };
  historico("HISTORICO_ANOMALIA_DIA", "ID_DIA", lote.documents[0], "M#HEMAT");
  historico("HISTORICO_ANOMALIA_DIA", "ID_DIA", lote.documents[0], "I#D.I.A."); // not disqualifying here
  historico("HISTORICO_ANOMALIA_GTA", "ID_GTA", lote.gta, "M#CONTUS");
  auto& f = aguardaBrinco(destino);
  f.ProcessaBrinco(lote.numbers[0]);
  const auto& a = f.RegistroAbate.anomalias;
  EXPECT_TRUE(f.operacaoTela.leuBrinco);
  EXPECT_TRUE(a.desclassificadoPreAbate);
  EXPECT_EQ(f.lblMensagem.fontColor, clRed);
  ASSERT_EQ(a.preAbate.size(), 2u);
  std::vector<std::string> motivos{a.preAbate[0].siglaMotivo, a.preAbate[1].siglaMotivo};
  std::sort(motivos.begin(), motivos.end());
  EXPECT_EQ(motivos, (std::vector<std::string>{"M#CONTUS", "M#HEMAT"}));
  EXPECT_EQ(a.preAbate[0].resultadoClassificacao, "NE");
  const std::string m = f.lblMensagem.caption;
  // The two motives may come in either order.
  EXPECT_TRUE(m == "Motivo M#CONTUS,Motivo M#HEMAT" || m == "Motivo M#HEMAT,Motivo M#CONTUS") << m;

  // The other document carries only its GTA's motive; a destination without it shows "Brinco OK".
  f.ProcessaBrinco(lote.numbers[1]);
  ASSERT_EQ(a.preAbate.size(), 1u);
  EXPECT_EQ(f.lblMensagem.caption, "Motivo M#CONTUS");
  // With no destination acronym, the same document is no longer disqualified before slaughter.
  f.RegistroAbate.destino.siglaDestinoAbate = Value();
  f.ProcessaBrinco(lote.numbers[1]);
  EXPECT_FALSE(a.desclassificadoPreAbate);
  EXPECT_EQ(f.lblMensagem.caption, "Brinco OK");
  EXPECT_EQ(f.lblMensagem.fontColor, clWhite);
}

TEST_F(IdentificacaoTest, PenRegistrationCorrectsTheDocument) {
  plant.insert("VORTA_PEC.RACA", {{"ID_RACA", 4}, {"DESCRICAO", "NELORE"}, {"CODIGO_RACA", "4"}});
  const auto destino = destinoUE({"S#D.I.A.", "I#D.I.A.", "R#D.I.A."});
  lote = plant.addLot({.destinationId = destino, .documents = 1});
  // The pen record gives F, band 13 and race 4, while the document says M, 20 months and no race.
  plant.insert("VORTA_PEC.REGISTRO_CURRAL", {{"ID_REGISTRO_CURRAL", 1},
                                             {"ID_LOTE_ABATE", id(lote.lot)},
                                             {"ID_DIA", id(lote.documents[0])},
                                             {"ID_IDADE", 13},
                                             {"SEXO", "F"},
                                             {"ID_RACA", 4}});
  for (const int modo : {1, 2}) {
    SCOPED_TRACE(modo);
    // A fresh form and reading for each mode.
    auto& f = aguardaBrinco(destino);
    f.Parametros.modoDesclassificacaoRastreab = Value(modo);
    f.ProcessaBrinco(lote.numbers[0]);
    const auto& r = f.RegistroAbate;
    EXPECT_TRUE(f.operacaoTela.leuBrinco);
    EXPECT_EQ(r.DIA.sexo.value, Value("M"));
    EXPECT_EQ(f.edtSexo.text, "F");
    EXPECT_EQ(r.sexo.value, Value("F"));
    EXPECT_EQ(f.edtIdade.text, "3");
    EXPECT_EQ(r.idade.idFaixa, Value(13));
    EXPECT_EQ(r.raca.idRaca, Value(4));
    EXPECT_TRUE(r.anomalias.idade.desclassificado) << "band 3 entered, band 2 documented";
    // Mode 2 compares with the document, which has no race; other modes mark the correction.
    EXPECT_EQ(r.anomalias.raca.desclassificado, modo != 2);
    EXPECT_TRUE(r.anomalias.sexo.desclassificado) << "classified by GTA, which declares no female";
  }
}

TEST_F(IdentificacaoTest, EndOfReadingStillChecksTheGtaCounts) {
  lote = plant.addLot({.heads = 2, .documents = 3});
  const auto destino = destinoUE({"S#D.I.A."});
  // Two males already registered fill the lot's declared heads.
  registra(lote.lot, "A", {{"SEXO", "M"}});
  registra(lote.lot, "B", {{"SEXO", "M"}});
  auto& f = aguardaBrinco(destino);
  f.ProcessaBrinco(lote.numbers[2]);
  EXPECT_TRUE(f.operacaoTela.leuBrinco);
  EXPECT_TRUE(f.RegistroAbate.anomalias.sexo.desclassificado) << "a third male of two declared";
  EXPECT_EQ(f.pnlSexo.color, clRed);
}

TEST_F(IdentificacaoTest, Badge) {
  lote = plant.addLot();
  // Badge 77 is used today, badge 88 on another date.
  registra(lote.lot, "1", {{"CRACHA", "77"}});
  registra(lote.lot, "2", {{"CRACHA", "88"}}, "2024-03-14 00:00:00");
  struct Caso {
    bool leuBrinco;
    const char* metodo;
    const char* cracha;
    bool aceito;
    int passo;
    Value numero;
    const char* mensagem;
  };
  // Without a tag read the badge is refused and the step goes back to F2; 77, already used on this
  // slaughter date, is refused and the step stays at F4; 88 from another date is accepted and the
  // step moves to F5; with method E there is no lookup, the step moves to F5, the old number stays
  // and leuCracha is cleared.
  const Caso casos[] = {
      {false, "C", "88", false, VK_F2, Value(), "Informe o BRINCO para poder continuar!"},
      {true, "C", "77", false, VK_F4, Value(), "Crachá já lido nesta data de abate (15/03/2024) !"},
      {true, "C", "88", true, VK_F5, Value("88"), ""},
      {true, "E", "77", false, VK_F5, Value("antes"), ""}, // a printed label: no lookup
  };
  auto& f = aguardaBrinco(destinoUE({}));
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + c.cracha);
    f.Parametros.metodoIdentificaAnimalAbate = Value(c.metodo);
    f.operacaoTela.leuBrinco = c.leuBrinco;
    // Preset so an accepted badge must keep it and a refused one clear it.
    f.operacaoTela.leuCracha = true;
    f.operacaoTela.atalhoAcionado = VK_F4;
    f.RegistroAbate.numeroCracha = Value("antes");
    f.LimpaMensagens();
    f.ProcessaCracha(c.cracha);
    EXPECT_EQ(f.operacaoTela.leuCracha, c.aceito);
    EXPECT_EQ(f.operacaoTela.atalhoAcionado, c.passo);
    if (c.leuBrinco) {
      EXPECT_EQ(f.RegistroAbate.numeroCracha, c.numero);
    }
    EXPECT_EQ(f.lblMensagem.caption, c.mensagem);
  }
}

TEST_F(IdentificacaoTest, RfidIdentifier) {
  struct Caso {
    std::string leitura, esperado;
  };
  const auto repete = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  // The 40-character read gives the 15 characters after its 7-character header; 20 characters give
  // their first 15; 34 characters drop the first seven; shorter reads are only trimmed; lengths
  // count UTF-8 characters, and bytes that are not UTF-8 come back unchanged.
  const std::string quarenta = "HEADER-982000123456789-TRAILER-XXXXXXXXX";
  ASSERT_EQ(quarenta.size(), 40u);
  const Caso casos[] = {
      {quarenta, "982000123456789"},
      {"98200012345678901234", "982000123456789"},
      {"  982000123456789  ", "982000123456789"},
      {"12345", "12345"},
      {std::string(33, '9'), std::string(15, '9')},
      {"ABCDEFG" + std::string(27, '1'), std::string(15, '1')},
      {repete("\xC3\xA9", 20), repete("\xC3\xA9", 15)}, // characters, not bytes
      {"\xFF\xFE\x80", "\xFF\xFE\x80"},
      {"", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(TF_PontoControleRastreabilidade1::NormalizaIdentificadorRFID(c.leitura), c.esperado) << c.leitura;

  lote = plant.addLot();
  registra(lote.lot, "1", {{"TAG_RFID", "982000123456789"}});
  auto& f = aguardaBrinco(destinoUE({}));
  f.RegistroAbate.tagRFID = Value("982000123456789");
  EXPECT_TRUE(f.VerificaIdentificadorRFID()) << "without the RFID reader nothing is refused";
  // With the reader on, a tag new to the lot passes and one already registered in it is refused.
  f.parametroPeriferico.AtivaLeitor2 = 1;
  f.RegistroAbate.tagRFID = Value("982000000000001");
  EXPECT_TRUE(f.VerificaIdentificadorRFID());
  f.RegistroAbate.tagRFID = Value("982000123456789");
  EXPECT_FALSE(f.VerificaIdentificadorRFID());
  EXPECT_EQ(f.lblMensagem.caption, "O Identificador RFID já foi lido neste lote!");
  EXPECT_EQ(f.lblMensagem.fontColor, clWhite);
  EXPECT_TRUE(f.operacaoTela.erroLeituraRFID);
  // A refusal clears the tag, colours the panel, starts the message timer and disables
  // confirmation.
  EXPECT_TRUE(f.RegistroAbate.tagRFID.isNull());
  EXPECT_EQ(f.pnlIdentificadorRFID.color, clRed);
  EXPECT_EQ(f.edtIdentificadorRFID.fontColor, clWhite);
  EXPECT_TRUE(f.TimerLimpaMensagem.enabled);
  EXPECT_FALSE(host.timers.empty());
  EXPECT_FALSE(f.btnConfirma.enabled);
  // The next check starts from normal colours.
  f.RegistroAbate.tagRFID = Value("982000000000001");
  EXPECT_TRUE(f.VerificaIdentificadorRFID());
  EXPECT_FALSE(f.operacaoTela.erroLeituraRFID);
  EXPECT_EQ(f.pnlIdentificadorRFID.color, clBtnFace);
}

TEST_F(IdentificacaoTest, HostileReadingsAreOrdinaryText) {
  lote = plant.addLot({.documents = 2});
  auto& f = aguardaBrinco(destinoUE({"B#D.I.A."}));
  // Counted before, to show afterwards that no reading altered the documents.
  const Value documentos = plant.scalar("SELECT COUNT(*) FROM VORTA_PEC.DIA");
  const std::string longa(10000, '7');
  struct Caso {
    std::string leitura;
    std::string brinco;
    bool utf8 = true;
  };
  // SQL fragments and LIKE wildcards are looked up as plain text; leading control bytes and a
  // trailing tab are trimmed while the inner BEL stays; an empty brinco means the tag is expected
  // to equal the reading.
  const Caso casos[] = {
      {"1' OR '1'='1", "1' OR '1'='1"},
      {"'; DROP TABLE VORTA_PEC.DIA; --", "'; DROP TABLE VORTA_PEC.DIA; --"},
      {"\") UNION SELECT ID_DIA, SEXO, 1, 1, 'x' FROM VORTA_PEC.DIA --", ""},
      {longa, longa},
      {"\x01\x02"
       "12\x07"
       "34\t",
       "12\x07"
       "34"},
      {"\xFF\xFE\x80\xC3", "\xFF\xFE\x80\xC3", false},
      {"%_*", "%_*"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.leitura.substr(0, 40));
    // The server database keeps UTF-8 text only and refuses to compare bytes that are not: it
    // answers such a reading with an error instead of "not found".
    if (plant.onServer() && !c.utf8) continue;
    f.operacaoTela.atalhoAcionado = VK_F2;
    f.ComDataPacketPacket(c.leitura);
    const std::string esperado = c.brinco.empty() ? c.leitura : c.brinco;
    EXPECT_EQ(f.RegistroAbate.numeroBrinco, Value(esperado));
    EXPECT_TRUE(f.RegistroAbate.DIA.idDIA.isNull());
    EXPECT_TRUE(f.operacaoTela.leuBrinco);
    EXPECT_EQ(f.lblMensagem.caption, "D.I.A. Não Localizado!");
    // Typed, the same text is refused unless it is all digits.
    f.operacaoTela.atalhoAcionado = VK_F2;
    f.SetText(f.edtBrinco, c.leitura);
    f.ValidaNumeroDigitado();
    // The long reading is all digits, so typed it is not refused.
    if (c.leitura != longa) {
      EXPECT_EQ(f.lblMensagem.caption, "NÚMERO DO BRINCO INVÁLIDO!");
    }
    // As a badge it is looked up and accepted.
    f.operacaoTela.leuBrinco = true;
    // No registration has this badge, so it is accepted.
    f.ProcessaCracha(c.leitura);
    EXPECT_TRUE(f.operacaoTela.leuCracha);
  }
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_PEC.DIA"), documentos);
  EXPECT_TRUE(dialogs.shown().empty());
}
