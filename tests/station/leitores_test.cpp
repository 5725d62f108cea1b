// Serial readers on pseudo-terminals: the station opens them from the workstation row (the
// port map of the settings file names the devices) and the headless host delivers their
// packets.

#include "StationFixture.h"

#include "peripherals/PortSettingsFile.h"
#include "peripherals/PseudoTerminal.h"
#include "peripherals/ReaderPort.h"
#include "peripherals/TempFolder.h"
#include "station/HeadlessStation.h"
#include "support/ScopedSettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

using namespace pcr1;
using namespace pcr1::station;
using database::DateTime;
using testsupport::PseudoTerminal;

// Fixture whose port map points COM7 at pty1 and COM8 at pty2. The headless driver writes one JSON
// state line per event into `out`. abre must run before any test uses driver, f, db or lote.
class LeitoresTest : public testsupport::StationFixture {
protected:
  testsupport::TempFolder temporaria{true}; // PORT.INI lands in here
  PseudoTerminal pty1, pty2;
  std::unique_ptr<testsupport::ScopedSettings> portas;
  // Collects the driver's output. Tests clear it with out.str("") so that linhas counts only the
  // lines written after that point.
  std::ostringstream out;
  std::unique_ptr<HeadlessStation> driver;
  std::unique_ptr<TF_PontoControleRastreabilidade1> f;
  testsupport::LotIds lote;

  // A row with reader 1 on COM7 (the first pseudo-terminal), framed by STX and CR; `outras`
  // change or add columns.
  static testsupport::Row leitorSerial(const testsupport::Row& outras = {}) {
    // Ten columns: the serial reader is on, and packets start with STX and end with CR at 9600
    // baud, 8 data bits and 1 stop bit.
    testsupport::Row r = {{"TERMINAL_SEM_PORTA_SERIAL", 0}, {"TIPO_LEITOR", "S"},
                          {"PORTA_LEITOR", "COM7"},         {"STRING_INICIO_LEITOR", "\x02"},
                          {"STRING_FIM_LEITOR", "\r"},      {"BITS_SEGUNDOS_LEITOR", 9600},
                          {"BITS_DADOS_LEITOR", 8},         {"BITS_PARADA_LEITOR", 1},
                          {"PARIDADE_LEITOR", "NENHUM"},    {"CONTROLE_FLUXO_LEITOR", "NENHUM"}};
    // An override whose column already exists replaces it in place; any other is appended. For
    // example, {{"PORTA_LEITOR", "COM99"}} only moves the port, while ATIVA_LEITOR_2 is added at
    // the end.
    for (const auto& [coluna, valor] : outras) {
      // The lambda captures `coluna` by an init-capture because a structured binding cannot be
      // captured directly before C++20.
      const auto it = std::find_if(r.begin(), r.end(), [&coluna = coluna](const auto& c) { return c.first == coluna; });
      if (it != r.end())
        it->second = valor;
      else
        r.emplace_back(coluna, valor);
    }
    return r;
  }

  // The order matters: the port map is written before FormShow opens the readers, and the company,
  // the lot and the workstation row exist before the connection and form that read them.
  TF_PontoControleRastreabilidade1& abre(const testsupport::Row& estacao) {
    portas = std::make_unique<testsupport::ScopedSettings>(
        plant.dir() / "pcr1.conf", "[ports]\nCOM7 = " + pty1.path() + "\nCOM8 = " + pty2.path() + "\n");
    company();
    testsupport::LotOptions o;
    o.date = DateTime::now().date();
    // Two documents, because the tests use lote.numbers[0] and lote.numbers[1].
    o.documents = 2;
    lote = plant.addLot(o);
    workstation(estacao);
    db = plant.connect(1);
    driver = std::make_unique<HeadlessStation>(out);
    f = std::make_unique<TF_PontoControleRastreabilidade1>(*db, driver->dialogs(), *driver);
    // The form is attached to the driver before FormShow, so the readers it opens there are
    // watched by the driver.
    driver->attach(*f);
    f->FormShow();
    return *f;
  }

  // Lets the readers' packets in until `count` were delivered (or nothing more comes).
  int entrega(int count) {
    int n = 0;
    // This makes at most 50 passes of deliverReady(100), so a packet that never comes ends the
    // loop instead of hanging it. The total can exceed `count` if one pass delivers several
    // packets.
    for (int vez = 0; n < count && vez < 50; ++vez) n += driver->deliverReady(100);
    return n;
  }

  std::vector<std::string> linhas() const {
    std::vector<std::string> out_;
    std::istringstream in(out.str());
    // getline drops the final newline, so the result has no empty trailing line.
    for (std::string l; std::getline(in, l);) out_.push_back(l);
    return out_;
  }

  // readPortSection takes the folder and the file name separately, hence portIni().parent_path()
  // at the call sites.
  std::filesystem::path portIni() const { return temporaria.path() / "TORVELIN" / "PORT.INI"; }
};

