#pragma once

class QWidget;

namespace pcr1::ui {

// Lays the toolbar's controls out left to right by their order numbers (componentTag): for each
// number t from 0 to n - 1 (n = number of child widgets) the first child with that tag, when not
// hidden, is moved to the running position and the position advances by its width. Hidden
// controls leave no gap; children tagged outside 0..n-1 stay where they are.
void OrganizaToolBar(QWidget* toolbar);

} // namespace pcr1::ui
