#pragma once

// Reading a preview back: the bar codes libzbar finds in a picture, and where its ink is.

#include <QImage>
#include <QRect>

#include <zbar.h>

#include <string>
#include <vector>

namespace pcr1::testsupport {

// "CODE-128:123" per symbol found. The picture gets a white margin first, as a label has its
// liner around it (a code near the label's edge still has its quiet zone).
inline std::vector<std::string> DecodeBarcodes(const QImage& picture) {
  const int margin = 40;
  QImage gray(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_Grayscale8);
  gray.fill(255);
  const QImage src = picture.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < src.height(); ++y)
    std::copy_n(src.constScanLine(y), src.width(), gray.scanLine(y + margin) + margin);
  std::vector<unsigned char> packed(static_cast<std::size_t>(gray.width()) * static_cast<std::size_t>(gray.height()));
  for (int y = 0; y < gray.height(); ++y)
    std::copy_n(gray.constScanLine(y), gray.width(), packed.data() + static_cast<std::size_t>(y) * gray.width());
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::Image image(static_cast<unsigned>(gray.width()), static_cast<unsigned>(gray.height()), "Y800", packed.data(),
                    packed.size());
  scanner.scan(image);
  std::vector<std::string> found;
  for (auto s = image.symbol_begin(); s != image.symbol_end(); ++s)
    found.push_back(s->get_type_name() + ":" + s->get_data());
  return found;
}

inline bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The smallest rectangle holding every dark dot (empty when there is none).
inline QRect Ink(const QImage& image) {
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Dark(image, x, y)) r = r.united(QRect(x, y, 1, 1));
  return r;
}

} // namespace pcr1::testsupport