TEST_F(LeitoresTest, PacketsOfTheBarcodeReaderReachTheDispatcherOneEventEach) {
  auto& t = abre(leitorSerial());
  ASSERT_TRUE(t.ComPort.Connected());
  EXPECT_EQ(t.ComLed1.color, clLime);
  EXPECT_FALSE(t.ComPortRFID.Connected());
  driver->dialogs().queueAnswer(std::to_string(lote.lot));
  t.KeyDown(VK_F3, {});
  ASSERT_TRUE(t.operacaoTela.selecionouLoteAbate);
  // Clears the lot-selection output, so only the two packet lines are counted below.
  out.str("");

  // Noise, then the ear tag and a sex code in one burst.
  pty1.send("\x18\x02" + lote.numbers[0] +
            "\r\x02"
            "S2\r");
  // The 0x18 before the first STX is outside any frame. The burst yields exactly two packets, one
  // event each.
  EXPECT_EQ(entrega(2), 2);
  EXPECT_TRUE(t.operacaoTela.leuBrinco) << t.lblMensagem.caption;
  EXPECT_EQ(t.edtBrinco.text, lote.numbers[0]);
  EXPECT_EQ(t.operacaoTela.brincoManual, 0);
  EXPECT_EQ(t.edtSexo.text, "F");
  const auto l = linhas();
  ASSERT_EQ(l.size(), 2u) << "a state line after each packet";
  EXPECT_EQ(nlohmann::json::parse(l[0])["fields"]["edtBrinco"], lote.numbers[0]);
  // The first line is taken before the sex code arrives, so edtSexo still shows the document's
  // "M". Only after the second packet does it become "F".
  EXPECT_EQ(nlohmann::json::parse(l[0])["fields"]["edtSexo"], "M") << "the document's, before the sex code";

  // Closing releases COM7 and writes the port's settings to the ComPort section of PORT.INI.
  t.FormClose();
  EXPECT_FALSE(t.ComPort.Connected());
  EXPECT_EQ(t.ComLed1.color, clGray);
  EXPECT_TRUE(peripherals::PortaDisponivel("COM7"));
  const auto salvo = peripherals::readPortSection(portIni().parent_path(), "PORT.INI", "ComPort");
  ASSERT_TRUE(salvo) << "closing saves the port's settings";
  EXPECT_EQ(salvo->Port, "COM7");
}

TEST_F(LeitoresTest, ControlCharactersAroundACodeAreBlanks) {
  auto& t = abre(leitorSerial());
  driver->dialogs().queueAnswer(std::to_string(lote.lot));
  t.KeyDown(VK_F3, {});
  pty1.send("\x02" + lote.numbers[0] + "\r");
  ASSERT_EQ(entrega(1), 1);
  ASSERT_TRUE(t.operacaoTela.leuBrinco);
  // A reader configured to end its codes with a Tab sends it inside the packet.
  pty1.send("\x02"
            "F6\t\r");
  ASSERT_EQ(entrega(1), 1);
  EXPECT_EQ(t.operacaoTela.atalhoAcionado, VK_F6) << "the age step, not a badge \"F6\"";
  EXPECT_EQ(t.focused, "edtIdade");
  // After the prefix "I", the Tab and the 0x0B around "3" are trimmed too.
  pty1.send("\x02\tI\x0b"
            "3\r");
  ASSERT_EQ(entrega(1), 1);
  EXPECT_EQ(t.edtIdade.text, "3") << "the rest after a prefix is trimmed the same way";
}

TEST_F(LeitoresTest, TheRfidReaderFeedsTheRfidField) {
  // Reader 2 keeps the packet reader's start string (empty) when the row's is empty.
  auto& t = abre({{"TERMINAL_SEM_PORTA_SERIAL", 0},
                  {"ATIVA_LEITOR_2", 1},
                  {"TIPO_LEITOR_2", "S"},
                  {"PORTA_LEITOR_2", "COM8"},
                  {"STRING_FIM_LEITOR_2", "\r\n"}});
  // The row has no TIPO_LEITOR, so reader 1 stays off the serial port while reader 2 opens on COM8
  // (pty2).
  ASSERT_TRUE(t.ComPortRFID.Connected());
  EXPECT_EQ(t.ComLedRFID.color, clLime);
  EXPECT_FALSE(t.ComPort.Connected()) << "reader 1 is a keyboard wedge";
  pty2.send("982000123456789\r\n");
  EXPECT_EQ(entrega(1), 1);
  // The expected value comes from the form's own normaliser, so this test does not fix the RFID
  // format.
  EXPECT_EQ(t.edtIdentificadorRFID.text,
            TF_PontoControleRastreabilidade1::NormalizaIdentificadorRFID("982000123456789"));
}

TEST_F(LeitoresTest, NoSerialPortOnTheTerminalOpensNothing) {
  // TERMINAL_SEM_PORTA_SERIAL = 1 overrides the default 0 and keeps both readers closed, even with
  // reader 2 switched on.
  auto& t = abre(leitorSerial(
      {{"TERMINAL_SEM_PORTA_SERIAL", 1}, {"ATIVA_LEITOR_2", 1}, {"TIPO_LEITOR_2", "S"}, {"PORTA_LEITOR_2", "COM8"}}));
  EXPECT_FALSE(t.ComPort.Connected());
  EXPECT_FALSE(t.ComPortRFID.Connected());
  EXPECT_TRUE(peripherals::PortaDisponivel("COM7"));
  EXPECT_TRUE(peripherals::PortaDisponivel("COM8"));
  t.FormClose();
  EXPECT_FALSE(std::filesystem::exists(portIni())) << "nothing opened, nothing saved";
}

