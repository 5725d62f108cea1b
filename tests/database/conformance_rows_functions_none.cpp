// Until the function library's half of the conformance table is in the tree, the table has no
// function rows; its own definition (conformance_rows_functions.cpp) takes this one's place.

#include "database/ConformanceRow.h"

namespace pcr1::test {

__attribute__((weak)) std::span<const ConformanceRow> functionRows() { return {}; }

} // namespace pcr1::test
