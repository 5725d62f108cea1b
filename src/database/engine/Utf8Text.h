#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pcr1::database::engine {

// Text widths and cuts by character, not byte: the plant's texts are UTF-8 and a name such
// as "TERÇA-FEIRA" must pad and cut like any other. A byte that does not start a valid
// sequence counts as one character of its own.
std::size_t utf8Length(std::string_view text);
// Length of the UTF-8 sequence starting at text[pos]; 1 for a stray or truncated byte.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);
// The first `count` characters.
std::string_view utf8Prefix(std::string_view text, std::size_t count);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// Case of ASCII and Latin-1 letters (the accented letters of the month and day names).
std::string utf8Upper(std::string_view text);
std::string utf8Lower(std::string_view text);
// First letter of every word upper, the rest lower ("Segunda-Feira").
std::string utf8Capitalised(std::string_view text);

} // namespace pcr1::database::engine
