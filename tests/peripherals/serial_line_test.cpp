// From the workstation row's reader fields to the line settings the device gets.

#include "peripherals/PortSettings.h"
#include "peripherals/SerialLine.h"
#include "peripherals/TParametrizacaoPeriferico.h"

#include <gtest/gtest.h>

using namespace pcr1::peripherals;

namespace {

struct Caso {
  const char* paridade; // the column's word
  double bitsParada;
  int bitsDados;
  int bitsSegundos;
  const char* fluxo;
  // expected
  tcflag_t cflagLigado, cflagDesligado, iflagLigado;
  int baud, dados;
};

constexpr tcflag_t kParidade = PARENB | PARODD | CMSPAR;

} // namespace

TEST(SerialLine, ReaderFieldsToTerminalSettings) {
  // The port starts at 9600 and 8 data bits; values off the lists leave them so.
  const Caso casos[] = {
      {"NENHUM", 1.0, 8, 9600, "NENHUM", CS8, kParidade | CSTOPB | CRTSCTS, 0, 9600, 8},
      {"par", 1.0, 7, 4800, "HARDWARE", CS7 | PARENB | CRTSCTS, PARODD | CMSPAR | CSTOPB, 0, 4800, 7},
      {"\xC3\x8DMPAR", 2.0, 8, 19200, "SOFTWARE", PARENB | PARODD | CSTOPB, CMSPAR, IXON | IXOFF, 19200, 8},
      {"\xC3\xADmpar", 1.0, 8, 9600, "NENHUM", PARENB | PARODD, CMSPAR, 0, 9600, 8}, // lower case, accented
      {"IMPAR", 1.0, 8, 9600, "NENHUM", PARENB | CMSPAR, PARODD, 0, 9600, 8},        // no accent: space
      {"", 1.0, 8, 9600, "", PARENB | CMSPAR, PARODD | CRTSCTS, 0, 9600, 8},         // empty: space
      {"MARCA", 1.5, 5, 38400, "?", CS5 | PARENB | CMSPAR | PARODD | CSTOPB, CRTSCTS, 0, 38400, 5},
      {"NENHUM", 0.0, 9, 115200, "NENHUM", CS8 | CSTOPB, kParidade, 0, 9600, 8}, // 0 stop bits: two
      {"NENHUM", 2.0, 4, 57600, "NENHUM", CS8 | CSTOPB, kParidade, 0, 9600, 8},
  };
  for (const auto& c : casos) {
    PortSettings porta;
    applyReaderFields(porta, "COM3", c.bitsSegundos, c.bitsDados, c.bitsParada, paridadeDe(c.paridade),
                      controleFluxoDe(c.fluxo));
    EXPECT_EQ(porta.Port, "COM3");
    EXPECT_EQ(porta.BaudRate, c.baud) << c.paridade << " " << c.bitsSegundos;
    EXPECT_EQ(porta.DataBits, c.dados) << c.bitsDados;
    termios t{};
    toTermios(porta, t);
    EXPECT_EQ(t.c_cflag & c.cflagLigado, c.cflagLigado) << c.paridade << " " << c.bitsParada;
    EXPECT_EQ(t.c_cflag & c.cflagDesligado, 0u) << c.paridade << " " << c.bitsParada;
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.iflagLigado) << c.fluxo;
    const tcflag_t tamanhos[] = {CS5, CS6, CS7, CS8};
    EXPECT_EQ(t.c_cflag & CSIZE, tamanhos[c.dados - 5]) << c.bitsDados;
    EXPECT_EQ(cfgetispeed(&t), *standardSpeed(c.baud));
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  }
}

TEST(SerialLine, StopBitsWordsAndRatesWithoutAConstant) {
  PortSettings porta;
  for (const auto& [bits, esperado] : {std::pair{1.0, StopBits::One},
                                       {1.5, StopBits::OnePointFive},
                                       {2.0, StopBits::Two},
                                       {0.0, StopBits::Two},
                                       {3.0, StopBits::Two}}) {
    applyReaderFields(porta, "COM1", 0, 0, bits, TParidadePeriferico::ppNenhum, TControleFluxo::cfNenhum);
    EXPECT_EQ(porta.stopBits, esperado) << bits;
  }
  // 14400 is a reader rate the terminal interface has no constant for: it is kept, and the
  // speed is left for the free-rate call.
  applyReaderFields(porta, "COM1", 14400, 8, 1, TParidadePeriferico::ppNenhum, TControleFluxo::cfNenhum);
  EXPECT_EQ(porta.BaudRate, 14400);
  EXPECT_FALSE(standardSpeed(14400));
  termios t{};
  cfsetispeed(&t, B1200);
  toTermios(porta, t);
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B1200));
}
