#include "ConfirmaFixture.h"

#include <algorithm>

namespace pcr1::station {
namespace {

using database::Value;

class ConfirmaTest : public testsupport::ConfirmaFixture {};

TEST_F(ConfirmaTest, LabelIdentificationRegistersCorrelatesAndPrintsAfterTheCommit) {
  empresa();
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  service();
  start();
  const auto s = animal(lote.numbers[0], "M", 2, {"rfid 982000123456789"});
  EXPECT_EQ(s["message"], "CONFIRMADO!");
  EXPECT_EQ(s["technical"], "");
  EXPECT_EQ(s["step"], VK_F2) << "the station waits for the next ear tag";
  EXPECT_EQ(s["fields"]["edtIdentificadorRFID"], "?") << "the next animal's RFID starts clean";
  EXPECT_EQ(s["fields"]["edtBrinco"], "?");

  const auto r = registro(1);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[1].asText(), lote.numbers[0]);
  EXPECT_EQ(r[2].asText(), "0001") << "the badge of label identification is the padded sequence";
  EXPECT_EQ(r[3].asText(), "EX");
  EXPECT_EQ(r[4].asText(), "M");
  EXPECT_EQ(r[5].asInteger(), 12) << "age band of code 2";
  EXPECT_EQ(r[6].asInteger(), 0) << "read, not typed";
  EXPECT_EQ(r[7].asInteger(), lote.documents[0]);
  EXPECT_EQ(plant.scalar("SELECT TAG_RFID FROM VORTA_PEC.REGISTRO_ABATE").asText(), "982000123456789");
  EXPECT_EQ(label("id.txt"), "ID 1 0001\r\n");
  EXPECT_EQ(label("couro.txt"), "COURO 1\r\n");
  EXPECT_EQ(standin->requests("/abate/correlacionamento").size(), 1u);

  // The next animal takes the next sequence.
  EXPECT_EQ(animal(lote.numbers[1])["message"], "CONFIRMADO!");
  EXPECT_FALSE(registro(2).empty());
  EXPECT_EQ(label("id.txt"), "ID 2 0002\r\n");
}

} // namespace
} // namespace pcr1::station

