#pragma once

#include <string>
#include <string_view>

namespace pcr1::labels {

// The workstation's ANSI code page (Windows-1252). A character it cannot hold becomes "?",
// as the desktop's conversion does; bytes that are not valid UTF-8 count as Latin-1.
std::string utf8ParaAnsi(std::string_view utf8);
// Back: Windows-1252 bytes as UTF-8 (an unassigned byte as its Latin-1 character).
std::string ansiParaUtf8(std::string_view ansi);

} // namespace pcr1::labels
