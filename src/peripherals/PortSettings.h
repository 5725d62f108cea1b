#pragma once

#include "peripherals/TParametrizacaoPeriferico.h"

#include <optional>
#include <string>
#include <vector>

namespace pcr1::peripherals {

enum class StopBits { One, OnePointFive, Two };
enum class Parity { None, Odd, Even, Mark, Space };
enum class FlowControl { None, Hardware, Software };

// A serial port's line settings, as the setup dialog and the port settings file show them.
// The defaults are a reader port's before anything configures it.
struct PortSettings {
  std::string Port = "COM1";
  int BaudRate = 9600;
  int DataBits = 8;
  StopBits stopBits = StopBits::One;
  Parity parity = Parity::None;
  FlowControl flowControl = FlowControl::None;

  friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// The words of the port settings file and of the setup dialog.
const std::vector<int>& baudRates(); // the listed rates; any other is a custom one
std::string stopBitsWord(StopBits s);
std::string parityWord(Parity p);
std::string flowControlWord(FlowControl f);
std::optional<StopBits> stopBitsFromWord(const std::string& word);
std::optional<Parity> parityFromWord(const std::string& word);
std::optional<FlowControl> flowControlFromWord(const std::string& word);

// A reader's fields of the workstation row applied to a port: the name always; the baud rate
// only when it is 2400, 4800, 9600, 14400, 19200 or 38400 and the data bits only from 5 to 8
// (otherwise the port keeps what it had); 1 stop bit, 1.5, or two for any other number.
void applyReaderFields(PortSettings& port, const std::string& porta, int bitsSegundos, int bitsDados, double bitsParada,
                       TParidadePeriferico paridade, TControleFluxo controleFluxo);

} // namespace pcr1::peripherals
