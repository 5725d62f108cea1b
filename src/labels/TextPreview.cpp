#include "labels/TextPreview.h"

#include "labels/LabelFonts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pcr1::labels {

QImage RenderTextLines(const std::vector<std::string>& lines, int dpi) {
  // Plain text pages: 10 characters and 6 lines to the inch, a quarter inch of margin.
  const double cellW = dpi / 10.0, lineH = dpi / 6.0, margin = dpi / 4.0;
  std::size_t widest = 1;
  for (const auto& l : lines)
    widest = std::max<std::size_t>(widest, static_cast<std::size_t>(QString::fromUtf8(l.c_str()).size()));
  // Wider or longer than a page of 200 columns and 500 lines is cut: a page never holds more.
  const std::size_t columns = std::min<std::size_t>(widest, 200), rows = std::min<std::size_t>(lines.size(), 500);
  const int w = static_cast<int>(std::ceil(2 * margin + static_cast<double>(columns) * cellW));
  const int h = static_cast<int>(std::ceil(2 * margin + static_cast<double>(std::max<std::size_t>(rows, 1)) * lineH));
  QImage image(w, h, QImage::Format_Grayscale8);
  image.fill(255);
  LabelFonts fonts(dpi);
  // A monospace cell of the page's pitch, its glyphs a little shorter than the line.
  const LabelFont& font = fonts.font('0', static_cast<int>(lineH * 0.8), static_cast<int>(cellW));
  LabelFont mono = font;
  mono.font.setFamily(QStringLiteral("DejaVu Sans Mono"));
  mono.font.setBold(false);
  mono.font.setStyleHint(QFont::Monospace);
  mono.scaleX = cellW / std::max(1.0, QFontMetricsF(mono.font).horizontalAdvance(QLatin1Char('M')));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (std::size_t i = 0; i < rows; ++i) {
    QString text = QString::fromUtf8(lines[i].c_str());
    text.truncate(static_cast<qsizetype>(columns));
    p.fillPath(LabelFonts::path(mono, text).translated(margin, margin + static_cast<double>(i) * lineH + mono.ascent),
               Qt::black);
  }
  return image;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

} // namespace pcr1::labels
