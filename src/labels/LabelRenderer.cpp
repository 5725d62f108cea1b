/*
 * Turns a printer-language stream into one grayscale picture per ^XA…^XZ label. run splits the
 * stream into commands and hands each to command, which keeps label-wide settings in state_ and
 * gathers the current field's parts in state_.field. A new ^FO or ^FT, or an ^FS or ^XZ, closes
 * the field through endField, which makes one Item for text, a barcode or a graphic: its bounds,
 * its reverse flag and a paint closure in label dots. At ^XZ, paint sizes a canvas, draws the
 * items in stream order and adds the picture to the result. Downloads and recalls go through the
 * shared GraphicStore, which is also charged for each picture's memory.
 */
#include "labels/LabelRenderer.h"

#include "labels/Barcodes.h"
#include "labels/LabelDrawingState.h"
#include "labels/LabelFonts.h"
#include "labels/LabelRenderError.h"
#include "labels/PrinterCommands.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>

namespace pcr1::labels {

namespace {

// Commands that change nothing a picture of the label shows (speed, darkness, media, quantity,
// comments): accepted without a word.
const std::set<std::string> kNoPicture = {"FX", "PQ", "PR", "MD", "MN", "MM", "MT", "LT", "LS",
                                          "PF", "SD", "JU", "JZ", "XB", "PM", "JM", "MC", "FN"};

// One field ready to draw. bounds is its box in label dots after placement; it sizes the canvas
// when no ^PW or ^LL is given, and it limits a reversed field's layer.
struct Item {
  QRectF bounds;
  bool reverse = false;
  std::function<void(QPainter&)> paint; // label coordinates; combines its own placement
};

double angle(char o) {
  switch (o) {
  case 'R': return 90;
  case 'I': return 180;
  case 'B': return 270;
  default: return 0;
  }
}

char orientation(std::string_view p, char fallback) {
  const char c = LetterParam(p, fallback);
  return c == 'N' || c == 'R' || c == 'I' || c == 'B' ? c : fallback;
}

// Only Y counts as yes; the fallback reaches LetterParam as Y or N.
bool yes(std::string_view p, bool fallback) {
  const char c = LetterParam(p, fallback ? 'Y' : 'N');
  return c == 'Y';
}

// Local field coordinates to label dots: the field's own box, turned, put at its origin; ^FO
// names the turned box's top-left corner, ^FT the turned position of `anchor`.
QTransform placement(double w, double h, char o, QPointF origin, bool typeset, QPointF anchor) {
  QTransform turn;
  turn.rotate(angle(o));
  // The shift comes from the turn alone. For ^FO with R, w = 100, h = 20 and origin (50, 50), the
  // turned box spans x -20..0 and y 0..100. Its top-left (-20, 0) must land on (50, 50), so the
  // shift is (70, 50).
  const QPointF shift = typeset ? origin - turn.map(anchor) : origin - turn.mapRect(QRectF(0, 0, w, h)).topLeft();
  // Qt applies the left factor first, so points are turned and then moved.
  return turn * QTransform::fromTranslate(shift.x(), shift.y());
}

// Either case of hex digit is accepted; -1 marks a character that is not a hex digit.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// As ^FH asks, the indicator followed by two hex digits becomes the byte they name. An indicator
// without two hex digits after it stays as it is. With '_', "A_41B" becomes "AAB".
std::string unescapeHex(const std::string& data, std::optional<char> indicator) {
  if (!indicator) return data;
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == *indicator && i + 2 < data.size() && hexDigit(data[i + 1]) >= 0 && hexDigit(data[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(data[i + 1]) * 16 + hexDigit(data[i + 2]));
      i += 2;
    } else {
      out += data[i];
    }
  }
  return out;
}

// Fills the dark modules, one rectangle per run of a row.
void paintModules(QPainter& p, const BarcodeSymbol& s, double module, double rowHeight, double top) {
  // Dark columns in a row merge into runs: if columns 2 to 4 of row 0 are dark, one rectangle at x
  // = 2*module is drawn, 3*module wide and rowHeight high. Linear symbols pass their bar height as
  // rowHeight, so their single row becomes full-height bars.
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns;) {
      if (!s.dark(r, c)) {
        ++c;
        continue;
      }
      int end = c;
      while (end < s.columns && s.dark(r, end)) ++end;
      p.fillRect(QRectF(c * module, top + r * rowHeight, (end - c) * module, rowHeight), Qt::black);
      c = end;
    }
}

