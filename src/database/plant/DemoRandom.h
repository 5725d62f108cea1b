#pragma once

// The demo's random numbers: a fixed algorithm (splitmix64), so a seed gives the same plant on
// every machine and with every standard library.

#include <cassert>
#include <cstdint>
#include <initializer_list>

namespace pcr1::database::plant::demo {

class DemoRandom {
public:
  explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. n-1 (n > 0)
  int below(int n) {
    assert(n > 0);
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
  }
  // lo .. hi, both included
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  // true with the given chance in a thousand
  bool perMille(int chance) { return below(1000) < chance; }
  // An index chosen by weight.
  int weighted(std::initializer_list<int> weights) {
    int total = 0;
    for (const int w : weights) total += w;
    int pick = below(total), i = 0;
    for (const int w : weights) {
      if (pick < w) return i;
      pick -= w;
      ++i;
    }
    return i - 1;
  }

private:
  std::uint64_t state_;
};

} // namespace pcr1::database::plant::demo
