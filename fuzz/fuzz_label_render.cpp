// Printer-language streams reach the preview from layouts plant IT edits and from graphic files:
// any bytes. The renderer must end every one with pictures or its own error, never a crash, and
// never draw beyond the largest label it allows.

#include "labels/GraphicStore.h"
#include "labels/LabelRenderError.h"
#include "labels/LabelRenderer.h"
#include "labels/PaintingApplication.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Fontconfig keeps a few hundred bytes of its first font lookup unreachable for good: not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    pcr1::labels::EnsurePaintingApplication();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  // The first byte chooses the resolution; the rest is the stream.
  const int dpis[] = {203, 300, 600};
  const int dpi = dpis[data[0] % 3];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1); // NOLINT: bytes as text
  pcr1::labels::GraphicStore store;
  try {
    const auto r = pcr1::labels::RenderLabels(stream, dpi, store);
    for (const auto& l : r.labels)
      if (l.isNull() || l.width() > pcr1::labels::kMaxLabelWidthInches * dpi ||
          l.height() > pcr1::labels::kMaxLabelLengthInches * dpi)
        std::abort();
  } catch (const pcr1::labels::LabelRenderError&) {
    // Malformed input, reported as such.
  }
  return 0;
}