namespace pcr1::station {
namespace {

using database::Value;

class ConfirmaCenarios : public testsupport::ConfirmaFixture {
protected:
  void SetUp() override {
    ConfirmaFixture::SetUp();
    workstation({{"TIPO_LEITOR", "S"}});
  }
  long long idDaSequencia(int seq) {
    return count(fmt::format("SELECT ID_REGISTRO_ABATE FROM VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = {}", seq));
  }
};

TEST_F(ConfirmaCenarios, BadgeIdentificationKeepsTheBadgeAndPrintsNoIdentificationLabel) {
  empresa({{"METODO_IDENTIFICA_ANIMAL_ABATE", "C"}});
  lot();
  start();
  const auto s = run({"scan " + lote.numbers[0], "scan 4711", "scan S1", "scan I2", "key F12"});
  EXPECT_EQ(s["message"], "CONFIRMADO!") << s.dump();
  EXPECT_EQ(registro(1).at(2).asText(), "4711");
  EXPECT_EQ(label("id.txt"), "");
  EXPECT_EQ(label("couro.txt"), "COURO 1\r\n");
}

TEST_F(ConfirmaCenarios, ResultAndHistoryFollowTheTagAndTheAnomalies) {
  // SB/SB-EX animals of lots whose GTAs carry documents get the SB motive's row all the same.
  plant.insert("VORTA_PEC.MOTIVO_DESCLASSIFICACAO",
               {{"ID_MOTIVO_DESCLASSIFICACAO", 50}, {"SIGLA", "SB"}, {"DESCRICAO", "Sem brinco"}, {"ATIVO", 1}});
  plant.insert(
      "VORTA_PEC.DESTINO_ABATE_MOTIVO",
      {{"ID_DESTINO_ABATE", static_cast<long long>(destino)}, {"MOTIVO_DESCLASSIFICACAO", "SB"}, {"DESCLASSIFICA", 1}});
  empresa();
  lot(5, 20);
  start();
  struct Caso {
    const char* nome;
    std::string brinco, sexo;
    const char* resultado;
    std::vector<std::string> historico;
  };
  const Caso casos[] = {
      {"documented, as declared", lote.numbers[0], "M", "EX", {}},
      {"documented, sex differs", lote.numbers[1], "F", "NE", {"NE S#D.I.A. CAL"}},
      {"NR, sex differs: no document to differ from", "NR", "F", "NR", {}},
      {"SB-EX with documents in the lot", "SB-EX", "M", "EX", {"NE SB CAL"}},
      {"SB with documents in the lot", "SB", "M", "NR", {"NE SB CAL"}},
  };
  int seq = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto s = animal(c.brinco, c.sexo);
    ASSERT_EQ(s["message"], "CONFIRMADO!") << s.dump();
    ++seq;
    EXPECT_EQ(registro(seq).at(3).asText(), c.resultado);
    EXPECT_EQ(historico(idDaSequencia(seq)), c.historico);
  }
}

TEST_F(ConfirmaCenarios, ManualMotivesAreRecordedOncePerPointByTheirDestinationRow) {
  empresa();
  lot();
  // The document was disqualified in the pen for M#HEMAT.
  plant.exec(fmt::format("UPDATE VORTA_PEC.DIA SET DESCLASSIFICADO = 1 WHERE ID_DIA = {}", lote.documents[0]));
  plant.insert("VORTA_PEC.HISTORICO_ANOMALIA_DIA", {{"ID_HISTORICO_ANOMALIA_DIA", 1},
                                                    {"ID_DIA", static_cast<long long>(lote.documents[0])},
                                                    {"MOTIVO_DESCLASSIFICACAO", "M#HEMAT"},
                                                    {"RESULTADO_CLASSIFICACAO", "NE"}});
  start();
  // Sex differs (S#D.I.A. counts); by hand: the same S#D.I.A., M#HEMAT (DESCLASSIFICA 1, also
  // found in the pen), M#CONTUS (DESCLASSIFICA 0) and C#CRONO (no row for this destination).
  const auto s = animal(lote.numbers[0], "F", 2,
                        {"key F8", "check dblkDesclassificacao S#D.I.A.", "check dblkDesclassificacao M#HEMAT",
                         "check dblkDesclassificacao M#CONTUS", "check dblkDesclassificacao C#CRONO"});
  ASSERT_EQ(s["message"], "CONFIRMADO!") << s.dump();
  EXPECT_EQ(registro(1).at(3).asText(), "NE");
  // The manual items in the reason list's order (by description).
  EXPECT_EQ(historico(idDaSequencia(1)),
            (std::vector<std::string>{"NE S#D.I.A. CAL", "EX M#CONTUS CAL", "NE M#HEMAT CAL", "NE M#HEMAT CUR"}));
}

TEST_F(ConfirmaCenarios, RefusedChecksWriteNothingAndSendTheOperatorToTheStep) {
  empresa({{"OBRIGA_RACA_PRIMEIRO_PONTO", 1}});
  lot();
  start();
  struct Caso {
    std::vector<std::string> eventos;
    const char* mensagem;
    int passo;
  };
  const Caso casos[] = {
      {{"key F12"}, "Informe o BRINCO para poder CONFIRMAR!", VK_F2},
      {{"scan NR", "key F12"}, "Informe o SEXO para poder CONFIRMAR!", VK_F5},
      {{"scan S1", "key F12"}, "Informe a IDADE para poder CONFIRMAR!", VK_F6},
      {{"scan I9", "key F12"}, "IDADE informada não cadastrada!!", VK_F6},
      {{"scan I2", "key F12"}, "Informe a RAÇA para poder CONFIRMAR!", VK_F7},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    const auto s = run(c.eventos);
    EXPECT_EQ(s["message"], c.mensagem);
    EXPECT_EQ(s["step"], c.passo);
    EXPECT_EQ(registros(), 0);
  }
}

TEST_F(ConfirmaCenarios, KeyboardReaderGetsTheEarTagFieldBackEvenAfterARefusal) {
  plant.exec("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'L'");
  empresa();
  lot();
  start();
  const auto s = run({"scan NR", "key F12"});
  EXPECT_EQ(s["message"], "Informe o SEXO para poder CONFIRMAR!");
  EXPECT_EQ(s["focused"], "edtBrinco");
  EXPECT_EQ(s["step"], VK_F2);
}

TEST_F(ConfirmaCenarios, FailedCorrelationKeepsNothingAndTheNextAttemptTakesANewIdentifier) {
  empresa();
  lot();
  service();
  start();
  standin::PathBehaviour falha;
  falha.mode = standin::ReplyMode::HttpError;
  standin->setBehaviour("/abate/correlacionamento", falha);
  auto s = animal(lote.numbers[0]);
  EXPECT_EQ(s["message"], "Falha na Integração Ecotrace - Correlacionamento");
  EXPECT_EQ(s["messageColor"], "red");
  EXPECT_EQ(s["step"], VK_F12);
  EXPECT_EQ(s["technical"].get<std::string>().rfind("Mensagem Técnica: ", 0), 0u) << s.dump();
  EXPECT_EQ(registros(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_LOG"), 3) << "the failed attempts stay in the log";
  EXPECT_EQ(label("id.txt"), "");

  standin->setBehaviour("/abate/correlacionamento", standin::PathBehaviour{});
  s = run({"key F12"});
  EXPECT_EQ(s["message"], "CONFIRMADO!") << s.dump();
  EXPECT_EQ(idDaSequencia(1), 2) << "identifier 1 went with the failed attempt";
}

TEST_F(ConfirmaCenarios, AfterALeatherLabelFailureOnlyADocumentedAnimalIsRefusedAgain) {
  empresa({{"PORTA_IMPRESSAO_PONTO1_COURO", "/nonexistent/couro"}});
  lot();
  start();
  // With a document: the registration stands and a second F12 finds it.
  auto s = animal(lote.numbers[0]);
  EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 1");
  EXPECT_EQ(s["technical"].get<std::string>().rfind("Mensagem Técnica: ", 0), 0u);
  s = run({"key F12"});
  EXPECT_EQ(s["message"], "Atenção! Brinco já registrado na sequência 001");
  EXPECT_EQ(s["technical"], "Mensagem Técnica:  ");
  EXPECT_EQ(registros(), 1) << "a documented animal is not registered twice";

  // An acronym has no document to be found by: F12 again is a confirmation like the first,
  // which registers it under the next sequence (and fails on the same port again).
  s = animal("SB");
  EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 2");
  EXPECT_EQ(registros(), 2);
  s = run({"key F12"});
  EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 3") << s.dump();
  EXPECT_EQ(registros(), 3);
  EXPECT_EQ(registro(3).at(1).asText(), "SB");
  EXPECT_EQ(registro(3).at(3).asText(), "NR");
}

// The generated-sequences grid is refreshed after each confirmation by reading only its newest
// rows again: after more confirmations than it reads again it still shows what reading the whole
// day shows, and a recent registration taken back elsewhere leaves it at the next confirmation.
TEST_F(ConfirmaCenarios, GeneratedSequencesStayTheDaysRegistrationsAfterEveryConfirmation) {
  empresa({{"EXIBIR_QUADRO_PONTO1", 1}});
  lot(40, 40);
  start();
  ASSERT_TRUE(f->pnlSequenciaGerada.visible);
  const auto comoDoDia = [&] {
    const auto mostradas = f->grdSequenciaGerada.rows;
    f->AtualizaSequenciasGeradas();
    return mostradas == f->grdSequenciaGerada.rows;
  };
  for (int i = 0; i < 36; ++i) ASSERT_EQ(animal(lote.numbers[static_cast<std::size_t>(i)])["message"], "CONFIRMADO!");
  EXPECT_EQ(f->grdSequenciaGerada.rows.size(), 36u);
  EXPECT_EQ(f->grdSequenciaGerada.rows.front()[0], Value(36)) << "newest first";
  EXPECT_TRUE(comoDoDia());

  plant.exec("DELETE FROM VORTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE IN "
             "(SELECT ID_REGISTRO_ABATE FROM VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 30)");
  plant.exec("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 30");
  ASSERT_EQ(animal(lote.numbers[36])["message"], "CONFIRMADO!");
  EXPECT_EQ(f->grdSequenciaGerada.rows.size(), 36u) << "one more, one taken back";
  EXPECT_TRUE(std::none_of(f->grdSequenciaGerada.rows.begin(), f->grdSequenciaGerada.rows.end(),
                           [](const auto& linha) { return linha[0] == Value(30); }));
  EXPECT_TRUE(comoDoDia());
}

// Another program changes registrations older than the rows read again after a confirmation:
// one's destination and sex, one's age band taken away and given back later, one deleted. The
// next confirmation shows each change as reading the whole day does, and the `state` line of
// the headless station carries the rows.
TEST_F(ConfirmaCenarios, GeneratedSequencesFollowAnotherProgramsChangesToOlderRows) {
  empresa({{"EXIBIR_QUADRO_PONTO1", 1}});
  lot(40, 40);
  const auto outro = destinoUE({});
  start();
  for (int i = 0; i < 38; ++i) ASSERT_EQ(animal(lote.numbers[static_cast<std::size_t>(i)])["message"], "CONFIRMADO!");
  const auto linhaDaSequencia = [&](int seq) -> nlohmann::json {
    const auto estado = run({"state"});
    for (const auto& linha : estado["grid"])
      if (linha["SEQUENCIA_ABATE"] == seq) return linha;
    return nullptr;
  };
  const auto comoDoDia = [&] {
    const auto mostradas = f->grdSequenciaGerada.rows;
    f->AtualizaSequenciasGeradas();
    return mostradas == f->grdSequenciaGerada.rows;
  };
  ASSERT_EQ(linhaDaSequencia(2)["SEXO"], "M");

  plant.exec(fmt::format("UPDATE VORTA_PEC.REGISTRO_ABATE SET PROCEDENCIA_CALHA = {}, SEXO = 'F'"
                         " WHERE SEQUENCIA_ABATE = 2",
                         outro));
  const auto idade = plant.scalar("SELECT ID_IDADE FROM VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 3");
  plant.exec("UPDATE VORTA_PEC.REGISTRO_ABATE SET ID_IDADE = NULL WHERE SEQUENCIA_ABATE = 3");
  plant.exec("DELETE FROM VORTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE IN "
             "(SELECT ID_REGISTRO_ABATE FROM VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 4)");
  plant.exec("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = 4");
  ASSERT_EQ(animal(lote.numbers[38])["message"], "CONFIRMADO!");
  const auto segunda = linhaDaSequencia(2);
  EXPECT_EQ(segunda["SEXO"], "F") << segunda.dump();
  EXPECT_EQ(segunda["SIGLA"], siglaDestino(outro));
  EXPECT_TRUE(linhaDaSequencia(3).is_null()) << "a registration without an age band is not listed";
  EXPECT_TRUE(linhaDaSequencia(4).is_null());
  EXPECT_EQ(run({"state"})["grid"].size(), 37u);
  EXPECT_EQ(run({"state"})["grid"][0]["SEQUENCIA_ABATE"], 39) << "newest first";
  EXPECT_TRUE(comoDoDia());

  // The age band given later: the registration appears at the next confirmation.
  plant.exec(
      fmt::format("UPDATE VORTA_PEC.REGISTRO_ABATE SET ID_IDADE = {} WHERE SEQUENCIA_ABATE = 3", idade.asInteger()));
  ASSERT_EQ(animal(lote.numbers[39])["message"], "CONFIRMADO!");
  EXPECT_FALSE(linhaDaSequencia(3).is_null());
  EXPECT_EQ(run({"state"})["grid"].size(), 39u);
  EXPECT_TRUE(comoDoDia());
  EXPECT_FALSE(run({"key F5"}).contains("grid")) << "only the state event carries the rows";
}

TEST_F(ConfirmaCenarios, AFailedIdentificationLabelTakesTheRegistrationAndItsHistoryBack) {
  empresa();
  plant.exec("UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT * FROM NO_SUCH_TABLE' WHERE ID_LAYOUT_EXP = 1");
  lot();
  start();
  auto s = animal(lote.numbers[0], "F");
  EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 1");
  EXPECT_EQ(registros(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA"), 0);
  EXPECT_EQ(label("couro.txt"), "") << "the leather label is not attempted";

  plant.exec("UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = (SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2)"
             " WHERE ID_LAYOUT_EXP = 1");
  s = run({"key F12"});
  EXPECT_EQ(s["message"], "CONFIRMADO!") << "the operator confirms the same animal again";
  EXPECT_EQ(historico(idDaSequencia(1)), std::vector<std::string>{"NE S#D.I.A. CAL"});
}

} // namespace
} // namespace pcr1::station

namespace pcr1::station {
namespace {

// A window system that delivers reader packets while the station lets pending events run.
struct HostQueEntrega : HeadlessStation {
  using HeadlessStation::HeadlessStation;
  TF_PontoControleRastreabilidade1* form = nullptr;
  std::vector<std::function<void()>> pacotes;
  int entreguesOcupado = 0;
  void ProcessMessages() override {
    if (form == nullptr || !form->ocupado()) return;
    auto agora = std::move(pacotes);
    pacotes.clear();
    for (auto& p : agora) {
      ++entreguesOcupado;
      p();
    }
  }
};

TEST_F(ConfirmaCenarios, EventsArrivingDuringAConfirmationWaitForItsEnd) {
  empresa();
  lot();
  auto* host = new HostQueEntrega(out);
  driver.reset(host);
  start();
  host->form = f;
  run({"scan " + lote.numbers[0], "scan S1", "scan I2"});
  // A second confirmation code and the next animal's RFID arrive while the first one runs.
  host->pacotes = {[this] { f->ComDataPacketPacket("900000"); },
                   [this] { f->ComDataPacketRFIDPacket("982000000000001"); }};
  const auto s = run({"key F12"});
  EXPECT_EQ(host->entreguesOcupado, 2);
  EXPECT_EQ(registros(), 1) << "no confirmation ran inside the other";
  EXPECT_EQ(f->eventosPendentes(), 0u);
  EXPECT_EQ(s["message"], "Informe o BRINCO para poder CONFIRMAR!") << "the waiting code ran after, on no animal";
  EXPECT_EQ(s["fields"]["edtIdentificadorRFID"], "982000000000001") << "the next animal's reading was not wiped";
}

// Bookkeeping that cannot be written after the commit (here a log table that refuses rows, as a
// read-only VORTA_MAT.db does) keeps the animal, and is said on the technical line and the error
// output instead of vanishing.
TEST_F(ConfirmaTest, ALogRowThatCannotBeWrittenIsSaidAndTheAnimalStays) {
  empresa();
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  service();
  if (plant.onServer()) {
    plant.exec("CREATE FUNCTION VORTA_MAT.RECUSA_LOG() RETURNS trigger LANGUAGE plpgsql AS "
               "$$BEGIN RAISE EXCEPTION 'attempt to write a readonly database'; END$$");
    plant.exec("CREATE TRIGGER RECUSA_LOG BEFORE INSERT ON VORTA_MAT.INTEGRACAO_LOG "
               "FOR EACH ROW EXECUTE FUNCTION VORTA_MAT.RECUSA_LOG()");
  } else {
    plant.exec("CREATE TRIGGER VORTA_MAT.RECUSA_LOG BEFORE INSERT ON INTEGRACAO_LOG "
               "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
  }
  start();
  ::testing::internal::CaptureStderr();
  const auto s = animal(lote.numbers[0]);
  const std::string erros = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s["message"], "CONFIRMADO!");
  EXPECT_EQ(s["technical"], "Mensagem Técnica: Log de integração não gravado: attempt to write a readonly database");
  EXPECT_NE(erros.find("pcr1: Log de integração não gravado: attempt to write a readonly database"), std::string::npos)
      << erros;
  EXPECT_FALSE(registro(1).empty());
  EXPECT_EQ(label("id.txt"), "ID 1 0001\r\n");
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_LOG"), 0);
}

// A log row the engine refuses by taking its whole transaction back (as a full disk does) no longer
// meets the registration: once sealed for its report, the confirmation writes its log rows after
// the commit, where their failure is said and the registration stands.
TEST_F(ConfirmaTest, ALogRowTheEngineRefusesNeverTakesTheSealedRegistrationBack) {
  if (plant.onServer()) GTEST_SKIP() << "the server never takes a transaction back by itself";
  empresa();
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  service();
  standin::PathBehaviour recusa;
  recusa.mode = standin::ReplyMode::HttpError;
  recusa.times = 1;
  standin->setBehaviour("/abate/correlacionamento", recusa);
  plant.exec("CREATE TRIGGER VORTA_MAT.DISCO_CHEIO BEFORE INSERT ON INTEGRACAO_LOG "
             "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END");
  start();
  ::testing::internal::CaptureStderr();
  const auto s = animal(lote.numbers[0]);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(standin->requests("/abate/correlacionamento").size(), 2u) << "refused once, then accepted";
  EXPECT_EQ(s["message"], "CONFIRMADO!");
  EXPECT_NE(s["technical"].get<std::string>().find("Log de integração não gravado: database or disk is full"),
            std::string::npos)
      << s["technical"];
  EXPECT_EQ(registros(), 1);
  EXPECT_EQ(label("id.txt"), "ID 1 0001\r\n");
}

} // namespace
} // namespace pcr1::station
