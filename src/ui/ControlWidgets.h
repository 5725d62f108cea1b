#pragma once

// The widget of each kind of station control: making it, and drawing the control's state into
// it. Drawing touches only what differs from what the widget already shows, so drawing the
// whole window after every event stays cheap.

#include "station/Controls.h"
#include <cstdint>

#include <string>
#include <vector>

class QWidget;

namespace pcr1::ui {

// What was last drawn into a widget where asking the widget back would cost more than keeping
// a copy: its colours and the rows of a list or grid.
struct DrawnState {
  bool coloured = false;
  station::Color color, fontColor;
  bool rowsDrawn = false;
  std::vector<std::string> fields; // a list's fields, or a grid's column captions
  std::string listField;
  std::vector<std::vector<database::Value>> rows;
  std::uint64_t gridVersao = 0; // the version of a grid's rows drawn
};

// A new widget for the control, child of `parent`, named as the control.
QWidget* createControlWidget(const station::Control& control, QWidget* parent);

// Draws the control into its widget. `origin` is the parent control's place (the rects are
// in window coordinates, the widget's geometry in its parent's); `place` false leaves the
// geometry to the widget's owner.
void drawControl(const station::Control& control, const station::Rect& origin, bool place, QWidget* widget,
                 DrawnState& drawn);

} // namespace pcr1::ui
