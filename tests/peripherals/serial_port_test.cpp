// Real ports: pseudo-terminals stand in for the readers, written from their master side.

#include "peripherals/PacketFramer.h"
#include "peripherals/PseudoTerminal.h"
#include "peripherals/ReaderPort.h"
#include "peripherals/SerialPort.h"
#include "peripherals/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace pcr1::peripherals;
using pcr1::testsupport::PseudoTerminal;
using pcr1::testsupport::TempFolder;

namespace {

// Reads until `count` packets came or nothing more arrives.
std::vector<std::string> pacotes(SerialPort& porta, PacketFramer& f, std::size_t count) {
  // Stops at count packets, when waitReadable reports nothing more, or when ReadAvailable fails.
  // Every chunk goes into the same framer.
  std::vector<std::string> out;
  while (out.size() < count && PseudoTerminal::waitReadable(porta.fd())) {
    std::string bytes;
    if (!porta.ReadAvailable(bytes)) break;
    f.Feed(bytes, [&](std::string&& p) { out.push_back(std::move(p)); });
  }
  return out;
}

} // namespace

TEST(ReaderPort, NamesToDevices) {
  const std::map<std::string, std::string> mapa = {{"COM3", "/dev/serial/by-id/usb-Leitor"},
                                                   {"LEITOR", "/dev/ttyACM0"}};
  // Map names match regardless of case. An unmapped COMn becomes /dev/ttyS(n-1), so COM12 gives
  // /dev/ttyS11. An absolute /dev path passes through unchanged. COM0, a non-numeric suffix, a
  // bare device name and the empty string give nullopt.
  const std::pair<const char*, std::optional<std::string>> casos[] = {
      {"COM3", "/dev/serial/by-id/usb-Leitor"},
      {"com3", "/dev/serial/by-id/usb-Leitor"},
      {"leitor", "/dev/ttyACM0"},
      {"COM1", "/dev/ttyS0"},
      {"COM12", "/dev/ttyS11"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"COM0", std::nullopt},
      {"COMX", std::nullopt},
      {"ttyUSB0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [nome, esperado] : casos) EXPECT_EQ(resolveReaderPort(nome, mapa), esperado) << nome;
}

TEST(SerialPort, ReadsFramedPacketsFromAPseudoTerminal) {
  PseudoTerminal leitor;
  SerialPort porta("ComPort");
  porta.Settings.Port = leitor.path();
  porta.Settings.BaudRate = 14400; // no constant for it: set through the free-rate call
  porta.Open();
  ASSERT_TRUE(porta.Connected());
  // Cleared before anything is sent, so nothing already in the line gets framed.
  porta.ClearBuffers();
  // Packets start at \x02 and end at \r. The bytes before the first start mark form no packet.
  PacketFramer f("\x02", "\r");
  leitor.send("ru\xED"
              "do\x02"
              "105001234567890\r\x02"
              "S1\r\x02"
              "Cora\xE7\xE3o\r");
  // The third packet does not come back as the same bytes that were sent, as the expected string
  // shows.
  EXPECT_EQ(pacotes(porta, f, 3), (std::vector<std::string>{"105001234567890", "S1", "Cora\xC3\xA7\xC3\xA3o"}));

  // The reader goes away: the port says so instead of reading nothing for ever.
  leitor.closeMaster();
  // Once the master side closes, the port turns readable. ReadAvailable then returns false, so a
  // read loop like pacotes can end.
  ASSERT_TRUE(PseudoTerminal::waitReadable(porta.fd()));
  std::string resto;
  EXPECT_FALSE(porta.ReadAvailable(resto));
}

TEST(SerialPort, APortHeldElsewhereIsNotAvailable) {
  PseudoTerminal leitor;
  // A path counts as available only while no SerialPort holds it open. A second Open on the same
  // path throws, so the hold is exclusive.
  EXPECT_TRUE(PortaDisponivel(leitor.path()));
  SerialPort porta("ComPort");
  porta.Settings.Port = leitor.path();
  porta.Open();
  EXPECT_FALSE(PortaDisponivel(leitor.path())) << "held by the station's own reader";
  SerialPort outra("ComPortRFID");
  outra.Settings.Port = leitor.path();
  EXPECT_THROW(outra.Open(), SerialPortError);
  porta.Close();
  EXPECT_TRUE(PortaDisponivel(leitor.path())) << "free again once closed";

  TempFolder tmp;
  std::ofstream(tmp.path() / "arquivo") << "x";
  // A regular file, a missing path and a name with no device all count as unavailable. Open on a
  // plain file throws and leaves the port unconnected.
  EXPECT_FALSE(PortaDisponivel((tmp.path() / "arquivo").string())) << "a plain file is no port";
  EXPECT_FALSE(PortaDisponivel((tmp.path() / "nada").string()));
  EXPECT_FALSE(PortaDisponivel("LPT1"));
  outra.Settings.Port = (tmp.path() / "arquivo").string();
  EXPECT_THROW(outra.Open(), SerialPortError);
  EXPECT_FALSE(outra.Connected());
}
