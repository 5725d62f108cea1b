#pragma once

#include <span>
#include <string_view>

namespace pcr1::test {

// One documented example of the plant engine's SQL, run as a stored layout's data statement.
struct ConformanceRow {
  std::string_view group;     // "syntax", "character", "numeric", "date", "conversion", "null"
  std::string_view statement; // a whole SELECT giving one row of one column named V
  std::string_view expected;  // the text the layout prints for V; "" when V is NULL
  std::string_view source;    // where the plant engine's SQL reference documents the result
};

std::span<const ConformanceRow> syntaxRows();   // tests/database/conformance_rows_syntax.cpp
std::span<const ConformanceRow> functionRows(); // tests/database/conformance_rows_functions.cpp

} // namespace pcr1::test
