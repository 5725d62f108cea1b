/*
 * Packs the children of one toolbar left to right in tag order, each visible child starting where
 * the previous visible one ended; widths are used as they are.
 */
#include "station/OrganizaToolBar.h"

namespace pcr1::station {

void OrganizaToolBar(const std::string& toolbar, const std::vector<Control*>& controls) {
  std::vector<Control*> filhos;
  for (Control* c : controls)
    if (c->parent == toolbar) filhos.push_back(c);
  const int n = static_cast<int>(filhos.size());
  int x = 0;
  for (int t = 0; t < n; ++t) {
    for (Control* c : filhos) {
      if (c->tag != t) continue;
      if (c->visible) {
        c->rect.left = x;
        x += c->rect.width;
      }
      break;
    }
  }
}

} // namespace pcr1::station
