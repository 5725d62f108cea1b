// Reading a label printer's host-status answer and a print queue's state: which conditions stop a
// print, and which answers leave the state unknown rather than guessed.

#include "labels/EstadoFilaCups.h"
#include "labels/RespostaHostStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pcr1::labels {
namespace {

using Textos = std::vector<std::string>;

// A whole answer; the flags are the fields a printer sets for each condition.
struct Flags {
  bool papel = false, pausa = false, bufferCheio = false, cabeca = false, ribbon = false;
};
std::string resposta(const Flags& f) {
  const auto b = [](bool v) { return v ? "1" : "0"; };
  // Starting from a std::string makes every + an append, so the later "\x02" literals join the
  // running string and are never added to each other. Paper-out and pause fill the second and
  // third fields of the first STX string, buffer-full its sixth, and head-open and ribbon the
  // third and fourth of the second; every other field is fixed.
  return std::string("\x02") + "030," + b(f.papel) + "," + b(f.pausa) + ",1218,000," + b(f.bufferCheio) +
         ",0,0,000,0,0,0\x03\r\n" + "\x02" + "001,0," + b(f.cabeca) + "," + b(f.ribbon) +
         ",1,2,6,0,00000000,1,000\x03\r\n" + "\x02" + "1234,0\x03\r\n";
}

TEST(HostStatus, EachConditionIsReadFromItsField) {
  struct Case {
    const char* name;
    Flags flags;
    Textos impedimentos;
  };
  // The last case sets all five flags positionally, yet expects paper, ribbon, head, pause,
  // buffer: the texts follow the reader's fixed order, not the fields' order.
  const Case cases[] = {
      {"ready", {}, {}},
      {"paper out", {.papel = true}, {"Impressora sem etiquetas"}},
      {"paused", {.pausa = true}, {"Impressora em pausa"}},
      {"buffer full", {.bufferCheio = true}, {"Impressora com a memória de recebimento cheia"}},
      {"head open", {.cabeca = true}, {"Impressora com a cabeça de impressão aberta"}},
      {"ribbon out", {.ribbon = true}, {"Impressora sem ribbon"}},
      {"all of them, in the operator's order",
       {true, true, true, true, true},
       {"Impressora sem etiquetas", "Impressora sem ribbon", "Impressora com a cabeça de impressão aberta",
        "Impressora em pausa", "Impressora com a memória de recebimento cheia"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string r = resposta(c.flags);
    // Completeness is checked apart from reading, so a ready answer must count as whole as well.
    EXPECT_TRUE(RespostaHostStatusCompleta(r));
    const auto estado = LeRespostaHostStatus(r);
    ASSERT_TRUE(estado);
    EXPECT_TRUE(estado->conhecido);
    EXPECT_EQ(estado->impedimentos, c.impedimentos);
    // In every case here, podeImprimir is true exactly when the impediment list is empty.
    EXPECT_EQ(estado->podeImprimir(), c.impedimentos.empty());
  }
}

TEST(HostStatus, AnswersThatAreNotWholeLeaveTheStateUnknown) {
  const std::string inteira = resposta({.papel = true});
  // The search for the second ETX starts one past the first; cutting three bytes before it leaves
  // the second string open.
  const auto segundaFim = inteira.find('\x03', inteira.find('\x03') + 1);
  struct Case {
    const char* name;
    std::string texto;
    bool completa;
  };
  // Cases marked whole have all three ETX-ended strings but a bad field. Completeness only looks
  // at framing, so they are whole yet still unread. The HTTP text has no STX strings and is
  // neither.
  const Case cases[] = {
      {"nothing", "", false},
      {"the first string only", inteira.substr(0, inteira.find('\n') + 1), false},
      {"the second string cut", inteira.substr(0, segundaFim - 3), false},
      {"a letter in a flag",
       "\x02"
       "030,X,0,1218,000,0,0,0,000,0,0,0\x03\r\n\x02"
       "001,0,0,0,1,2,6,0,0,1,0\x03\r\n"
       "\x02"
       "1,0\x03\r\n",
       true},
      {"a flag that is not 0 or 1",
       "\x02"
       "030,2,0,1218,000,0\x03\x02"
       "001,0,0,0\x03\x02"
       "1\x03",
       true},
      {"an empty field",
       "\x02"
       "030,,0,1218,000,0\x03\x02"
       "001,0,0,0\x03\x02"
       "1\x03",
       true},
      {"too few fields",
       "\x02"
       "030,1,0\x03\x02"
       "001,0,0,0\x03\x02"
       "1\x03",
       true},
      {"text that is no answer", "HTTP/1.1 400 Bad Request\r\n\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RespostaHostStatusCompleta(c.texto), c.completa);
    // No case yields a state, so a bad or partial answer gives nothing rather than a guessed
    // state.
    EXPECT_FALSE(LeRespostaHostStatus(c.texto));
  }
}

TEST(HostStatus, BytesAroundTheStringsAndTheCutsOfTheReadsDoNotMatter) {
  const std::string r = resposta({.cabeca = true});
  // Noise before the first STX, and the answer as a printer may send it: without CR LF.
  std::string semFimDeLinha;
  // CR and LF can be dropped everywhere because no field built by resposta contains them.
  for (char c : r)
    if (c != '\r' && c != '\n') semFimDeLinha += c;
  // The prefix bytes sit before the first STX and must be skipped without shifting any field.
  for (const std::string& texto : {"\r\n\x05" + r, semFimDeLinha}) {
    const auto estado = LeRespostaHostStatus(texto);
    ASSERT_TRUE(estado);
    EXPECT_EQ(estado->impedimentos, Textos{"Impressora com a cabeça de impressão aberta"});
  }
  // Read in pieces: complete once the third string has its end, and not before.
  const std::size_t ultimoEtx = r.rfind('\x03');
  // Since r ends with ETX CR LF, ultimoEtx is size minus 3, so the first complete prefix is n
  // equal to size minus 2. Every shorter cut, even one ending mid-CR, must read as incomplete.
  for (std::size_t n = 0; n <= r.size(); ++n) EXPECT_EQ(RespostaHostStatusCompleta(r.substr(0, n)), n > ultimoEtx) << n;
}

TEST(PrintQueue, StateAndReasonsThatStopAPrint) {
  struct Case {
    const char* name;
    int state;
    std::string reasons;
    bool accepting;
    Textos impedimentos;
  };
  // A suffix of -report or -warning keeps a reason from stopping, except offline-report. Bare
  // keywords and -error do stop. Spaces after commas are tolerated, and a keyword must match
  // whole.
  const Case cases[] = {
      {"idle", 3, "none", true, {}},
      {"printing", 4, "none", true, {}},
      {"stopped", 5, "paused", true, {"Fila de impressão etiquetas parada"}},
      {"rejecting", 3, "none", false, {"Fila de impressão etiquetas não aceita trabalhos"}},
      {"no media", 3, "media-empty-error", true, {"Impressora sem etiquetas"}},
      {"media needed, no suffix", 4, "media-needed", true, {"Impressora sem etiquetas"}},
      {"door open", 3, "door-open", true, {"Impressora com a tampa aberta"}},
      {"cover open", 3, "cover-open-error", true, {"Impressora com a tampa aberta"}},
      {"offline, as the service reports it", 3, "offline-report", true, {"Impressora desligada ou fora de linha"}},
      {"warnings and reports do not stop",
       3,
       "media-low-report,media-empty-warning,door-open-report,toner-low",
       true,
       {}},
      {"several, once each, in a fixed order",
       5,
       "offline-report, cover-open, media-empty,door-open-error",
       false,
       {"Fila de impressão etiquetas parada", "Fila de impressão etiquetas não aceita trabalhos",
        "Impressora sem etiquetas", "Impressora com a tampa aberta", "Impressora desligada ou fora de linha"}},
      {"a longer keyword is another reason", 3, "media-empty-tray-1,door-opened", true, {}},
  };
  // Whatever the order of the reasons, the texts come out queue-stopped, rejecting, media, cover
  // or door, offline, each at most once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = EstadoDaFila("etiquetas", c.state, c.reasons, c.accepting);
    EXPECT_TRUE(e.conhecido);
    EXPECT_EQ(e.impedimentos, c.impedimentos);
  }
  // detalhe is a separate English summary of the queue, not built from the impediment texts.
  EXPECT_EQ(EstadoDaFila("etiquetas", 5, "paused", false).detalhe, "queue etiquetas: stopped, rejecting jobs");
}

} // namespace
} // namespace pcr1::labels
