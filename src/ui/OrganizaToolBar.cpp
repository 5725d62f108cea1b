/*
 * Places a toolbar's child widgets in a single row, ordered by their component tags, with each one
 * keeping its own y.
 */
#include "ui/OrganizaToolBar.h"

#include "ui/ComponentTag.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace pcr1::ui {

void OrganizaToolBar(QWidget* toolbar) {
  if (toolbar == nullptr) return;
  std::vector<QWidget*> controls;
  // children() also lists objects that are not widgets, and child windows; neither of these takes
  // part.
  for (QObject* child : toolbar->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && !widget->isWindow()) controls.push_back(widget);
  }
  const int count = static_cast<int>(controls.size());
  int x = 0;
  for (int tag = 0; tag < count; ++tag) {
    const auto found =
        std::find_if(controls.begin(), controls.end(), [tag](const QWidget* w) { return componentTag(w) == tag; });
    // isHidden, not isVisible: the window is usually arranged before it is shown.
    if (found == controls.end() || (*found)->isHidden()) continue;
    (*found)->move(x, (*found)->y());
    // For example, widths of 80, 50 (hidden) and 60 for tags 0, 1 and 2 put the first at x = 0,
    // leave the second untouched and put the third at x = 80.
    x += (*found)->width();
  }
}

} // namespace pcr1::ui
