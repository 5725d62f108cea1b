/*
 * Checks that OrganizaToolBar lines up a toolbar's children left to right by component tag, each
 * starting at the previous one's right edge. Each case creates children at x = Away with a given
 * tag, width and visibility, runs the function once, then compares every x with the expected one
 * and checks that y stays 3.
 */
#include "ui/ComponentTag.h"
#include "ui/OrganizaToolBar.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace pcr1::ui {
namespace {

constexpr int Away = 500; // where every control starts; "stays" means it is still there

struct Control {
  int tag;
  int width;
  bool hidden;
  int expectedX;
};

struct Case {
  const char* name;
  std::vector<Control> controls; // in the toolbar's child order
};

TEST(OrganizaToolBar, PlacesControlsByTagSkippingHiddenAndLeavingOthers) {
  const std::vector<Case> cases = {
      {"hidden middle leaves no gap", {{0, 70, false, 0}, {1, 70, true, Away}, {2, 70, false, 70}}},
      {"order by tag, not by child order", {{2, 10, false, 50}, {0, 20, false, 0}, {1, 30, false, 20}}},
      {"tag beyond the count stays", {{0, 70, false, 0}, {5, 70, false, Away}, {1, 70, false, 70}}},
      {"only the first control of a tag moves", {{1, 4, false, 70}, {1, 1, false, Away}, {0, 70, false, 0}}},
      {"a missing tag shrinks the range", {{0, 70, false, 0}, {2, 70, false, Away}}},
      {"negative tag stays", {{-1, 70, false, Away}, {0, 70, false, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget toolbar;
    std::vector<QWidget*> widgets;
    for (const auto& control : c.controls) {
      auto* w = new QWidget(&toolbar);
      setComponentTag(w, control.tag);
      w->setGeometry(Away, 3, control.width, 26);
      if (control.hidden) w->hide();
      widgets.push_back(w);
    }
    OrganizaToolBar(&toolbar);
    for (size_t i = 0; i < widgets.size(); ++i) {
      EXPECT_EQ(widgets[i]->x(), c.controls[i].expectedX) << "control " << i;
      EXPECT_EQ(widgets[i]->y(), 3);
    }
  }
}

} // namespace
} // namespace pcr1::ui
