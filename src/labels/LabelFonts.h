#pragma once

// The printer's fonts as the preview draws them. The printer's own fonts are not available, so
// DejaVu stands in: DejaVu Sans Bold, narrowed, for the scalable font ("0" and downloaded fonts),
// DejaVu Sans Mono for the bitmap fonts ("A" to "H", "P" to "V"), each fitted to the dot sizes
// the label asks for: the character cell's height, and its width (bitmap fonts keep whole
// magnifications of their base cell, as the printer does).

#include <QFont>
#include <QPainterPath>
#include <QString>

#include <map>
#include <tuple>

namespace pcr1::labels {

struct LabelFont {
  QFont font;
  double scaleX = 1, scaleY = 1;
  double ascent = 0, descent = 0; // in dots, after scaling
  double height() const { return ascent + descent; }
};

class LabelFonts {
public:
  explicit LabelFonts(int dpi) : dpi_(dpi) {}

  // `name` is the font letter or digit; height and width in dots (0 = from the other, or the
  // font's base size).
  const LabelFont& font(char name, int height, int width);
  // The outline of `text` with its baseline at y = 0 and its left edge at x = 0.
  static QPainterPath path(const LabelFont& font, const QString& text);
  static double advance(const LabelFont& font, const QString& text);
  // The base cell (height, width) in dots of a bitmap font at this resolution; {0, 0} for the
  // scalable font.
  std::pair<int, int> baseCell(char name) const;

private:
  int dpi_;
  std::map<std::tuple<char, int, int>, LabelFont> cache_;
};

} // namespace pcr1::labels
