/*
 * Turns the printer's font letters and sizes into outline fonts scaled to a cell measured in dots.
 * A letter in the bitmap table gets DejaVu Sans Mono at a whole magnification of its base cell.
 * Any other letter gets bold DejaVu Sans, scaled to the size asked and narrowed. font caches each
 * (name, height, width); path and advance scale outlines and widths from the fixed measuring size
 * by the cached factors.
 */
#include "labels/LabelFonts.h"

#include <QFontMetricsF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pcr1::labels {

namespace {

// The scalable font is a narrow bold face; DejaVu Sans Bold is wider.
constexpr double kScalableNarrowing = 0.8;

struct Cell {
  char name;
  int height, width; // dots at 203 dpi
};

// The cells are given at 203 dpi, and baseCell rescales them to the printer's resolution.
constexpr Cell kBitmapFonts[] = {{'A', 9, 5},   {'B', 11, 7},  {'C', 18, 10}, {'D', 18, 10}, {'E', 28, 15},
                                 {'F', 26, 13}, {'G', 60, 40}, {'H', 21, 13}, {'P', 20, 18}, {'Q', 28, 24},
                                 {'R', 35, 31}, {'S', 40, 35}, {'T', 48, 42}, {'U', 59, 53}, {'V', 80, 71}};

} // namespace

std::pair<int, int> LabelFonts::baseCell(char name) const {
  for (const auto& c : kBitmapFonts)
    if (c.name == name) {
      // At 300 dpi, font E's 28 by 15 becomes 41 by 22 (28 * 300 / 203 = 41.4, 15 * 300 / 203 =
      // 22.2); no cell drops below one dot.
      const double k = dpi_ / 203.0;
      return {std::max(1, static_cast<int>(std::lround(c.height * k))),
              std::max(1, static_cast<int>(std::lround(c.width * k)))};
    }
  // A zero cell marks a letter with no bitmap cell, which font draws with the scalable face.
  return {0, 0};
}

const LabelFont& LabelFonts::font(char name, int height, int width) {
  const auto key = std::make_tuple(name, height, width);
  if (const auto it = cache_.find(key); it != cache_.end()) return it->second;

  LabelFont f;
  const auto [baseH, baseW] = baseCell(name);
  double cellH = 0, cellW = 0;
  bool mono = baseH > 0;
  if (mono) {
    // Whole magnifications of the base cell, from 1 to 10.
    const int magH = std::clamp(height > 0 ? static_cast<int>(std::lround(double(height) / baseH)) : 1, 1, 10);
    // Font A (9 by 5) asked at height 20 gives magnification round(2.2) = 2. With no width, the
    // width takes the same 2, so the cell is 18 by 10.
    const int magW = std::clamp(width > 0 ? static_cast<int>(std::lround(double(width) / baseW)) : magH, 1, 10);
    cellH = magH * baseH;
    cellW = magW * baseW;
    f.font = QFont(QStringLiteral("DejaVu Sans Mono"));
  } else {
    // With neither size given the cell falls back to 9; when only one size is given, it sets both.
    cellH = height > 0 ? height : (width > 0 ? width : 9);
    cellW = width > 0 ? width : cellH;
    f.font = QFont(QStringLiteral("DejaVu Sans"));
    f.font.setBold(true);
  }
  f.font.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
  f.font.setHintingPreference(QFont::PreferNoHinting);
  // Outlines are measured at a fixed size and scaled to the cell.
  f.font.setPixelSize(100);
  const QFontMetricsF m(f.font);
  const double natural = m.ascent() + m.descent();
  // Height scales so that ascent plus descent fill the cell. A mono face scales its 'M' advance to
  // the cell width, and the scalable face keeps the cell's aspect times 0.8.
  f.scaleY = cellH / natural;
  if (mono)
    f.scaleX = cellW / std::max(1.0, m.horizontalAdvance(QLatin1Char('M')));
  else
    f.scaleX = f.scaleY * (cellW / cellH) * kScalableNarrowing;
  f.ascent = m.ascent() * f.scaleY;
  f.descent = m.descent() * f.scaleY;
  return cache_.emplace(key, std::move(f)).first->second;
}

QPainterPath LabelFonts::path(const LabelFont& font, const QString& text) {
  QPainterPath p;
  // Text starts at the origin with its baseline on y = 0, before scaling.
  p.addText(0, 0, font.font, text);
  return QTransform::fromScale(font.scaleX, font.scaleY).map(p);
}

double LabelFonts::advance(const LabelFont& font, const QString& text) {
  return QFontMetricsF(font.font).horizontalAdvance(text) * font.scaleX;
}

} // namespace pcr1::labels
