#pragma once

#include <string>
#include <string_view>

namespace pcr1::peripherals {

// Bytes in the workstation's ANSI code page (Windows-1252), as readers send them, to UTF-8.
// The five bytes the code page leaves unassigned keep their own value as code point, as the
// desktop's conversion does.
std::string ansiParaUtf8(std::string_view ansi);

} // namespace pcr1::peripherals
