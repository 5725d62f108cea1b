// The printers of a confirmation are asked before anything is written or reported: a printer that
// reports a condition refuses the animal with the condition named, nothing registered and nothing
// sent to the traceability service. A printer that does not answer, or that the plant does not
// list as answering, is printed to as before; one left unlisted is never sent the status query.

#include "ConfirmaFixture.h"
#include "support/PrinterStandin.h"

#include <fstream>
#include <sys/stat.h>

namespace pcr1::station {
namespace {

using testsupport::PrinterStandin;

class EstadoImpressoraTest : public testsupport::ConfirmaFixture {
protected:
  void SetUp() override {
    ConfirmaFixture::SetUp();
    workstation({{"TIPO_LEITOR", "S"}});
  }
  static std::string tecnica(const std::string& porta, const std::string& condicao) {
    return "Mensagem Técnica: Não foi possível usar a porta " + porta + " da impressora: " + condicao;
  }
  // The plant says these printers answer the host-status query (the settings end in [labels]).
  void answering(const std::vector<std::string>& portas) {
    std::ofstream conf(plant.dir() / "pcr1.conf", std::ios::app);
    conf << "host_status_ports =";
    for (const auto& p : portas) conf << " " << p;
    conf << "\n";
  }
  std::size_t reported() const { return standin->requests("/abate/correlacionamento").size(); }
  // Refused by the printer's condition: the print failure's lines, nothing kept or reported.
  void refused(const nlohmann::json& s, const std::string& porta, const std::string& condicao, std::size_t antes) {
    EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 1");
    EXPECT_EQ(s["messageColor"], "red");
    EXPECT_EQ(s["technical"], tecnica(porta, condicao));
    EXPECT_EQ(registros(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA"), 0);
    EXPECT_EQ(reported(), antes) << "the service was told of an animal that was not registered";
  }
};

TEST_F(EstadoImpressoraTest, EachConditionOfTheIdentificationPrinterRefusesTheAnimalBeforeTheService) {
  service();
  empresa();
  lot();
  start();
  bool primeiro = true;
  for (const auto& c : testsupport::kCondicoesDaImpressora) {
    SCOPED_TRACE(c.conditions);
    PrinterStandin printer(PrinterStandin::Mode::Answer, c.conditions);
    answering({printer.address()});
    f->Parametros.portaImpressora = printer.address();
    // The operator confirms the same animal again after each refusal.
    const auto s = primeiro ? animal(lote.numbers[0], "F") : run({"key F12"});
    primeiro = false;
    refused(s, printer.address(), c.text, 0);
    EXPECT_EQ(label("couro.txt"), "") << "the leather label is not attempted";
    const auto connection = printer.next();
    EXPECT_EQ(connection.queries, 1);
    EXPECT_EQ(connection.bytes, "") << "nothing of the label reached the printer";
  }

  PrinterStandin pronta(PrinterStandin::Mode::Answer);
  answering({pronta.address()});
  f->Parametros.portaImpressora = pronta.address();
  const auto s = run({"key F12"});
  EXPECT_EQ(s["message"], "CONFIRMADO!");
  EXPECT_EQ(registros(), 1);
  EXPECT_EQ(reported(), 1u);
  EXPECT_EQ(historico(registro(1).at(0).asInteger()), std::vector<std::string>{"NE S#D.I.A. CAL"});
  EXPECT_EQ(pronta.next().queries, 1) << "the check before the confirmation";
  const auto etiqueta = pronta.next();
  EXPECT_EQ(etiqueta.queries, 1);
  EXPECT_EQ(etiqueta.bytes, "ID 1 0001\r\n");
  EXPECT_EQ(label("couro.txt"), "COURO 1\r\n");
}

TEST_F(EstadoImpressoraTest, APausedLeatherPrinterRefusesTheAnimalBeforeAnythingIsWritten) {
  service();
  PrinterStandin couro(PrinterStandin::Mode::Answer, "paused,ribbon-out");
  empresa({{"PORTA_IMPRESSAO_PONTO1_COURO", couro.address()}});
  lot();
  start();
  answering({couro.address()});
  const auto s = animal(lote.numbers[0]);
  refused(s, couro.address(), "Impressora sem ribbon; Impressora em pausa", 0);
  EXPECT_EQ(label("id.txt"), "") << "the identification label is not printed either";
  EXPECT_EQ(couro.next().bytes, "");
}

TEST_F(EstadoImpressoraTest, UnlistedPrintersAreNeverAskedAndUnansweringOnesStillPrint) {
  service();
  // Paused, but the plant does not say it answers: not asked, printed to as any port.
  PrinterStandin naoListada(PrinterStandin::Mode::Answer, "paused");
  PrinterStandin semResposta(PrinterStandin::Mode::Silent);
  empresa({{"PORTA_IMPRESSAO_PONTO1_COURO", naoListada.address()}});
  lot();
  start();
  answering({semResposta.address()});
  f->Parametros.portaImpressora = semResposta.address();
  const auto s = animal(lote.numbers[0]);
  EXPECT_EQ(s["message"], "CONFIRMADO!");
  EXPECT_EQ(registros(), 1);
  EXPECT_EQ(reported(), 1u);
  EXPECT_EQ(semResposta.next().bytes, "") << "the check before the confirmation had no answer";
  const auto identificacao = semResposta.next();
  EXPECT_EQ(identificacao.queries, 1);
  EXPECT_EQ(identificacao.bytes, "ID 1 0001\r\n");
  const auto couro = naoListada.next();
  EXPECT_EQ(couro.queries, 0) << "a printer the plant does not list is never sent the status query";
  EXPECT_EQ(couro.bytes, "COURO 1\r\n");
}

// A leather port that is a named pipe nobody reads fails its label at once, after the commit, as
// a failed leather label does (the registration stays); the station used to wait for a reader.
TEST_F(EstadoImpressoraTest, ALeatherPipeWithoutReaderFailsItsLabelAtOnce) {
  service();
  empresa();
  lot();
  start();
  ASSERT_EQ(::mkfifo((printer / "couro.txt").c_str(), 0600), 0);
  const auto s = animal(lote.numbers[0], "F");
  EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 1");
  EXPECT_EQ(s["technical"], "Mensagem Técnica: Problemas ao abrir conexão com a porta LPT2 da impressora !");
  EXPECT_EQ(registros(), 1);
  EXPECT_EQ(reported(), 1u);
  EXPECT_EQ(label("id.txt"), "ID 1 0001\r\n");
}

// An identification printer that answers "ready" to the check before the confirmation, then to
// the label's own query, and hangs up: the label fails instead of being lost.
TEST_F(EstadoImpressoraTest, AnIdentificationPrinterThatHangsUpFailsItsLabel) {
  service();
  empresa();
  lot();
  start();
  PrinterStandin desliga(PrinterStandin::Mode::Answer, "ready", true);
  answering({desliga.address()});
  f->Parametros.portaImpressora = desliga.address();
  const auto s = animal(lote.numbers[0], "F");
  EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 1");
  EXPECT_EQ(s["technical"],
            "Mensagem Técnica: Problemas ao abrir conexão com a porta " + desliga.address() + " da impressora !");
  // A failed identification label takes the registration back, as it always has.
  EXPECT_EQ(registros(), 0);
  EXPECT_EQ(desliga.next().queries, 1) << "the check before the confirmation";
  const auto etiqueta = desliga.next();
  EXPECT_EQ(etiqueta.queries, 1);
  EXPECT_EQ(etiqueta.bytes, "") << "the printer took no byte of the label";
}

} // namespace
} // namespace pcr1::station
