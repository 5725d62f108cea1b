#pragma once

// Renders what a label printer would print from the printer-language stream the layout engine
// sends: one picture per label (^XA ... ^XZ), at the printer's resolution, one dot per pixel.
// Needs a QGuiApplication for its fonts (EnsurePaintingApplication).

#include "labels/GraphicStore.h"

#include <QImage>

#include <string>
#include <string_view>
#include <vector>

namespace pcr1::labels {

struct RenderedLabels {
  std::vector<QImage> labels;       // Format_Grayscale8: black dots on white
  std::vector<std::string> skipped; // commands the preview does not draw, once each ("^MC")
  std::vector<std::string> notes;   // what was drawn differently from the stream's asking
};

// Downloads in the stream go to `store` (and stay there, as in the printer's memory); recalls
// draw from it. Raises LabelRenderError for malformed input.
RenderedLabels RenderLabels(std::string_view stream, int dpi, GraphicStore& store);

// The largest label the preview draws, in inches; larger sizes are cut to it (with a note).
inline constexpr double kMaxLabelWidthInches = 8.5;
inline constexpr double kMaxLabelLengthInches = 20;

} // namespace pcr1::labels
