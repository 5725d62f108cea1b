// Labels to a network printer that reports its state: a printer the plant lists as answering the
// host-status query is asked before each label, and each condition stops the label before a byte
// of it is sent; a listed printer that does not answer still gets it; a printer not listed is never
// sent the query; a closed port fails as before.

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
  // The plant says these printers answer the host-status query.
  void answering(const std::vector<std::string>& portas) {
    std::string lista;
    for (const auto& p : portas) lista += " " + p;
    useSettings("host_status_ports =" + lista + "\n");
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
      answering({printer.address()});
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
    answering({printer.address()});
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

// A plain-text printer, or one that ignores the query, would print "~HS" on every label or keep
// each one waiting: only the listed port is asked, whatever the layout.
TEST_F(PrinterStatus, APrinterNotListedIsNeverSentTheQuery) {
  PrinterStandin listada(PrinterStandin::Mode::Answer);
  PrinterStandin outra(PrinterStandin::Mode::Answer, "paused");
  // Port names are compared without regard to case, as host names are.
  answering({"TCP" + listada.address().substr(3)});
  EXPECT_EQ(print(1, listada.address()), "");
  EXPECT_EQ(listada.next().queries, 1);
  for (const int layout : {1, 2}) {
    EXPECT_EQ(print(layout, outra.address()), "");
    const auto connection = outra.next();
    EXPECT_EQ(connection.queries, 0);
    EXPECT_EQ(connection.bytes, layout == 1 ? "^XAA1^XZ\r\n" : "P1\r\n");
  }
  // Without the setting nothing is asked.
  useSettings("");
  EXPECT_EQ(print(1, listada.address()), "");
  EXPECT_EQ(listada.next().queries, 0);
}

// A printer that closes the connection after the status query (read it and left, or answered
// "ready" and left) took no byte of the label: the print fails, for both kinds of layout, and
// the printer saw no label byte.
TEST_F(PrinterStatus, APrinterThatHangsUpAfterTheQueryFailsTheLabel) {
  for (const auto mode : {PrinterStandin::Mode::Answer, PrinterStandin::Mode::Silent}) {
    SCOPED_TRACE(mode == PrinterStandin::Mode::Answer ? "answered, then closed" : "closed without answering");
    PrinterStandin printer(mode, "ready", true);
    answering({printer.address()});
    for (const int layout : {1, 2}) {
      SCOPED_TRACE(layout == 1 ? "template" : "positional");
      const std::string falha = print(layout, printer.address());
      EXPECT_NE(falha, "");
      // Seen closed before the label is written, or answering the label with a reset when the
      // close comes while it is on its way.
      if (layout == 2) {
        EXPECT_TRUE(falha.find("a impressora fechou a conexão") != std::string::npos ||
                    falha.find("a etiqueta não chegou à impressora") != std::string::npos)
            << falha;
      }
      const auto connection = printer.next();
      EXPECT_EQ(connection.queries, 1);
      EXPECT_EQ(connection.bytes, "");
    }
  }
}

TEST_F(PrinterStatus, AClosedPortFailsWithTheSendingMessage) {
  PrinterStandin closed(PrinterStandin::Mode::Closed);
  EXPECT_EQ(print(1, closed.address()),
            "Problemas ao abrir conexão com a porta " + closed.address() + " da impressora !");
}

TEST_F(PrinterStatus, TheCheckAsksOnlyWhenToldAndPrintsNothing) {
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
    // Listed or not, a probe that is not told to ask sends nothing; told to, it asks a listed one.
    for (const bool listed : {false, true}) {
      answering(listed ? std::vector<std::string>{printer.address()} : std::vector<std::string>{});
      EXPECT_FALSE(ProbePort(printer.address()).conhecido);
      EXPECT_EQ(printer.next().queries, 0);
      const auto estado = ProbePort(printer.address(), PortOrigin::Stored, ProbeQuery::AskListed);
      EXPECT_EQ(estado.conhecido, listed && c.known);
      EXPECT_EQ(estado.impedimentos, listed ? c.impedimentos : std::vector<std::string>{});
      const auto connection = printer.next();
      EXPECT_EQ(connection.queries, listed ? 1 : 0);
      EXPECT_EQ(connection.bytes, "");
    }
  }
  PrinterStandin closed(PrinterStandin::Mode::Closed);
  EXPECT_THROW(ProbePort(closed.address()), ChannelError);
}

// What a confirmation learns before it writes: listed printers asked side by side, every other
// port left alone (not even connected to), an unreachable printer unknown rather than an error.
TEST_F(PrinterStatus, TheStatesBeforeLabelsAskOnlyListedPrinters) {
  PrinterStandin pausada(PrinterStandin::Mode::Answer, "paused");
  PrinterStandin pronta(PrinterStandin::Mode::Answer);
  PrinterStandin naoListada(PrinterStandin::Mode::Answer, "paper-out");
  PrinterStandin fechada(PrinterStandin::Mode::Closed);
  answering({pausada.address(), pronta.address(), fechada.address()});
  const auto estados = PrinterStatesBeforeLabels(
      {pausada.address(), pronta.address(), naoListada.address(), fechada.address(), port("id.txt")});
  ASSERT_EQ(estados.size(), 5U);
  EXPECT_EQ(estados[0].impedimentos, std::vector<std::string>{"Impressora em pausa"});
  EXPECT_TRUE(estados[1].conhecido);
  EXPECT_TRUE(estados[1].podeImprimir());
  for (const std::size_t i : {2U, 3U, 4U}) {
    EXPECT_FALSE(estados[i].conhecido) << i;
    EXPECT_TRUE(estados[i].podeImprimir()) << i;
  }
  EXPECT_EQ(pausada.next().queries, 1);
  EXPECT_EQ(pronta.next().queries, 1);
  EXPECT_FALSE(std::filesystem::exists(ports / "id.txt"));
  // The printer not listed saw no connection: the next one it tells of is this label's.
  EXPECT_EQ(print(1, naoListada.address()), "");
  EXPECT_EQ(naoListada.next().bytes, "^XAA1^XZ\r\n");
}

} // namespace
} // namespace pcr1::labels
