#pragma once

// What the printer keeps while it reads one label: the settings that last until the label ends
// (home, sizes, default font, bar code defaults) and the field being built until ^FS.

#include "labels/Barcodes.h"
#include "labels/PrinterCommands.h"

#include <optional>
#include <string>

namespace pcr1::labels {

struct FontChoice {
  char name = 'A';
  int height = 9, width = 5; // 0 = from the other or the font's base cell
};

struct FieldBlock {
  int width = 0, lines = 1, spacing = 0, indent = 0;
  char justify = 'L'; // L, C, R, J
};

struct BarcodeField {
  BarcodeKind kind = BarcodeKind::Code128;
  PrinterCommand command; // for messages
  char orientation = 'N';
  int height = 10;  // bar height (linear codes), dots
  int module = 2;   // narrow bar width or 2-D module size, dots
  bool line = true; // interpretation line
  bool lineAbove = false;
  BarcodeOptions options;
};

enum class FieldGraphic { None, Box, Circle, Recall, Inline };

struct FieldState {
  bool open = false;
  std::size_t offset = 0;
  int x = 0, y = 0;
  bool typeset = false; // ^FT: the origin is the baseline / bottom edge
  std::optional<FontChoice> font;
  std::optional<char> orientation; // of the field's own font command
  std::optional<char> hexIndicator;
  bool reverse = false;
  std::optional<FieldBlock> block;
  std::optional<BarcodeField> barcode;
  std::optional<std::string> data;
  std::size_t dataOffset = 0;
  // A box, circle, recalled or inline graphic: its command and parameters.
  FieldGraphic graphic = FieldGraphic::None;
  PrinterCommand graphicCommand;
};

struct LabelState {
  int homeX = 0, homeY = 0;
  int printWidth = 0, labelLength = 0; // 0 = not given
  char defaultOrientation = 'N';       // ^FW
  FontChoice defaultFont;              // ^CF
  bool utf8 = false;                   // ^CI28
  bool labelReverse = false;           // ^LR
  bool inverted = false;               // ^POI
  int barModule = 2;                   // ^BY
  double barRatio = 3.0;
  int barHeight = 10;
  FieldState field;
};

} // namespace pcr1::labels
