#include "labels/PngWriter.h"

#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pcr1::labels {

QImage StackLabels(const std::vector<QImage>& labels, int dpi) {
  if (labels.size() == 1) return labels.front();
  const int band = std::max(4, dpi / 16);
  int w = 1, h = 0;
  for (const auto& l : labels) {
    w = std::max(w, l.width());
    h += l.height() + band;
  }
  QImage out(w, std::max(1, h - band), QImage::Format_Grayscale8);
  out.fill(160);
  QPainter p(&out);
  int y = 0;
  for (const auto& l : labels) {
    p.drawImage(0, y, l);
    y += l.height() + band;
  }
  return out;
}

void WritePng(const QImage& image, const std::filesystem::path& file, int dpi) {
  // Grey bands stay grey; a label's dots are black or white.
  QImage out = image.convertToFormat(QImage::Format_Grayscale8);
  const int perMetre = static_cast<int>(std::lround(dpi / 0.0254));
  out.setDotsPerMeterX(perMetre);
  out.setDotsPerMeterY(perMetre);
  QImageWriter writer(QString::fromStdString(file.string()), "png");
  if (!writer.write(out))
    throw std::runtime_error("the preview cannot be written to " + file.string() + ": " +
                             writer.errorString().toStdString());
}

} // namespace pcr1::labels
