// Reader streams of any bytes under any framing strings, in bursts of any size: the framer must
// never crash, never hold kLimite bytes or more between bursts, and hand over valid UTF-8.

#include "peripherals/PacketFramer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t extra = b < 0x80                 ? 0
                              : b >= 0xC2 && b <= 0xDF ? 1
                              : b >= 0xE0 && b <= 0xEF ? 2
                              : b >= 0xF0 && b <= 0xF4 ? 3
                                                       : 9;
    if (extra == 9 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

} // namespace

// Input: start length (0-3), stop length (0-3), burst size, the two strings, then the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t inicio = data[0] % 4, fim = data[1] % 4, rajada = data[2] + 1u;
  std::string_view resto(reinterpret_cast<const char*>(data) + 3, size - 3);
  if (resto.size() < inicio + fim) return 0;
  pcr1::peripherals::PacketFramer framer(resto.substr(0, inicio), resto.substr(inicio, fim));
  resto.remove_prefix(inicio + fim);
  const pcr1::peripherals::PacketFramer::Entrega entrega = [](std::string&& pacote) {
    if (!validUtf8(pacote)) std::abort();
  };
  while (!resto.empty()) {
    const auto parte = resto.substr(0, rajada);
    resto.remove_prefix(parte.size());
    framer.Feed(parte, entrega);
    if (framer.Pendente() >= pcr1::peripherals::PacketFramer::kLimite) std::abort();
  }
  return 0;
}
