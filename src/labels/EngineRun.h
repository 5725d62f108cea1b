#pragma once

#include <optional>
#include <string>

namespace pcr1::labels {

// How one run of the layout engine differs from a print. A preview draws what a print would
// send and writes nothing to the plant: no usage date for the layout, and the resolution it is
// asked to draw instead of the workstation's, so it never takes the plant's write lock.
struct EngineRun {
  // The layout's usage date is written (a print); false for a preview.
  bool stampsUsage = true;
  // RESOLUCAO_IMPRESSORA_ZEBRA for this run ("1", "2", "3"); the workstation's row when absent.
  std::optional<std::string> resolucao;

  static EngineRun Preview(std::optional<std::string> resolucao) { return {false, std::move(resolucao)}; }
};

} // namespace pcr1::labels
