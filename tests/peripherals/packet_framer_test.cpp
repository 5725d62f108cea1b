// Cutting reader streams into packets, burst by burst as the port hands them over.

#include "peripherals/PacketFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pcr1::peripherals::PacketFramer;

namespace {

// Feeds the bursts in order and collects each delivered packet. After every burst, it checks that
// the held bytes stay below kLimite, the bound the drop cases depend on.
std::vector<std::string> framed(PacketFramer& f, const std::vector<std::string>& bursts) {
  std::vector<std::string> out;
  for (const auto& b : bursts) {
    f.Feed(b, [&](std::string&& p) { out.push_back(std::move(p)); });
    EXPECT_LT(f.Pendente(), PacketFramer::kLimite);
  }
  return out;
}

// Framing strings, the bursts as the port hands them over, and the packets expected in order.
struct Caso {
  const char* nome;
  std::string inicio, fim;
  std::vector<std::string> rajadas;
  std::vector<std::string> pacotes;
};

} // namespace

TEST(PacketFramer, Streams) {
  // A thousand bytes of noise, below the limit on its own.
  const std::string ruido1000(1000, 'z');
  // The byte counts trace the limit. The start byte, 1021 bytes and the stop byte make 1023 and
  // are delivered. The start byte, 1000 plus 22 bytes and the stop byte make 1024 and are dropped,
  // as are 1023 noise bytes plus half a start string.
  const Caso casos[] = {
      {"text before the start is dropped",
       "\x02",
       "\r",
       {"lixo\x02"
        "123",
        "45\r"},
       {"12345"}},
      {"two packets in one burst",
       "\x02",
       "\r",
       {"\x02"
        "A1\r\x02"
        "B2\rresto"},
       {"A1", "B2"}},
      {"an empty stop string delivers nothing",
       "\x02",
       "",
       {"\x02"
        "A\r\x02"
        "B\r"},
       {}},
      {"an empty start string begins at once", "", "\r\n", {"A\r\nB\r", "\n"}, {"A", "B"}},
      {"delimiters split between bursts", "<<", ">>", {"x<", "<ab", "c>", ">"}, {"abc"}},
      {"matching is case-sensitive", "ST", "EN", {"stABen", "STxyEN"}, {"xy"}},
      {"a stop before the start does not count",
       "\x02",
       "\r",
       {"\r\x02"
        "AB\r"},
       {"AB"}},
      {"a stop overlapping the start does not count", "AB", "BA", {"ABA", "xBA"}, {"Ax"}},
      {"a start inside a packet is part of it",
       "\x02",
       "\r",
       {"\x02"
        "A\x02"
        "B\r"},
       {"A\x02"
        "B"}},
      {"an empty packet", "\x02", "\r", {"\x02\r"}, {""}},
      // Bytes are Windows-1252: "ç", "€" and a delimiter outside ASCII ("§" is 0xA7 there).
      {"code page bytes become UTF-8",
       "\xC2\xA7",
       "\r",
       {"\xA7"
        "A\xE7\x80\r"},
       {"A\xC3\xA7\xE2\x82\xAC"}},
      // Noise reaching the limit goes whole, with the half of a start string at its end.
      {"a full buffer is dropped whole", "<<", ">>", {std::string(1023, 'z') + "<", "<OK>>"}, {}},
      {"noise before a start is dropped as the start arrives",
       "\x02",
       "\r",
       {ruido1000, "\x02" + std::string(30, '9'), "\r"},
       {std::string(30, '9')}},
      {"a packet survives noise in the same burst", "\x02", "\r", {ruido1000 + "\x02" + "OK\r"}, {"OK"}},
      {"after the drop the next packet arrives",
       "\x02",
       "\r",
       {"\x02" + std::string(1100, '9'), "\r\x02"
                                         "NOVO\r"},
       {"NOVO"}},
      // The limit does not depend on how the port cut the stream.
      {"an oversized packet in one burst is dropped, the next one arrives",
       "\x02",
       "\r",
       {"\x02" + std::string(2000, '9') + "\r\x02" + "OK\r"},
       {"OK"}},
      {"a packet one byte under the limit arrives whole",
       "\x02",
       "\r",
       {"\x02" + std::string(1021, '8') + "\r"},
       {std::string(1021, '8')}},
      {"a packet reaching the limit over two bursts is dropped",
       "\x02",
       "\r",
       {"\x02" + std::string(1000, '7'), std::string(22, '7') + "\r"},
       {}},
  };
  // A fresh framer per case, so no case inherits bytes held by the previous one.
  for (const auto& c : casos) {
    PacketFramer f(c.inicio, c.fim);
    EXPECT_EQ(framed(f, c.rajadas), c.pacotes) << c.nome;
  }
}

// The stream ends inside a packet ("\x02" then "44"), so both framers must agree on three
// delivered packets, with the tail left waiting.
TEST(PacketFramer, ByteByByteIsTheSameAsOneBurst) {
  const std::string fluxo = "lixo\x02"
                            "111\r\x02"
                            "222\r??\x02"
                            "333\r\x02"
                            "44";
  PacketFramer inteiro("\x02", "\r"), picado("\x02", "\r");
  std::vector<std::string> bytes;
  for (const char c : fluxo) bytes.emplace_back(1, c);
  EXPECT_EQ(framed(inteiro, {fluxo}), framed(picado, bytes));
  // Three bytes: the held count includes the start string along with "44".
  EXPECT_EQ(picado.Pendente(), 3u) << "the unfinished packet waits";
}

TEST(PacketFramer, NewFramingStringsForgetWhatWasHeld) {
  PacketFramer f("\x02", "\r");
  framed(f, {"\x02"
             "meio"});
  // Replacing the stop string empties the held "\x02meio". The following "\r" then ends nothing,
  // while the unchanged start string opens "X", which "\n" closes.
  f.StopString("\n");
  EXPECT_EQ(f.Pendente(), 0u);
  EXPECT_EQ(framed(f, {"\r\x02"
                       "X\n"}),
            std::vector<std::string>{"X"});
}
