#pragma once

#include <benchmark/benchmark.h>

#include <exception>
#include <string>

namespace pcr1::bench {

// Runs a benchmark's body so that an exception (a login the server refuses, a server gone) fails
// that benchmark alone, with its reason, instead of ending the run before the goals are checked.
template <class Body> void guarded(benchmark::State& state, Body&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError((std::string("failed: ") + e.what()).c_str());
  }
}

} // namespace pcr1::bench
