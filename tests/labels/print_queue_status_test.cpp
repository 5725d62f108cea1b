// The default printer's queue read before a label (and before a confirmation): a stopped or
// rejecting queue and a printer without media, with its door open or offline fail the label and
// leave no job; warnings do not.

#include "labels/LabelFixture.h"
#include "labels/OutputChannel.h"
#include "labels/PrivateCups.h"
#include "labels/TemplateLabel.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pcr1::labels {
namespace {

class PrintQueueStatus : public testsupport::LabelFixture {
protected:
  testsupport::PrivateCups cups;
  void SetUp() override {
    LabelFixture::SetUp();
    if (const auto why = cups.start(); !why.empty()) GTEST_SKIP() << why;
  }
};

TEST_F(PrintQueueStatus, AQueueThatCannotPrintFailsTheLabelAndGetsNoJob) {
  using Cups = testsupport::PrivateCups;
  struct Case {
    const char* name;
    std::function<void(Cups&)> set;
    std::string text; // empty: the label may go
  };
  const Case cases[] = {
      {"stopped", [](Cups& c) { c.stop(); }, "Fila de impressão capture parada"},
      {"rejecting jobs", [](Cups& c) { c.reject(); }, "Fila de impressão capture não aceita trabalhos"},
      {"no media", [](Cups& c) { c.reasons({"media-empty-error"}); }, "Impressora sem etiquetas"},
      {"door open", [](Cups& c) { c.reasons({"door-open"}); }, "Impressora com a tampa aberta"},
      {"offline", [](Cups& c) { c.reasons({"offline-report"}); }, "Impressora desligada ou fora de linha"},
      {"stopped without media",
       [](Cups& c) {
         c.stop();
         c.reasons({"media-needed", "paused"});
       },
       "Fila de impressão capture parada; Impressora sem etiquetas"},
      {"warnings only",
       [](Cups& c) {
         c.reasons({"media-low-warning", "toner-low-report"});
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cups.ready();
    c.set(cups);
    // What a confirmation learns before it writes anything: the same queue state.
    EXPECT_EQ(PrinterStateBeforeLabel("TSPRN").textoImpedimentos(), c.text);
    if (c.text.empty()) {
      // Opened, not closed: the channel would print, and no job is started yet.
      EXPECT_TRUE(OutputChannel::open("TSPRN", Encoding::Utf8, PortOrigin::Stored, StatusCheck::BeforePrinting));
      EXPECT_TRUE(ProbePort("TSPRN").podeImprimir());
      continue;
    }
    try {
      EnviarParaImpressora("^XA^XZ", "TSPRN");
      ADD_FAILURE() << "printed";
    } catch (const PrinterStatusError& e) {
      EXPECT_EQ(std::string(e.what()), "Não foi possível usar a porta TSPRN da impressora: " + c.text);
    }
    const auto estado = ProbePort("TSPRN");
    EXPECT_TRUE(estado.conhecido);
    EXPECT_EQ(estado.textoImpedimentos(), c.text);
  }
  EXPECT_EQ(cups.jobs(), 0);

  // Ready again: the label goes as one job.
  cups.ready();
  EnviarParaImpressora("^XA^XZ", "TSPRN");
  EXPECT_EQ(cups.jobs(), 1);
}

// A print service that accepts connections and never answers (a listener on loopback that never
// accepts: the kernel completes the connection) fails the label and the check within seconds,
// not libcups' minute per request. (The question before a confirmation opens the same way.)
TEST(HungPrintService, EveryUseOfTheDefaultPrinterFailsWithinItsAnswerTime) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string server = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  cupsSetServer(server.c_str());
  using clock = std::chrono::steady_clock;
  const auto within = [](const std::function<void()>& f) {
    const auto t0 = clock::now();
    f();
    return clock::now() - t0;
  };
  // Generous against a loaded machine, far below the minute it took.
  constexpr auto kBound = std::chrono::seconds(10);
  EXPECT_LT(within([] { EXPECT_THROW(ProbePort("TSPRN"), ChannelError); }), kBound);
  EXPECT_LT(within([] { EXPECT_THROW(EnviarParaImpressora("^XA^XZ", "TSPRN"), std::runtime_error); }), kBound);
  cupsSetServer(nullptr);
  ::close(listener);
}

} // namespace
} // namespace pcr1::labels