// Settings in state_ (home, defaults, bar and font choices) carry from one label to the next
// within a stream; ^XA clears only the open field and the items.
class Renderer {
public:
  Renderer(int dpi, GraphicStore& store) : dpi_(dpi), store_(store), fonts_(dpi) {}

  RenderedLabels run(std::string_view stream) {
    for (const auto& c : SplitPrinterCommands(stream)) command(c);
    // A label still open at the end of the stream is an error, not a partial picture.
    if (inLabel_) throw LabelRenderError("^XA", labelOffset_, "the label never ends (^XZ missing)");
    return std::move(out_);
  }

private:
  // Turns a size given for 203 dpi into dots at dpi_, rounded and never below 1. scaled(5) is 5 at
  // 203 dpi, 7 at 300 (7.39) and 15 at 600 (14.78).
  int scaled(double dots203) const { return std::max(1, static_cast<int>(std::lround(dots203 * dpi_ / 203.0))); }

  // Each command label is recorded only once, in the order first seen.
  void skip(const PrinterCommand& c) {
    const std::string l = c.label();
    if (std::find(out_.skipped.begin(), out_.skipped.end(), l) == out_.skipped.end()) out_.skipped.push_back(l);
  }
  void note(const std::string& n) {
    if (std::find(out_.notes.begin(), out_.notes.end(), n) == out_.notes.end()) out_.notes.push_back(n);
  }

  // If no ^FO or ^FT came first, a field command opens the field at the label home set by ^LH.
  FieldState& field() {
    if (!state_.field.open) {
      state_.field.open = true;
      state_.field.x = state_.homeX;
      state_.field.y = state_.homeY;
    }
    return state_.field;
  }

