// Labels to a network printer that reports its state: each condition stops the label before a
// byte of it is sent, a printer that does not answer still gets it, a closed port fails as before.

#include "labels/ImprimirLayoutPosicional.h"
#include "labels/LabelFixture.h"
#include "labels/OutputChannel.h"
#include "labels/TParametrosEtiquetaList.h"
#include "labels/TemplateLabel.h"
#include "support/PrinterStandin.h"

namespace pcr1::labels {
namespace {

using testsupport::PrinterStandin;

class PrinterStatus : public testsupport::LabelFixture {
protected:
  void SetUp() override {
    LabelFixture::SetUp();
    templateLayout(1, "SELECT 'A1' AS L FROM dual", "^XA<<L>>^XZ");
    positionalLayout(2, "SELECT 'P1' AS L FROM dual", {{{"V", "", 4, "L"}}});
  }
  // Prints layout `id` to `porta`: the failure's text, empty when it printed.
  std::string print(int id, const std::string& porta) {
    try {
      TParametrosEtiquetaList nenhum;
      if (id == 1)
        nenhum.ImprimirLayout(*db, porta, id);
      else
        ImprimirLayoutPosicional(*db, id, "SELECT 'P1' AS L FROM dual", nenhum, porta);
      return {};
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

TEST_F(PrinterStatus, EachConditionStopsTheLabelBeforeAByteOfItIsSent) {
  auto cases = testsupport::kCondicoesDaImpressora;
  cases.push_back({"paused,paper-out", "Impressora sem etiquetas; Impressora em pausa"});
  for (const auto& c : cases) {
    for (const int layout : {1, 2}) { // template and positional
      SCOPED_TRACE(std::string(c.conditions) + (layout == 1 ? " template" : " positional"));
      PrinterStandin printer(PrinterStandin::Mode::Answer, c.conditions);
      EXPECT_EQ(print(layout, printer.address()),
                "Não foi possível usar a porta " + printer.address() + " da impressora: " + c.text);
      const auto connection = printer.next();
      EXPECT_EQ(connection.queries, 1);
      EXPECT_EQ(connection.bytes, "");
    }
  }
  EXPECT_FALSE(used(2)) << "a positional layout refused before its port opened was not used";
}

TEST_F(PrinterStatus, ReadyAndUnansweringPrintersGetTheLabelAfterTheQuery) {
  for (const auto mode : {PrinterStandin::Mode::Answer, PrinterStandin::Mode::Silent}) {
    SCOPED_TRACE(mode == PrinterStandin::Mode::Answer ? "ready" : "no answer");
    PrinterStandin printer(mode);
    EXPECT_EQ(print(1, printer.address()), "");
    auto connection = printer.next();
    EXPECT_EQ(connection.queries, 1);
    EXPECT_EQ(connection.bytes, "^XAA1^XZ\r\n");
    EXPECT_EQ(print(2, printer.address()), "");
    connection = printer.next();
    EXPECT_EQ(connection.queries, 1);
    EXPECT_EQ(connection.bytes, "P1\r\n");
  }
}

TEST_F(PrinterStatus, AClosedPortFailsWithTheSendingMessage) {
  PrinterStandin closed(PrinterStandin::Mode::Closed);
  EXPECT_EQ(print(1, closed.address()),
            "Problemas ao abrir conexão com a porta " + closed.address() + " da impressora !");
}

TEST_F(PrinterStatus, TheCheckReadsTheStateAndPrintsNothing) {
  struct Case {
    PrinterStandin::Mode mode;
    const char* conditions;
    bool known;
    std::vector<std::string> impedimentos;
  };
  const Case cases[] = {
      {PrinterStandin::Mode::Answer, "ready", true, {}},
      {PrinterStandin::Mode::Answer, "head-open", true, {"Impressora com a cabeça de impressão aberta"}},
      {PrinterStandin::Mode::Silent, "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conditions);
    PrinterStandin printer(c.mode, c.conditions);
    const auto estado = ProbePort(printer.address());
    EXPECT_EQ(estado.conhecido, c.known);
    EXPECT_EQ(estado.impedimentos, c.impedimentos);
    const auto connection = printer.next();
    EXPECT_EQ(connection.queries, 1);
    EXPECT_EQ(connection.bytes, "");
  }
  PrinterStandin closed(PrinterStandin::Mode::Closed);
  EXPECT_THROW(ProbePort(closed.address()), ChannelError);
}

} // namespace
} // namespace pcr1::labels
