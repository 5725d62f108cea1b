#include "labels/LabelFixture.h"
#include "labels/OutputChannel.h"
#include "labels/TParametrosEtiquetaList.h"
#include "labels/TemplateLabel.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

namespace pcr1::labels {
namespace {

// A network label printer on loopback: accepts `connections` connections and keeps what each sent.
class LoopbackPrinter {
public:
  explicit LoopbackPrinter(int connections) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, connections] {
      for (int i = 0; i < connections; ++i) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        ::close(c);
        received.push_back(got);
      }
    });
  }
  ~LoopbackPrinter() {
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  std::string address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }
  void wait() { thread_.join(); }
  std::vector<std::string> received;

private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

using Channel = testsupport::LabelFixture;

TEST_F(Channel, NetworkPrinterGetsOneConnectionPerTemplateLabel) {
  templateLayout(1, "SELECT 'Ç1' AS L FROM dual UNION ALL SELECT 'B2' FROM dual ORDER BY 1", "^XA<<L>>^XZ");
  LoopbackPrinter printer(2);
  TParametrosEtiquetaList nenhum;
  nenhum.ImprimirLayout(*db, printer.address(), 1);
  printer.wait();
  // The plant does not list this printer as answering the status query: it gets the labels alone.
  EXPECT_EQ(printer.received, (std::vector<std::string>{"^XAB2^XZ\r\n", "^XAÇ1^XZ\r\n"}));
}

TEST_F(Channel, UnreachableNetworkPrinterGivesTheSendingMessage) {
  int port = 0;
  {
    LoopbackPrinter closed(0); // bound, then closed: nobody listens on that port any more
    port = std::stoi(closed.address().substr(16));
  }
  const std::string address = "tcp://127.0.0.1:" + std::to_string(port);
  try {
    EnviarParaImpressora("^XA^XZ", address);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "Problemas ao abrir conexão com a porta " + address + " da impressora !");
  }
}

TEST_F(Channel, PortNamesResolve) {
  useSettings("[ports]\nlpt1 = " + port("lpt1.out") + "\nTSPRN = " + port("tsprn.out") + "\n");
  struct Case {
    std::string porta;
    PortOrigin origem;
    std::string path; // empty: refused
  };
  const std::string dentro = port("sub/x.txt");
  std::filesystem::create_directories(ports / "sub");
  const Case cases[] = {
      {"LPT1", PortOrigin::Stored, port("lpt1.out")},
      {"Lpt1", PortOrigin::Stored, port("lpt1.out")},
      {"LPT2", PortOrigin::Stored, "/dev/lp1"},
      {"TSPRN", PortOrigin::Stored, port("tsprn.out")},
      {"PRN", PortOrigin::Stored, "/dev/lp0"},
      {"COM3", PortOrigin::Stored, "/dev/ttyS2"},
      {"sub/x.txt", PortOrigin::Stored, dentro},
      {dentro, PortOrigin::Stored, dentro},
      {"../fora.txt", PortOrigin::Stored, ""},
      {"sub/../../fora.txt", PortOrigin::Stored, ""},
      {"/etc/passwd", PortOrigin::Stored, ""},
      {"/tmp/x.txt", PortOrigin::Operator, "/tmp/x.txt"},
      {"", PortOrigin::Operator, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.porta);
    if (c.path.empty())
      EXPECT_THROW(ResolvePortPath(c.porta, c.origem), ChannelError);
    else
      EXPECT_EQ(ResolvePortPath(c.porta, c.origem), c.path);
  }
  useSettings("");
  settings.reset(); // no file-port folder at all: stored file names are refused
  testsupport::ScopedSettings none(plant.dir() / "vazio.conf", "");
  EXPECT_THROW(ResolvePortPath(dentro, PortOrigin::Stored), ChannelError);
}

// A symbolic link inside the file-port folder, dangling or not, never leads a label out of it.
TEST_F(Channel, LinksInTheFilePortFolderNeverLeadOutOfIt) {
  useSettings("");
  const auto pendente = ports.parent_path() / "fora-pendente.txt", existente = ports.parent_path() / "fora.txt";
  std::ofstream(existente) << "x";
  std::filesystem::create_symlink(pendente, ports / "pendente.txt");
  std::filesystem::create_symlink(existente, ports / "externo.txt");
  for (const char* nome : {"pendente.txt", "externo.txt"}) {
    SCOPED_TRACE(nome);
    EXPECT_THROW(ResolvePortPath(nome, PortOrigin::Stored), ChannelError);
    EXPECT_THROW(OutputChannel::open(nome, Encoding::Ansi, PortOrigin::Stored), ChannelError);
  }
  EXPECT_FALSE(std::filesystem::exists(pendente));
  EXPECT_EQ(read(existente), "x");
}

