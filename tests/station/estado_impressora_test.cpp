// A label printer that reports a condition stops the station's print as any failed print does:
// the failure lines, the registration taken back for the identification label (kept for the
// leather label), and not a byte of the label sent. A printer that does not answer still prints.

#include "ConfirmaFixture.h"
#include "support/PrinterStandin.h"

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
};

TEST_F(EstadoImpressoraTest, EachConditionOfTheIdentificationPrinterTakesTheRegistrationBack) {
  empresa();
  lot();
  start();
  const auto& cases = testsupport::kCondicoesDaImpressora;
  bool primeiro = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conditions);
    PrinterStandin printer(PrinterStandin::Mode::Answer, c.conditions);
    f->Parametros.portaImpressora = printer.address();
    // The operator confirms the same animal again after each failure.
    const auto s = primeiro ? animal(lote.numbers[0], "F") : run({"key F12"});
    primeiro = false;
    EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 1");
    EXPECT_EQ(s["messageColor"], "red");
    EXPECT_EQ(s["technical"], tecnica(printer.address(), c.text));
    EXPECT_EQ(registros(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA"), 0);
    EXPECT_EQ(label("couro.txt"), "") << "the leather label is not attempted";
    const auto connection = printer.next();
    EXPECT_EQ(connection.queries, 1);
    EXPECT_EQ(connection.bytes, "") << "nothing of the label reached the printer";
  }

  PrinterStandin pronta(PrinterStandin::Mode::Answer);
  f->Parametros.portaImpressora = pronta.address();
  const auto s = run({"key F12"});
  EXPECT_EQ(s["message"], "CONFIRMADO!");
  EXPECT_EQ(registros(), 1);
  EXPECT_EQ(historico(registro(1).at(0).asInteger()), std::vector<std::string>{"NE S#D.I.A. CAL"});
  EXPECT_EQ(pronta.next().bytes, "ID 1 0001\r\n");
  EXPECT_EQ(label("couro.txt"), "COURO 1\r\n");
}

TEST_F(EstadoImpressoraTest, AnUnansweringPrinterPrintsAndALeatherPrinterConditionKeepsTheAnimal) {
  PrinterStandin semResposta(PrinterStandin::Mode::Silent);
  PrinterStandin couro(PrinterStandin::Mode::Answer, "paused,ribbon-out");
  empresa({{"PORTA_IMPRESSAO_PONTO1_COURO", couro.address()}});
  lot();
  start();
  f->Parametros.portaImpressora = semResposta.address();
  const auto s = animal(lote.numbers[0]);
  EXPECT_EQ(s["message"], "Atenção! Falha na Impressão da Etiqueta! Sequência: 1");
  EXPECT_EQ(s["technical"], tecnica(couro.address(), "Impressora sem ribbon; Impressora em pausa"));
  EXPECT_EQ(registros(), 1) << "a failed leather label never takes the registration back";
  const auto identificacao = semResposta.next();
  EXPECT_EQ(identificacao.queries, 1);
  EXPECT_EQ(identificacao.bytes, "ID 1 0001\r\n");
  EXPECT_EQ(couro.next().bytes, "");
}

} // namespace
} // namespace pcr1::station