TEST_F(LeitoresTest, AMissingPortWarnsOnceAndTheKeyboardStillWorks) {
  auto& t = abre(leitorSerial({{"PORTA_LEITOR", "COM99"}}));
  // The lambda clears `out`, asks the driver for a single state line and returns it for parsing.
  const auto s = nlohmann::json::parse([&] {
    out.str("");
    driver->handleLine("state");
    return out.str();
  }());
  ASSERT_EQ(s["dialogs"].size(), 1u);
  EXPECT_EQ(s["dialogs"][0]["title"], ".:: Advertência ::.");
  EXPECT_EQ(s["dialogs"][0]["text"], "Porta de Comunicação parametrizada \"COM99\" não existe ou está indisponível.");
  EXPECT_FALSE(t.ComPort.Connected());
  EXPECT_EQ(t.ComLed1.color, clGray);

  driver->dialogs().queueAnswer(std::to_string(lote.lot));
  t.KeyDown(VK_F3, {});
  // A "wedge" input line types the code as keyboard input, which still fills the ear tag with the
  // port closed.
  driver->handleLine("wedge " + lote.numbers[1]);
  EXPECT_EQ(t.edtBrinco.text, lote.numbers[1]);
}

TEST_F(LeitoresTest, TheSetupButtonReopensWithTheChosenSettings) {
  auto& t = abre(leitorSerial());
  ASSERT_TRUE(t.ComPort.Connected());
  // The answer carries port COM8 and parity Even, which the checks below read back from
  // ComPort.Settings.
  driver->dialogs().queueAnswer("COM8|19200|7|2|Even|None");
  t.B_PortaClick();
  EXPECT_TRUE(t.ComPort.Connected());
  EXPECT_EQ(t.ComLed1.color, clLime);
  EXPECT_EQ(t.ComPort.Settings.Port, "COM8");
  EXPECT_EQ(t.ComPort.Settings.parity, peripherals::Parity::Even);
  EXPECT_TRUE(peripherals::PortaDisponivel("COM7")) << "the old port was let go";
  const auto salvo = peripherals::readPortSection(portIni().parent_path(), "PORT.INI", "ComPort");
  ASSERT_TRUE(salvo);
  // The whole saved section must equal the live settings, not just the port.
  EXPECT_EQ(*salvo, t.ComPort.Settings);

  pty2.send("\x02"
            "F3\r");
  EXPECT_EQ(entrega(1), 1) << "packets come from the new port, framed as before";

  // A port that cannot be opened: nothing said, the light tells.
  const auto antes = driver->dialogs().shown().size();
  driver->dialogs().queueAnswer("COM99");
  t.B_PortaClick();
  EXPECT_FALSE(t.ComPort.Connected());
  EXPECT_EQ(t.ComLed1.color, clGray);
  ASSERT_EQ(driver->dialogs().shown().size(), antes + 1);
  EXPECT_EQ(driver->dialogs().shown().back().kind, "port setup");
}

TEST_F(LeitoresTest, TheHeadlessLoopDeliversPacketsBetweenInputLines) {
  auto& t = abre(leitorSerial());
  pty1.send("\x02"
            "F3\r");
  // Waiting until the reader fd is readable means the packet is already pending when run starts,
  // which makes the line count deterministic.
  ASSERT_TRUE(PseudoTerminal::waitReadable(t.ComPort.fd()));
  int canal[2];
  ASSERT_EQ(::pipe(canal), 0);
  const std::string entrada = "state\n";
  ASSERT_EQ(::write(canal[1], entrada.data(), entrada.size()), static_cast<ssize_t>(entrada.size()));
  ::close(canal[1]);
  out.str("");
  driver->run(canal[0]);
  ::close(canal[0]);
  const auto l = linhas();
  ASSERT_EQ(l.size(), 3u) << out.str();
  EXPECT_EQ(nlohmann::json::parse(l[1])["step"], VK_F3) << "the packet's line";
  EXPECT_EQ(nlohmann::json::parse(l[1])["dialogs"][0]["kind"], "lot search");
}

TEST_F(LeitoresTest, AReaderThatGoesAwayIsClosed) {
  auto& t = abre(leitorSerial());
  pty1.send("\x02"
            "F3\r");
  EXPECT_EQ(entrega(1), 1);
  pty1.closeMaster(); // unplugged
  // After the master closes, the wait ends with nothing delivered and the port is closed. The
  // later zero-timeout call returns 0 because the port is no longer watched.
  EXPECT_EQ(driver->deliverReady(5000), 0);
  EXPECT_FALSE(t.ComPort.Connected());
  EXPECT_EQ(t.ComLed1.color, clGray);
  EXPECT_EQ(driver->deliverReady(0), 0) << "no longer watched";
}