TEST_F(Channel, FileIsTruncatedAndLinesEndWithCrLf) {
  std::ofstream(ports / "f.txt") << "old content that is longer";
  auto canal = OutputChannel::open(port("f.txt"), Encoding::Ansi);
  canal->writeLine("açaí €");
  canal->writeLine("日本");
  canal->close();
  EXPECT_EQ(read(ports / "f.txt"), "a\xE7"
                                   "a\xED \x80\r\n??\r\n");
}

// A named pipe as a label port: with no reader the print fails at once with the port's words
// (mapped under [ports], or a stored name in the file-port folder), instead of waiting for a
// reader; a reader that leaves fails the next write with an error, never a signal that would
// end the plant's program.
TEST_F(Channel, ANamedPipePortNeverHoldsOrKillsTheStation) {
  const auto fifo = ports / "fila";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  useSettings("[ports]\nTSPRN = " + fifo.string() + "\n");
  templateLayout(1, "SELECT 'A1' AS L FROM dual", "^XA<<L>>^XZ");
  for (const std::string porta : {"TSPRN", "fila"}) {
    SCOPED_TRACE(porta);
    try {
      OutputChannel::open(porta, Encoding::Ansi, PortOrigin::Stored);
      ADD_FAILURE() << "opened without a reader";
    } catch (const ChannelError& e) {
      EXPECT_EQ(std::string(e.what()), "Não foi possível usar a porta " + porta + " da impressora: " + fifo.string() +
                                           ": ninguém lê esta porta (pipe sem leitor)");
    }
    TParametrosEtiquetaList nenhum;
    EXPECT_THROW(nenhum.ImprimirLayout(*db, porta, 1), std::runtime_error);
  }

  const int leitor = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(leitor, 0);
  auto canal = OutputChannel::open("fila", Encoding::Ansi, PortOrigin::Stored);
  canal->writeLine("antes");
  ::close(leitor);
  try {
    canal->writeLine("depois");
    ADD_FAILURE() << "wrote to a pipe without a reader";
  } catch (const ChannelError& e) {
    EXPECT_NE(std::string(e.what()).find("o leitor da porta a fechou"), std::string::npos) << e.what();
  }
  sigset_t pendentes;
  ::sigpending(&pendentes);
  EXPECT_EQ(sigismember(&pendentes, SIGPIPE), 0) << "a SIGPIPE was left pending";
}

// A serial printer port (a pseudo-terminal here): opened without waiting for carrier, set not to
// wait for it (CLOCAL), and the label reaches the line.
TEST_F(Channel, ASerialPortTakesTheLabelWithoutWaitingForCarrier) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string linha = ::ptsname(master);
  useSettings("[ports]\nCOM7 = " + linha + "\n");
  auto canal = OutputChannel::open("COM7", Encoding::Ansi, PortOrigin::Stored);
  canal->writeLine("ETQ");
  canal->close();
  std::string got;
  char buf[64];
  for (pollfd p{master, POLLIN, 0}; got.find('\n') == std::string::npos && ::poll(&p, 1, 2000) > 0;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got.substr(0, 3), "ETQ");
  const int fd = ::open(linha.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios t{};
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  EXPECT_NE(t.c_cflag & CLOCAL, 0U);
  ::close(fd);
  ::close(master);
}

// The default printer through a private printing service with a capture queue. Needs root to
// start the service; skipped elsewhere.
TEST_F(Channel, DefaultPrinterGetsAPlainTextJob) {
  const char* server = std::getenv("PCR1_TEST_CUPS_CAPTURE");
  if (server == nullptr)
    GTEST_SKIP() << "no private print service: set PCR1_TEST_CUPS_CAPTURE to the capture file of a queue that is "
                    "the default printer of CUPS_SERVER (.ci/run starts one when it runs as root)";
  std::filesystem::remove(server);
  auto canal = OutputChannel::open("TSPRN", Encoding::Ansi);
  canal->writeLine("LINHA 1");
  canal->writeLine("ção");
  canal->close();
  for (int i = 0; i < 100 && read(server).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(read(server), "LINHA 1\r\nção\r\n");
}

} // namespace
} // namespace pcr1::labels
