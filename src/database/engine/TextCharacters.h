#pragma once

#include <string_view>
#include <vector>

namespace pcr1::database::engine {

// The characters of a UTF-8 text, each as its bytes (views into `text`, which must outlive
// them): the character functions count, compare and cut by character. A byte that does not
// start a valid sequence is a character of its own.
std::vector<std::string_view> characters(std::string_view text);
// The code point of the first character (a stray byte stands for itself); 0 for an empty text.
char32_t firstCodePoint(std::string_view text);

} // namespace pcr1::database::engine
