// The station's flow as the operator and the readers drive it, through the headless driver:
// wedge scans, command codes, the message line's colours and the second copy by sequence.

#include "ConfirmaFixture.h"

namespace pcr1::station {
namespace {

using database::Value;

class FluxoTest : public testsupport::ConfirmaFixture {};

TEST_F(FluxoTest, AWedgeScanIsReadInTheStepTheStationWasIn) {
  // The badge is read here, so its field can take the focus: the Enter that ends the scan must
  // not move there first and turn the ear tag into a badge.
  empresa();
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  start();
  ASSERT_EQ(run({"state"})["step"], VK_F2);
  const auto s = run({"wedge " + lote.numbers[0]});
  EXPECT_EQ(s["fields"]["edtBrinco"], lote.numbers[0]) << s.dump();
  EXPECT_NE(s["fields"]["edtCracha"], lote.numbers[0]);
  EXPECT_NE(s["message"], "Informe o BRINCO para poder continuar!");
  EXPECT_EQ(s["step"], VK_F5) << "the next step after an accepted ear tag";
  EXPECT_TRUE(f->operacaoTela.leuBrinco);
  // A command code by wedge runs its step from there.
  EXPECT_EQ(run({"wedge F6"})["focused"], "edtIdade");
}

// After a code the screen preparation leaves every field's panel disabled: the field that had the
// focus keeps it but takes no keys, so a typed character goes nowhere and the window reads a
// wedge code.
TEST_F(FluxoTest, AFieldWhosePanelIsDisabledTakesNoKeysAndTheWindowReadsWedgeCodes) {
  empresa();
  workstation({{"TIPO_LEITOR", "L"}});
  lot();
  start();
  auto s = run({"state"});
  ASSERT_EQ(s["focused"], "edtBrinco") << "a keyboard reader types into the ear-tag field";
  ASSERT_EQ(s["step"], VK_F2);

  s = run({"scan " + lote.numbers[0]});
  EXPECT_EQ(s["step"], VK_F5);
  EXPECT_EQ(s["focused"], "edtBrinco") << "the focus stays until the next key or code";
  s = run({"type 7"});
  EXPECT_EQ(s["fields"]["edtBrinco"], lote.numbers[0]) << "typing into a disabled panel changes nothing";
  EXPECT_TRUE(f->operacaoTela.leuBrinco);
  s = run({"key F12"});
  EXPECT_EQ(s["message"], "CONFIRMADO!") << "the reading was kept: " << s.dump();
  EXPECT_EQ(registro(1).at(1).asText(), lote.numbers[0]);
  EXPECT_EQ(s["focused"], "edtBrinco") << "the confirmation gives a keyboard reader its field back";

  // Codes that focus a field leave its panel disabled too; the wedge code is read.
  s = run({"scan " + lote.numbers[1], "scan S1", "scan I2"});
  EXPECT_EQ(s["focused"], "edtIdade");
  s = run({"type 7"});
  EXPECT_EQ(s["fields"]["edtSexo"], "M");
  EXPECT_EQ(s["fields"]["edtIdade"], "2");
  s = run({"wedge 900000"});
  EXPECT_EQ(s["message"], "CONFIRMADO!") << s.dump();
  EXPECT_EQ(registro(2).at(1).asText(), lote.numbers[1]);
}

TEST_F(FluxoTest, CommandCodesRunTheirStepsAndFocusTheirFields) {
  empresa({{"METODO_IDENTIFICA_ANIMAL_ABATE", "C"}, {"INFORMA_GENERO_PRIMEIRO_PONTO", 1}});
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  start();
  run({"scan " + lote.numbers[0], "scan I2"});
  struct Caso {
    const char* codigo;
    int passo;
    const char* campo;
  };
  const Caso casos[] = {
      {"F4", VK_F4, "edtCracha"},
      {"F5", VK_F5, "edtSexo"},
      {"F6", VK_F6, "edtIdade"},
      {"F7", VK_F7, "dblkRaca"},
      {"F8", VK_F8, "dblkDesclassificacao"},
      {"F9", VK_F9, "DBLkGenero"},
      {"F2", VK_F2, "edtBrinco"},
      // Hidden typification and quality row: the step is recorded, nothing takes the focus.
      {"F1", VK_F1, "edtBrinco"},
      {"F11", VK_F11, "edtBrinco"},
      // The confirmation's own checks run; the badge is still missing.
      {"900000", VK_F4, "edtBrinco"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    const auto s = run({std::string("scan ") + c.codigo});
    EXPECT_EQ(s["step"], c.passo) << s.dump();
    EXPECT_EQ(s["focused"], c.campo);
  }
}

TEST_F(FluxoTest, TheSecondCopyIsTypedAndConfirmedWithEnter) {
  empresa();
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  start();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(animal(lote.numbers[static_cast<std::size_t>(i)])["message"], "CONFIRMADO!");
  label("id.txt");
  label("couro.txt");

  auto s = run({"answer identificacao|couro", "click SpeedButton2"});
  ASSERT_EQ(s["focused"], "edtSequenciaAbate");
  s = run({"type 1", "key Enter"});
  EXPECT_EQ(label("id.txt"), "ID 1 0001\r\n");
  EXPECT_EQ(label("couro.txt"), "COURO 1\r\n");
  EXPECT_FALSE(f->PanelSequenciaAbate.visible);
  EXPECT_EQ(f->edtSequenciaAbate.text, "");
  EXPECT_EQ(s["focused"], "") << "the window takes the keys again";
  EXPECT_EQ(registros(), 2) << "a reprint writes nothing";

  // A sequence nobody has: said once per label, nothing printed.
  s = run({"answer identificacao", "click SpeedButton2", "type 9", "key Enter"});
  EXPECT_EQ(label("id.txt"), "");
  EXPECT_FALSE(f->PanelSequenciaAbate.visible);
  EXPECT_EQ(s["focused"], "");
  // An empty field only puts the field away.
  s = run({"answer identificacao", "click SpeedButton2", "key Enter"});
  EXPECT_EQ(label("id.txt"), "");
  EXPECT_FALSE(f->PanelSequenciaAbate.visible);
}

TEST_F(FluxoTest, TheDocumentDuplicateSeesARegistrationOfAnotherStation) {
  empresa();
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  start();
  auto s = run({"scan " + lote.numbers[0], "scan S1", "scan I2"});
  ASSERT_TRUE(s["confirmEnabled"].get<bool>()) << s.dump();
  // Meanwhile another station registers the same document.
  plant.insert("VORTA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", 500},
                                            {"DATA_ABATE", "2024-03-15 00:00:00"},
                                            {"CODIGO_EMPRESA", 1},
                                            {"NUMERO_BRINCO", lote.numbers[0]},
                                            {"ID_DIA", static_cast<long long>(lote.documents[0])},
                                            {"ID_LOTE_ABATE", static_cast<long long>(lote.lot)},
                                            {"SEQUENCIA_ABATE", 1724},
                                            {"RESULTADO_CLASSIFICACAO", "EX"},
                                            {"MANUAL", 0}});
  s = run({"key F12"});
  // Four digits shown whole (three-digit padding: ConfirmaCenarios).
  EXPECT_EQ(s["message"], "Atenção! Brinco já registrado na sequência 1724");
  EXPECT_EQ(s["technical"], "Mensagem Técnica:  ");
  EXPECT_EQ(s["step"], VK_F2);
  EXPECT_EQ(registros(), 1) << "only the other station's row";
}

// The colour of the message line after an event, at both reader types.
struct Cor {
  const char* nome;
  const char* leitor;
  testsupport::Row parametros;
  enum { Nada, ServicoFalha, LayoutFalha, JaLido, GeneroSemClassificacao, GeneroFemea, Rfid, ReimpressaoFalha } preparo;
  // "<tag>" stands for the lot's first document, "<genero>" for the gender put in the plant;
  // "<outra estacao>" is another station registering the RFID identifier read here.
  std::vector<std::string> eventos;
  const char* mensagem; // nullptr: not checked
  const char* cor;
  int passo;
  const char* campo; // nullptr: not checked
  // The technical line after the last event, and its colour before and after it; nullptr: not checked.
  const char* tecnica = nullptr;
  const char* corTecnicaAntes = nullptr;
  const char* corTecnica = nullptr;
};

void PrintTo(const Cor& c, std::ostream* os) { *os << c.nome; }

class FluxoCores : public testsupport::ConfirmaFixture, public ::testing::WithParamInterface<Cor> {};

TEST_P(FluxoCores, EachMessageHasTheColourTheStationLeavesIt) {
  const Cor& c = GetParam();
  empresa(c.parametros);
  workstation({{"TIPO_LEITOR", c.leitor}});
  lot();
  if (c.preparo == Cor::ServicoFalha) {
    service();
    standin::PathBehaviour falha;
    falha.mode = standin::ReplyMode::HttpError;
    standin->setBehaviour("/abate/correlacionamento", falha);
  } else if (c.preparo == Cor::LayoutFalha || c.preparo == Cor::ReimpressaoFalha) {
    plant.exec("UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT * FROM NO_SUCH_TABLE' WHERE ID_LAYOUT_EXP = 1");
  }
  if (c.preparo == Cor::JaLido || c.preparo == Cor::ReimpressaoFalha) registra(lote.lot, "900000000000001");
  // A gender every band may choose; it has a weighing classification unless the case is about
  // that, and is female when the case is about the sex.
  std::int64_t genero = 0;
  if (c.preparo == Cor::GeneroSemClassificacao || c.preparo == Cor::GeneroFemea) {
    plant.insert("VORTA_PEC.GENERO", {{"ID_GENERO", 2}, {"DESCRICAO", "QUALQUER"}});
    genero = plant.addSpecies("MISTO", c.preparo == Cor::GeneroFemea ? "F" : "M");
    plant.exec(fmt::format("UPDATE VORTA_PEC.ESPECIE_GADO SET ID_GENERO = 2 WHERE ID_ESPECIE_GADO = {}", genero));
    if (c.preparo == Cor::GeneroFemea)
      plant.insert("VORTA_PEC.CLASSIFICACAO_PESAGEM", {{"ID_CLASSIFICACAO_PESAGEM", 1},
                                                       {"CODIGO_EMPRESA", 1},
                                                       {"ID_ESPECIE_GADO", static_cast<long long>(genero)}});
  }
  if (c.preparo == Cor::Rfid) plant.exec("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET ATIVA_LEITOR_2 = 1");
  start();
  if (std::string(c.leitor) == "L") run({"key F2"});
  const auto troca = [](std::string e, const std::string& marca, const std::string& valor) {
    const auto at = e.find(marca);
    return at == std::string::npos ? e : e.replace(at, marca.size(), valor);
  };
  std::vector<std::string> eventos;
  for (const auto& e : c.eventos) {
    if (e == "<outra estacao>") {
      run(eventos);
      eventos.clear();
      registra(lote.lot, "900000000000009", {{"TAG_RFID", "982000000000007"}});
      continue;
    }
    eventos.push_back(troca(troca(e, "<tag>", lote.numbers[0]), "<genero>", std::to_string(genero)));
  }
  const std::string ultimo = eventos.back();
  eventos.pop_back();
  const auto antes = run(eventos);
  const auto s = run({ultimo});
  if (c.mensagem != nullptr) {
    EXPECT_EQ(s["message"], c.mensagem) << s.dump();
  }
  EXPECT_EQ(s["messageColor"], c.cor) << s.dump();
  if (c.tecnica != nullptr) {
    EXPECT_EQ(s["technical"], c.tecnica);
    EXPECT_EQ(antes["technicalColor"], c.corTecnicaAntes) << antes.dump();
    EXPECT_EQ(s["technicalColor"], c.corTecnica);
  }
  EXPECT_EQ(s["step"], c.passo);
  if (c.campo != nullptr) {
    EXPECT_EQ(s["focused"], c.campo);
  }
}

const std::vector<std::string> kAnimalCompleto{"scan <tag>", "scan S1", "scan I2", "key F12"};

INSTANTIATE_TEST_SUITE_P(
    Confirmacao, FluxoCores,
    ::testing::Values(
        // A keyboard reader gets the ear-tag field back, whose step leaves the message white.
        Cor{"KeyboardCorrelationFailure",
            "L",
            {},
            Cor::ServicoFalha,
            kAnimalCompleto,
            "Falha na Integração Ecotrace - Correlacionamento",
            "white",
            VK_F2,
            "edtBrinco"},
        Cor{"KeyboardStampMissing",
            "L",
            {{"INFORMAR_VEICULO_PONTO1", 1}},
            Cor::Nada,
            kAnimalCompleto,
            "Informe o CARIMBO para poder CONFIRMAR!",
            "white",
            VK_F2,
            "edtBrinco"},
        Cor{"KeyboardLabelFailure",
            "L",
            {},
            Cor::LayoutFalha,
            kAnimalCompleto,
            "Atenção! Falha na Impressão da Etiqueta! Sequência: 1",
            "white",
            VK_F2,
            "edtBrinco"},
        Cor{"KeyboardSexMissing",
            "L",
            {},
            Cor::Nada,
            {"scan NR", "key F12"},
            "Informe o SEXO para poder CONFIRMAR!",
            "white",
            VK_F2,
            "edtBrinco"},
        Cor{"KeyboardConfirmed", "L", {}, Cor::Nada, kAnimalCompleto, "CONFIRMADO!", "white", VK_F2, "edtBrinco"},
        // The confirmation's checks at a serial reader, with the step each one sends to.
        Cor{"SerialBadgeMissing",
            "S",
            {{"METODO_IDENTIFICA_ANIMAL_ABATE", "C"}},
            Cor::Nada,
            kAnimalCompleto,
            "Informe o CRACHÁ para poder CONFIRMAR!",
            "white",
            VK_F4,
            nullptr},
        Cor{"SerialGenderMissing",
            "S",
            {{"INFORMA_GENERO_PRIMEIRO_PONTO", 1}},
            Cor::Nada,
            kAnimalCompleto,
            "Informe o GÊNERO para poder CONFIRMAR!",
            "white",
            VK_F9,
            nullptr},
        Cor{"SerialStampMissing",
            "S",
            {{"INFORMAR_VEICULO_PONTO1", 1}},
            Cor::Nada,
            kAnimalCompleto,
            "Informe o CARIMBO para poder CONFIRMAR!",
            "red",
            VK_F10,
            nullptr},
        Cor{"SerialCorrelationFailure",
            "S",
            {},
            Cor::ServicoFalha,
            kAnimalCompleto,
            "Falha na Integração Ecotrace - Correlacionamento",
            "red",
            VK_F12,
            nullptr},
        Cor{"SerialNoWeighingClassification",
            "S",
            {{"INFORMA_GENERO_PRIMEIRO_PONTO", 1}, {"ABATE_GENERO_NAO_NEGOCIADO", 1}},
            Cor::GeneroSemClassificacao,
            {"scan <tag>", "scan S1", "scan I2", "scan G<genero>", "key F12"},
            "Não existe Classificação Pesagem para o Gênero Selecionado!",
            "red",
            VK_F9,
            nullptr},
        Cor{"SerialSexDiffersFromTheGender",
            "S",
            {{"INFORMA_GENERO_PRIMEIRO_PONTO", 1}, {"ABATE_GENERO_NAO_NEGOCIADO", 1}},
            Cor::GeneroFemea,
            {"scan <tag>", "scan S2", "scan I2", "scan G<genero>", "scan S1", "key F12"},
            "Sexo informado difere do Sexo do Gênero Selecionado!",
            "red",
            VK_F5,
            nullptr},
        // Check 1: the RFID identifier was registered meanwhile; the step stays where it was.
        Cor{"SerialRfidRegisteredMeanwhile",
            "S",
            {},
            Cor::Rfid,
            {"scan <tag>", "scan S1", "scan I2", "rfid 982000000000007", "<outra estacao>", "key F12"},
            "O Identificador RFID já foi lido neste lote!",
            "white",
            VK_F12,
            nullptr},
        // A message with no colour of its own starts from the prepared line, not the last code's red.
        Cor{"NoDocumentAfterARefusedTag",
            "S",
            {},
            Cor::JaLido,
            {"scan 900000000000001", "scan 900000000000002"},
            "D.I.A. Não Localizado!",
            "white",
            VK_F5,
            nullptr},
        // A code ends with the screen prepared again: its message is white, whatever it said.
        Cor{"RefusedTag",
            "S",
            {},
            Cor::JaLido,
            {"scan 900000000000001"},
            "Brinco já foi lido",
            "white",
            VK_F2,
            nullptr},
        Cor{"SerialCorrelationFailureByCode",
            "S",
            {},
            Cor::ServicoFalha,
            {"scan <tag>", "scan S1", "scan I2", "scan 900000"},
            "Falha na Integração Ecotrace - Correlacionamento",
            "white",
            VK_F12,
            nullptr},
        // The gender step's own technical messages are white, after a failed reprint's red line.
        Cor{"GenderStepAfterAFailedReprint",
            "S",
            {{"INFORMA_GENERO_PRIMEIRO_PONTO", 1}},
            Cor::ReimpressaoFalha,
            {"answer identificacao", "click B_UltimaEtiqueta", "key F9"},
            nullptr,
            "white",
            VK_F6,
            nullptr,
            "É necessário informar a Idade antes !",
            "red",
            "white"}),
    [](const ::testing::TestParamInfo<Cor>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace pcr1::station

namespace pcr1::station {
namespace {

class FluxoLote : public testsupport::ConfirmaFixture {
protected:
  void SetUp() override {
    ConfirmaFixture::SetUp();
    workstation({{"TIPO_LEITOR", "S"}});
  }
};

TEST_F(FluxoLote, ADowngradedDestinationDecidesInsteadOfTheLotsOwn) {
  // The lot's own destination disqualifies a sex that differs from the document; the one it is
  // downgraded to does not.
  empresa();
  lot();
  const auto rebaixado = destinoUE({});
  plant.exec(fmt::format("UPDATE VORTA_PEC.LOTE_ABATE SET ID_DESTINO_REBAIXADO = {} WHERE ID_LOTE_ABATE = {}",
                         rebaixado, lote.lot));
  start();
  auto s = run({"state"});
  EXPECT_EQ(s["fields"]["lblDescricaoDestino"], siglaDestino(rebaixado));
  s = run({"scan " + lote.numbers[0], "scan S2", "scan I2"});
  EXPECT_EQ(s["anomalies"], nlohmann::json::array()) << "the differing sex does not count here";
  s = run({"key F12"});
  ASSERT_EQ(s["message"], "CONFIRMADO!") << s.dump();
  EXPECT_EQ(registro(1).at(3).asText(), "EX");
  EXPECT_TRUE(historico(registro(1).at(0).asInteger()).empty());
}

TEST_F(FluxoLote, DocumentsAreReachedThroughTheLotsGtasWhenThePlantRegistersThem) {
  empresa();
  lot();
  // The GTA is tied to the lot but not to a pen of it: only the plant that registers GTAs by
  // lot finds its documents.
  testsupport::LotOptions outro;
  outro.sequence = 2;
  const auto outroLote = plant.addLot(outro);
  plant.exec(fmt::format("UPDATE VORTA_PEC.GTA SET ID_RECEBIMENTO_GADO = {} WHERE ID_GTA = {}", outroLote.reception,
                         lote.gta));
  start();
  struct Caso {
    const char* cadastra;
    const char* mensagem;
  };
  const Caso casos[] = {{"0", "D.I.A. Não Localizado!"}, {"NULL", "D.I.A. Não Localizado!"}, {"1", "Brinco OK"}};
  std::size_t documento = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cadastra);
    plant.exec(std::string("UPDATE VORTA_PEC.PARAMETROS SET CADASTRAR_GTA_LOTE_ABATE = ") + c.cadastra);
    EXPECT_EQ(run({"scan F2", "scan " + lote.numbers[documento++]})["message"], c.mensagem);
  }
  const auto s = run({"scan S1", "scan I2", "key F12"});
  ASSERT_EQ(s["message"], "CONFIRMADO!") << s.dump();
  EXPECT_EQ(registro(1).at(7).asInteger(), lote.documents[documento - 1]) << "registered under its document";
}

} // namespace
} // namespace pcr1::station