  void command(const PrinterCommand& c) {
    const auto p = [&](std::size_t limit = 0) { return SplitParams(c.params, limit); };
    const auto at = [](const std::vector<std::string_view>& v, std::size_t i) {
      return i < v.size() ? v[i] : std::string_view();
    };
    // Tilde commands are handled even outside a label. ~DG and ~DY are listed as skipped only when
    // the store refuses them.
    if (c.prefix == '~') {
      if (c.name == "DG" || c.name == "DY") {
        if (!store_.download(c)) skip(c);
      } else if (!kNoPicture.count(c.name)) {
        skip(c);
      }
      return;
    }
    if (c.name == "XA") {
      // A second ^XA before ^XZ is an error that names both offsets.
      if (inLabel_)
        throw LabelRenderError("^XA", c.offset,
                               "a label starts before the one at offset " + std::to_string(labelOffset_) +
                                   " ends (^XZ missing)");
      inLabel_ = true;
      labelOffset_ = c.offset;
      items_.clear();
      state_.field = {};
      return;
    }
    if (!inLabel_) return; // the printer ignores format commands outside a label
    if (c.name == "XZ") {
      // A field left open without ^FS is still drawn before the picture is made.
      endField();
      out_.labels.push_back(paint());
      inLabel_ = false;
      return;
    }
    const std::string& n = c.name;
    if (n == "FO" || n == "FT") {
      // A new position closes the previous field, so fields need no ^FS between them.
      endField();
      const auto v = p();
      FieldState& f = field();
      f.offset = c.offset;
      // Positions are relative to the home: ^LH10,20 then ^FO5,5 puts the field at 15,25.
      f.x = state_.homeX + NumberParam(c, at(v, 0), 0, 0, 32000);
      f.y = state_.homeY + NumberParam(c, at(v, 1), 0, 0, 32000);
      f.typeset = n == "FT";
    } else if (n == "FS") {
      endField();
    } else if (n == "FD" || n == "FV") {
      // The raw data is kept here. Hex escapes and the character table are applied only when the
      // field is drawn, so ^FH and ^CI may come after ^FD.
      field().data = c.params;
      field().dataOffset = c.offset;
    } else if (n == "FH") {
      // ^FH without a parameter uses '_'.
      field().hexIndicator = c.params.empty() ? '_' : c.params[0];
    } else if (n == "FR") {
      field().reverse = true;
    } else if (n == "FB") {
      const auto v = p();
      FieldBlock b;
      b.width = NumberParam(c, at(v, 0), 0, 0, 32000);
      b.lines = NumberParam(c, at(v, 1), 1, 1, 9999);
      b.spacing = NumberParam(c, at(v, 2), 0, -9999, 9999);
      b.justify = LetterParam(at(v, 3), 'L');
      // An unknown justification letter falls back to left.
      if (b.justify != 'L' && b.justify != 'C' && b.justify != 'R' && b.justify != 'J') b.justify = 'L';
      b.indent = NumberParam(c, at(v, 4), 0, 0, 9999);
      field().block = b;
    } else if (n[0] == 'A') {
      const auto v = p();
      FontChoice f;
      // ^A@ is drawn with the scalable font '0'; otherwise the letter after A names the font.
      f.name = n[1] == '@' ? '0' : n[1];
      f.height = NumberParam(c, at(v, 1), 0, 0, 32000);
      f.width = NumberParam(c, at(v, 2), 0, 0, 32000);
      // The ^CF size applies only when both sizes are 0; if just one is given, LabelFonts derives
      // the other.
      if (f.height == 0 && f.width == 0) {
        f.height = state_.defaultFont.height;
        f.width = state_.defaultFont.width;
      }
      field().font = f;
      field().orientation = orientation(at(v, 0), state_.defaultOrientation);
    } else if (n == "CF") {
      const auto v = p();
      if (!at(v, 0).empty()) state_.defaultFont.name = LetterParam(at(v, 0), 'A');
      const int h = NumberParam(c, at(v, 1), 0, 0, 32000), w = NumberParam(c, at(v, 2), 0, 0, 32000);
      if (h > 0 || w > 0) {
        state_.defaultFont.height = h;
        state_.defaultFont.width = w;
      }
    } else if (n == "CI") {
      const int table = NumberParam(c, at(p(), 0), 0, 0, 36);
      // Table 28 selects UTF-8. Every other table decodes as Latin-1, with a note for tables above
      // 13.
      state_.utf8 = table == 28;
      if (table != 28 && table > 13) note("^CI" + std::to_string(table) + ": drawn as Latin-1");
    } else if (n == "LH") {
      const auto v = p();
      state_.homeX = NumberParam(c, at(v, 0), 0, 0, 32000);
      state_.homeY = NumberParam(c, at(v, 1), 0, 0, 32000);
    } else if (n == "PW") {
      state_.printWidth = NumberParam(c, at(p(), 0), 0, 2, 32000);
    } else if (n == "LL") {
      state_.labelLength = NumberParam(c, at(p(), 0), 0, 1, 32000);
    } else if (n == "FW") {
      state_.defaultOrientation = orientation(at(p(), 0), state_.defaultOrientation);
    } else if (n == "LR") {
      state_.labelReverse = yes(at(p(), 0), false);
    } else if (n == "PO") {
      state_.inverted = LetterParam(at(p(), 0), 'N') == 'I';
    } else if (n == "BY") {
      const auto v = p();
      // The current value is the fallback, so each omitted ^BY parameter keeps it.
      state_.barModule = NumberParam(c, at(v, 0), state_.barModule, 1, 10);
      state_.barRatio = DecimalParam(c, at(v, 1), state_.barRatio, 2.0, 3.0);
      state_.barHeight = NumberParam(c, at(v, 2), state_.barHeight, 1, 32000);
    } else if (n == "BC" || n == "B3" || n == "BE" || n == "BQ" || n == "BX") {
      barcodeCommand(c, p());
    } else if (n == "GB" || n == "GC") {
      // The command is kept whole and parsed when the field closes, once its position is final.
      field().graphic = n == "GB" ? FieldGraphic::Box : FieldGraphic::Circle;
      field().graphicCommand = c;
    } else if (n == "XG") {
      field().graphic = FieldGraphic::Recall;
      field().graphicCommand = c;
    } else if (n == "GF") {
      // Only the hexadecimal form: binary data cannot travel through the layout engine's text.
      if (LetterParam(at(p(), 0), 'A') != 'A') {
        skip(c);
        return;
      }
      field().graphic = FieldGraphic::Inline;
      field().graphicCommand = c;
    } else if (!kNoPicture.count(n)) {
      skip(c);
    }
  }

