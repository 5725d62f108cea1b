/*
 * Translates line settings between the enums and the words of the port settings file and setup
 * dialog, through small tables searched in both directions, and copies a reader's workstation
 * fields onto a PortSettings. Lookups are linear and exact. A value or word missing from its table
 * gives an empty word or no value, and the caller decides what to keep.
 */
#include "peripherals/PortSettings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pcr1::peripherals {

namespace {

constexpr std::array<std::pair<StopBits, const char*>, 3> kStopBits = {
    {{StopBits::One, "1"}, {StopBits::OnePointFive, "1.5"}, {StopBits::Two, "2"}}};
constexpr std::array<std::pair<Parity, const char*>, 5> kParity = {{{Parity::None, "None"},
                                                                    {Parity::Odd, "Odd"},
                                                                    {Parity::Even, "Even"},
                                                                    {Parity::Mark, "Mark"},
                                                                    {Parity::Space, "Space"}}};
constexpr std::array<std::pair<FlowControl, const char*>, 3> kFlow = {
    {{FlowControl::Hardware, "Hardware"}, {FlowControl::Software, "Software"}, {FlowControl::None, "None"}}};

template <typename Table, typename E> std::string wordOf(const Table& table, E value) {
  for (const auto& [v, word] : table)
    if (v == value) return word;
  return {};
}

// Comparison is case-sensitive, so "none" is not "None". E cannot be deduced from the arguments,
// so callers name it.
template <typename E, typename Table> std::optional<E> valueOf(const Table& table, const std::string& word) {
  for (const auto& [v, w] : table)
    if (word == w) return v;
  return std::nullopt;
}

} // namespace

const std::vector<int>& baudRates() {
  // Built once on first call and returned by reference, so callers may keep the reference.
  static const std::vector<int> rates = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                         19200, 38400, 56000, 57600, 115200, 128000, 256000};
  return rates;
}

std::string stopBitsWord(StopBits s) { return wordOf(kStopBits, s); }
std::string parityWord(Parity p) { return wordOf(kParity, p); }
std::string flowControlWord(FlowControl f) { return wordOf(kFlow, f); }
std::optional<StopBits> stopBitsFromWord(const std::string& w) { return valueOf<StopBits>(kStopBits, w); }
std::optional<Parity> parityFromWord(const std::string& w) { return valueOf<Parity>(kParity, w); }
std::optional<FlowControl> flowControlFromWord(const std::string& w) { return valueOf<FlowControl>(kFlow, w); }

void applyReaderFields(PortSettings& port, const std::string& porta, int bitsSegundos, int bitsDados, double bitsParada,
                       TParidadePeriferico paridade, TControleFluxo controleFluxo) {
  // The name is copied even when empty.
  port.Port = porta;
  // Narrower than baudRates(): a stored 110 or 115200 leaves the port's rate as it was.
  constexpr std::array<int, 6> kLeitor = {2400, 4800, 9600, 14400, 19200, 38400};
  if (std::find(kLeitor.begin(), kLeitor.end(), bitsSegundos) != kLeitor.end()) port.BaudRate = bitsSegundos;
  if (bitsDados >= 5 && bitsDados <= 8) port.DataBits = bitsDados;
  // Exact comparisons: 1.0 gives One and 1.5 gives OnePointFive, while 2.0, 0 or 1.25 all give
  // Two.
  port.stopBits = bitsParada == 1.0 ? StopBits::One : bitsParada == 1.5 ? StopBits::OnePointFive : StopBits::Two;
  // Neither switch has a default, so a value outside the listed enumerators leaves that field
  // unchanged.
  switch (paridade) {
  case TParidadePeriferico::ppNenhum: port.parity = Parity::None; break;
  case TParidadePeriferico::ppPar: port.parity = Parity::Even; break;
  case TParidadePeriferico::ppImpar: port.parity = Parity::Odd; break;
  case TParidadePeriferico::ppMarca: port.parity = Parity::Mark; break;
  case TParidadePeriferico::ppEspaco: port.parity = Parity::Space; break;
  }
  switch (controleFluxo) {
  case TControleFluxo::cfNenhum: port.flowControl = FlowControl::None; break;
  case TControleFluxo::cfHardware: port.flowControl = FlowControl::Hardware; break;
  case TControleFluxo::cfSoftware: port.flowControl = FlowControl::Software; break;
  }
}

} // namespace pcr1::peripherals
