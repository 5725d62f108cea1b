// Framing a reader's stream: 1 MiB of ear-tag packets (STX, 15 digits, CR, as a barcode reader
// sends them, with a byte of noise between some), fed as the port hands it over (4 KiB reads)
// and in one burst. Each packet is converted to UTF-8 and handed over, as the station gets it.
//
// Goal: over 100 MB/s in 4 KiB reads, i.e. at most 10,000 us per MiB.

#include "peripherals/PacketFramer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kStream = 1 << 20;

const std::string& stream() {
  static const std::string s = [] {
    std::string out;
    out.reserve(kStream + 32);
    for (unsigned n = 0; out.size() < kStream; ++n) {
      if (n % 7 == 0) out += '\n';
      out += '\x02';
      const std::string digits = std::to_string(105000000000000ULL + n);
      out += digits;
      out += '\r';
    }
    out.resize(kStream);
    return out;
  }();
  return s;
}

void FramerStream(benchmark::State& state) {
  const std::string& s = stream();
  const auto chunk = static_cast<std::size_t>(state.range(0));
  std::size_t packets = 0;
  pcr1::peripherals::PacketFramer framer("\x02", "\r");
  const pcr1::peripherals::PacketFramer::Entrega count = [&packets](std::string&& p) {
    benchmark::DoNotOptimize(p.data());
    ++packets;
  };
  for (auto _ : state) {
    for (std::size_t at = 0; at < s.size(); at += chunk)
      framer.Feed(std::string_view(s).substr(at, std::min(chunk, s.size() - at)), count);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
  state.counters["packets"] = static_cast<double>(packets) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(FramerStream)->Arg(4096)->Arg(kStream)->Unit(benchmark::kMicrosecond);