  void barcodeCommand(const PrinterCommand& c, const std::vector<std::string_view>& v) {
    const auto at = [&](std::size_t i) { return i < v.size() ? v[i] : std::string_view(); };
    BarcodeField b;
    b.command = c;
    // Each barcode starts from the ^BY module and height; the per-type parameters below override
    // them.
    b.orientation = orientation(at(0), state_.defaultOrientation);
    b.module = state_.barModule;
    b.height = state_.barHeight;
    if (c.name == "BC") {
      b.kind = BarcodeKind::Code128;
      b.height = NumberParam(c, at(1), state_.barHeight, 1, 32000);
      // The interpretation line is printed by default, below the bars unless asked above.
      b.line = yes(at(2), true);
      b.lineAbove = yes(at(3), false);
    } else if (c.name == "B3") {
      b.kind = BarcodeKind::Code39;
      b.options.code39Check = yes(at(1), false);
      b.height = NumberParam(c, at(2), state_.barHeight, 1, 32000);
      b.line = yes(at(3), true);
      b.lineAbove = yes(at(4), false);
    } else if (c.name == "BE") {
      b.kind = BarcodeKind::Ean13;
      b.height = NumberParam(c, at(1), state_.barHeight, 1, 32000);
      b.line = yes(at(2), true);
      b.lineAbove = yes(at(3), false);
    } else if (c.name == "BQ") {
      b.kind = BarcodeKind::Qr;
      b.line = false;
      // The QR magnification defaults by resolution: 2 below 300 dpi, 3 from 300, 6 from 600.
      const int fallback = dpi_ >= 600 ? 6 : dpi_ >= 300 ? 3 : 2;
      b.module = NumberParam(c, at(2), fallback, 1, 10);
    } else {
      b.kind = BarcodeKind::DataMatrix;
      b.line = false;
      b.module = NumberParam(c, at(1), scaled(5), 1, 100);
      const int quality = NumberParam(c, at(2), 200, 0, 200);
      // Any quality other than 200 is still drawn as ECC 200, with a note.
      if (quality != 200) note("^BX quality " + std::to_string(quality) + ": drawn as ECC 200");
    }
    field().barcode = b;
  }

  void endField() {
    // The field is reset before it is drawn, so a throw while drawing leaves no half-open field
    // behind.
    FieldState f = std::move(state_.field);
    state_.field = {};
    if (!f.open) return;
    // A graphic wins over a barcode, and a barcode over text. A barcode or text with no ^FD or ^FV
    // draws nothing.
    if (f.graphic != FieldGraphic::None)
      graphicItem(f);
    else if (f.barcode && f.data)
      barcodeItem(f);
    else if (f.data)
      textItem(f);
  }

  QString text(const FieldState& f) const {
    const std::string bytes = unescapeHex(*f.data, f.hexIndicator);
    return state_.utf8 ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                       : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }

  const LabelFont& fontOf(const FontChoice& choice) {
    char name = choice.name;
    // A name whose base cell has zero height is drawn with the scalable font '0'.
    if (fonts_.baseCell(name).first == 0) name = '0';
    return fonts_.font(name, choice.height, choice.width);
  }

