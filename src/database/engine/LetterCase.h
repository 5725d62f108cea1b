#pragma once

#include <string>
#include <string_view>

namespace pcr1::database::engine {

// UPPER and LOWER as the plant's engine gives them on its code page (Windows-1252): ASCII
// letters, the accented Latin-1 letters (À..Þ / à..þ, not × ÷), and Š š, Œ œ, Ž ž, Ÿ ÿ. Letters
// without a partner in the code page (ß, µ) and every other character stay as they are. Texts
// are UTF-8; a byte that does not start a valid sequence is kept.
std::string upperCodePage(std::string_view text);
std::string lowerCodePage(std::string_view text);

} // namespace pcr1::database::engine
