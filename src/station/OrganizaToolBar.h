#pragma once

#include "station/Controls.h"

#include <string>
#include <vector>

namespace pcr1::station {

// Lays out a toolbar's controls by their order numbers (tags): for t = 0 .. n-1 the first
// control tagged t, when visible, goes to the running position; a hidden one moves nothing.
// Controls tagged outside 0 .. n-1 stay where they are.
void OrganizaToolBar(const std::string& toolbar, const std::vector<Control*>& controls);

} // namespace pcr1::station