  void add(const FieldState& f, QRectF local, const QTransform& t, std::function<void(QPainter&)> paintLocal) {
    Item item;
    item.bounds = t.mapRect(local);
    // ^LR reverses every field; ^FR reverses just this one.
    item.reverse = f.reverse || state_.labelReverse;
    // The field's transform is combined with the painter's own, so the translation that paint()
    // gives a reversed field's layer still applies.
    item.paint = [t, paintLocal = std::move(paintLocal)](QPainter& p) {
      p.save();
      p.setWorldTransform(t, true);
      paintLocal(p);
      p.restore();
    };
    items_.push_back(std::move(item));
  }

  void textItem(const FieldState& f) {
    const LabelFont& font = fontOf(f.font.value_or(state_.defaultFont));
    const char o = f.orientation.value_or(state_.defaultOrientation);
    const QString all = text(f);
    QPainterPath path;
    // For ^FT on a single line, the anchor is the baseline, one ascent below the box top.
    double w = 0, h = 0, anchorY = font.ascent;
    if (!f.block) {
      path = LabelFonts::path(font, all).translated(0, font.ascent);
      w = LabelFonts::advance(font, all);
      h = font.height();
    } else {
      const FieldBlock& b = *f.block;
      struct Line {
        QString text;
        bool last; // of its paragraph: not stretched when justified
        bool first;
      };
      std::vector<Line> lines;
      // Paragraphs split at a backslash followed by '&'.
      for (const QString& paragraph : all.split(QStringLiteral("\\&"))) {
        QString line;
        bool first = true;
        // Greedy wrap: a word joins the line while the line still fits its room, and a word wider
        // than the room gets a line of its own. Runs of spaces collapse because empty parts are
        // skipped.
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
          const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
          // Continuation lines of a paragraph lose b.indent from their room; the first line does
          // not.
          const double room = b.width - (first ? 0 : b.indent);
          if (line.isEmpty() || LabelFonts::advance(font, candidate) <= room) {
            line = candidate;
          } else {
            lines.push_back({line, false, first});
            first = false;
            line = word;
          }
        }
        // The last line of each paragraph is always pushed, even when empty, so an empty paragraph
        // still takes a line.
        lines.push_back({line, true, first});
      }
      const double step = font.height() + b.spacing;
      // Line i sits at baseline i * step + ascent, capped at the block's last line: with b.lines =
      // 2, the third and fourth lines land on the second line's baseline.
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines beyond the block's last print over it, as on the printer.
        const double baseline = static_cast<double>(std::min<std::size_t>(i, b.lines - 1)) * step + font.ascent;
        const Line& l = lines[i];
        const double indent = l.first ? 0 : b.indent;
        const double room = b.width - indent;
        if (b.justify == 'J' && !l.last) {
          const QStringList words = l.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
          double used = 0;
          for (const auto& word : words) used += LabelFonts::advance(font, word);
          // Leftover room is shared between the words: room 200, words advancing 140 in all and
          // four words give gaps of 20. A single word gets no gap and stays at the indent.
          const double gap = words.size() > 1 ? (room - used) / static_cast<double>(words.size() - 1) : 0;
          double x = indent;
          for (const auto& word : words) {
            path.addPath(LabelFonts::path(font, word).translated(x, baseline));
            x += LabelFonts::advance(font, word) + gap;
          }
          continue;
        }
        const double adv = LabelFonts::advance(font, l.text);
        // With room 200, advance 120 and indent 0, centred text starts at x = 40 and
        // right-justified text at x = 80.
        const double x = b.justify == 'C' ? indent + (room - adv) / 2 : b.justify == 'R' ? indent + room - adv : indent;
        path.addPath(LabelFonts::path(font, l.text).translated(x, baseline));
      }
      const int shown = std::min<int>(static_cast<int>(lines.size()), b.lines);
      w = b.width;
      // The box holds all b.lines lines, filled or not: 3 lines of height 20 with spacing 4 give
      // 68.
      h = b.lines * font.height() + (b.lines - 1) * b.spacing;
      // ^FT anchors to the last shown line's baseline: with 2 lines shown, step 24 and ascent 16,
      // anchorY is 40.
      anchorY = (shown - 1) * step + font.ascent;
    }
    const QTransform t = placement(w, h, o, QPointF(f.x, f.y), f.typeset, QPointF(0, anchorY));
    // Glyph outlines can reach outside the nominal box, so the bounds include them.
    add(f, QRectF(0, 0, w, h).united(path.boundingRect()), t, [path](QPainter& p) { p.fillPath(path, Qt::black); });
  }

  std::string barcodeData(const BarcodeField& b, std::string data) {
    if (b.kind == BarcodeKind::Code128) {
      // Start and code-set invocations (">:" and the like) choose an encoding, not characters.
      std::string out;
      for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '>' && i + 1 < data.size() &&
            std::string_view("9:;5678").find(data[i + 1]) != std::string::npos) {
          ++i;
          continue;
        }
        out += data[i];
      }
      return out;
    }
    if (b.kind == BarcodeKind::Ean13) {
      // Twelve digits; the check digit is the printer's (a thirteenth is dropped), shorter data
      // is filled with leading zeros.
      if (data.size() > 12) data.resize(12);
      // "12345" becomes "000000012345".
      return std::string(12 - data.size(), '0') + data;
    }
    return data;
  }

  void barcodeItem(const FieldState& f) {
    const BarcodeField& b = *f.barcode;
    std::string data = barcodeData(b, unescapeHex(*f.data, f.hexIndicator));
    BarcodeOptions options = b.options;
    if (b.kind == BarcodeKind::Qr) {
      // "QA,data": error correction, input mode, then the data (a manual mode names its
      // character mode, and a byte mode its count).
      if (data.size() >= 3 && data[2] == ',') {
        // "HM,B0005hello" gives level 4, manual byte mode and the data "hello". "LA,text" gives
        // level 1 and "text". Letters other than L, M or H give level 3.
        const char level = static_cast<char>(std::toupper(static_cast<unsigned char>(data[0])));
        options.qrErrorLevel = level == 'L' ? 1 : level == 'M' ? 2 : level == 'H' ? 4 : 3;
        const bool manual = std::toupper(static_cast<unsigned char>(data[1])) == 'M';
        data.erase(0, 3);
        if (manual && !data.empty()) {
          const bool bytes = std::toupper(static_cast<unsigned char>(data[0])) == 'B';
          data.erase(0, bytes ? std::min<std::size_t>(5, data.size()) : 1);
        }
      }
    }
    BarcodeSymbol s;
    try {
      s = EncodeBarcode(b.kind, data, options);
    } catch (const std::exception& e) {
      // Encoder failures become a LabelRenderError at the barcode command's offset, quoting the
      // data.
      throw LabelRenderError(b.command.label(), b.command.offset, "'" + data + "' cannot be encoded: " + e.what());
    }
    const double module = b.module;
    const bool linear = b.kind == BarcodeKind::Code128 || b.kind == BarcodeKind::Code39 || b.kind == BarcodeKind::Ean13;
    if (!linear) {
      // 2D symbols use square modules and no text; ^FT anchors them at their bottom-left corner.
      const double w = s.columns * module, h = s.rows * module;
      const QTransform t = placement(w, h, b.orientation, QPointF(f.x, f.y), f.typeset, QPointF(0, h));
      add(f, QRectF(0, 0, w, h), t, [s, module](QPainter& p) { paintModules(p, s, module, module, 0); });
      return;
    }
    // The interpretation line uses font D at its base size.
    const LabelFont& font = fonts_.font('D', 0, 0);
    // Uses the encoder's text when it returns one, else the data that was encoded.
    const QString hrt = QString::fromUtf8(s.text.empty() ? data.c_str() : s.text.c_str());
    const double bars = s.columns * module, height = b.height;
    const double gap = scaled(3);
    // The text takes its font height plus a gap of 3 dots at 203 dpi, scaled to dpi_.
    const double textH = b.line ? font.height() + gap : 0;
    const double barsTop = b.lineAbove ? textH : 0;
    const double adv = b.line ? LabelFonts::advance(font, hrt) : 0;
    const double w = std::max(bars, adv), h = height + textH;
    QPainterPath words;
    if (b.line) {
      const double baseline = b.lineAbove ? font.ascent : height + gap + font.ascent;
      // The text is centred on the bars. Text wider than the bars starts at a negative x, which
      // the bounds below still cover.
      words = LabelFonts::path(font, hrt).translated((bars - adv) / 2, baseline);
    }
    // ^FT anchors at the bottom of the bars, so text above the bars sits above the anchor.
    const QTransform t = placement(w, h, b.orientation, QPointF(f.x, f.y), f.typeset, QPointF(0, barsTop + height));
    add(f, QRectF(0, 0, w, h).united(words.boundingRect()), t, [s, module, height, barsTop, words](QPainter& p) {
      paintModules(p, s, module, height, barsTop);
      p.fillPath(words, Qt::black);
    });
  }

  void graphicItem(const FieldState& f) {
    const PrinterCommand& c = f.graphicCommand;
    const auto v = SplitParams(c.params);
    const auto at = [&](std::size_t i) { return i < v.size() ? v[i] : std::string_view(); };
    if (f.graphic == FieldGraphic::Recall || f.graphic == FieldGraphic::Inline) {
      QImage image;
      int mx = 1, my = 1;
      if (f.graphic == FieldGraphic::Inline) {
        // ^GFA,binary bytes,total bytes,bytes per row,data
        const auto g = SplitParams(c.params, 5);
        if (g.size() < 5) throw LabelRenderError(c.label(), c.offset, "expected A,BYTES,TOTAL,PER-ROW,DATA");
        const long long total = NumberParam(c, g[2], 0, 0, 8 * 1024 * 1024);
        const long long perRow = NumberParam(c, g[3], 0, 0, 4000);
        // The picture's size is charged against the preview memory before it is decoded.
        store_.charge(c.label(), c.offset, HexGraphicBytes(total, perRow));
        image = DecodeHexGraphic(c, g[4], total, perRow);
      } else {
        const std::string name(at(0));
        image = store_.find(name);
        // Recalling a name the store lacks draws nothing and leaves a note.
        if (image.isNull()) {
          note("graphic " + GraphicStore::key(name) + " is not in the printer's memory: not drawn");
          return;
        }
        // Recalled graphics are magnified 1 to 10 times along each axis.
        mx = NumberParam(c, at(1), 1, 1, 10);
        my = NumberParam(c, at(2), 1, 1, 10);
      }
      const double w = image.width() * mx, h = image.height() * my;
      // Graphics are never turned; ^FT places their bottom-left corner.
      const QTransform t = placement(w, h, 'N', QPointF(f.x, f.y), f.typeset, QPointF(0, h));
      add(f, QRectF(0, 0, w, h), t, [image, w, h](QPainter& p) { p.drawImage(QRectF(0, 0, w, h), image); });
      return;
    }
    QPainterPath shape;
    // Odd-even fill cuts the inner shape out, leaving a frame of the given thickness.
    shape.setFillRule(Qt::OddEvenFill);
    double w = 0, h = 0;
    char color = 'B';
    if (f.graphic == FieldGraphic::Box) {
      const int thick = NumberParam(c, at(2), 1, 1, 32000);
      // Width and height default to the thickness and are never less, so ^GB,,5 is a solid 5 by 5
      // square.
      w = std::max(NumberParam(c, at(0), thick, 1, 32000), thick);
      h = std::max(NumberParam(c, at(1), thick, 1, 32000), thick);
      color = LetterParam(at(3), 'B');
      // Rounding 0 to 8 scales with the shorter side: a 100 by 40 box with rounding 4 gets radius
      // 10.
      const double radius = NumberParam(c, at(4), 0, 0, 8) * std::min(w, h) / 16.0;
      shape.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
      // A box with a side no more than twice the thickness stays solid. The inner corners shrink
      // by the thickness, down to square.
      if (w > 2.0 * thick && h > 2.0 * thick) {
        const double inner = std::max(0.0, radius - thick);
        shape.addRoundedRect(QRectF(thick, thick, w - 2.0 * thick, h - 2.0 * thick), inner, inner);
      }
    } else {
      const int d = NumberParam(c, at(0), 3, 3, 4095);
      const int thick = NumberParam(c, at(1), 1, 1, 4095);
      color = LetterParam(at(2), 'B');
      w = h = d;
      shape.addEllipse(QRectF(0, 0, d, d));
      // A circle no wider than twice its thickness stays a solid disc.
      if (d > 2 * thick) shape.addEllipse(QRectF(thick, thick, d - 2.0 * thick, d - 2.0 * thick));
    }
    // 'W' draws white; any other colour letter draws black.
    const QColor ink = color == 'W' ? Qt::white : Qt::black;
    const QTransform t = placement(w, h, 'N', QPointF(f.x, f.y), f.typeset, QPointF(0, h));
    add(f, QRectF(0, 0, w, h), t, [shape, ink](QPainter& p) { p.fillPath(shape, ink); });
  }

  QImage paint() {
    // The extent starts at 1 by 1, so an empty label still gets a canvas.
    QRectF extent(0, 0, 1, 1);
    for (const auto& i : items_) extent = extent.united(i.bounds);
    const int maxW = static_cast<int>(kMaxLabelWidthInches * dpi_),
              maxH = static_cast<int>(kMaxLabelLengthInches * dpi_);
    // ^PW and ^LL win. Without them the canvas reaches the furthest item edge: an item ending at x
    // 399.2 gives a width of 400.
    int w = state_.printWidth > 0 ? state_.printWidth : static_cast<int>(std::ceil(extent.right()));
    int h = state_.labelLength > 0 ? state_.labelLength : static_cast<int>(std::ceil(extent.bottom()));
    if (w > maxW || h > maxH) note("label cut to the preview's largest size");
    w = std::clamp(w, 1, maxW);
    h = std::clamp(h, 1, maxH);
    // The canvas, and its place in the picture of all the labels.
    store_.charge("^XA", labelOffset_, 2LL * w * h);
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter p(&image);
    // Without antialiasing, every dot is fully black or fully white.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& item : items_) {
      if (!item.reverse) {
        item.paint(p);
        continue;
      }
      // A reversed field turns every dot it covers: drawn apart, then laid over.
      const QRect r = item.bounds.toAlignedRect().intersected(image.rect());
      if (r.isEmpty()) continue;
      QImage layer(r.size(), QImage::Format_ARGB32_Premultiplied);
      layer.fill(Qt::transparent);
      {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, false);
        lp.translate(-r.topLeft());
        item.paint(lp);
      }
      // Only pixels the layer covers at least half opaque flip, white to black and black to white,
      // over whatever earlier items drew there.
      for (int y = 0; y < r.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y)); // NOLINT: Qt's pixel rows
        uchar* dst = image.scanLine(r.top() + y) + r.left();
        for (int x = 0; x < r.width(); ++x)
          if (qAlpha(src[x]) >= 128) dst[x] = static_cast<uchar>(255 - dst[x]);
      }
    }
    p.end();
    if (state_.inverted) image = image.mirrored(true, true);
    return image;
  }

  int dpi_;
  GraphicStore& store_;
  LabelFonts fonts_;
  LabelState state_;
  // True between ^XA and ^XZ; while it is false, only tilde commands have any effect.
  bool inLabel_ = false;
  // The offset of the open label's ^XA, used in errors and memory charges.
  std::size_t labelOffset_ = 0;
  // The current label's items in stream order; later items draw over earlier ones.
  std::vector<Item> items_;
  RenderedLabels out_;
};

} // namespace

// Each call builds a fresh renderer, so settings never carry from one stream to the next; only the
// store is shared.
RenderedLabels RenderLabels(std::string_view stream, int dpi, GraphicStore& store) {
  return Renderer(dpi, store).run(stream);
}

} // namespace pcr1::labels
