/*
 * Holds the month and day names of two date languages as function-local statics, each built on
 * first use with the padding widths that toCharDate's name elements need. It maps a session's
 * language name onto one of them. findDateLanguage upper-cases the name and trims its spaces; an
 * unknown name gives nullptr, which dateLanguageOrDefault turns into the American table. Each
 * language is a single static object, so callers can compare the returned pointers, as
 * territoryMasks does.
 */
#include "database/engine/DateLanguage.h"

#include "database/engine/Utf8Text.h"

#include <algorithm>
#include <string>

namespace pcr1::database::engine {

namespace {

// Widths count UTF-8 characters: SÁBADO is six characters in seven bytes, and SEGUNDA-FEIRA sets
// the Brazilian day width to 13.
template <std::size_t N> std::size_t longest(const std::array<std::string_view, N>& names) {
  std::size_t width = 0;
  for (std::string_view name : names) width = std::max(width, utf8Length(name));
  return width;
}

// The brace lists below fill only the name arrays, so the width fields stay 0 until this sets
// them.
DateLanguage withWidths(DateLanguage language) {
  language.longestMonth = longest(language.months);
  language.longestMonthAbbreviation = longest(language.monthAbbreviations);
  language.longestDay = longest(language.days);
  language.longestDayAbbreviation = longest(language.dayAbbreviations);
  return language;
}

const DateLanguage& american() {
  static const DateLanguage language = withWidths({
      {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER",
       "DECEMBER"},
      {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
      {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"},
      {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
  });
  return language;
}

const DateLanguage& brazilianPortuguese() {
  static const DateLanguage language = withWidths({
      {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO",
       "DEZEMBRO"},
      {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"},
      {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"},
      {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"},
  });
  return language;
}

} // namespace

const DateLanguage* findDateLanguage(std::string_view name) {
  std::string key = utf8Upper(name);
  const std::size_t first = key.find_first_not_of(' ');
  if (first == std::string::npos) return nullptr;
  // Only spaces are trimmed, and an empty name or one of spaces alone gives nullptr.
  key = key.substr(first, key.find_last_not_of(' ') - first + 1);
  if (key == "AMERICAN" || key == "ENGLISH") return &american();
  if (key == "BRAZILIAN PORTUGUESE" || key == "PORTUGUESE") return &brazilianPortuguese();
  return nullptr;
}

const DateLanguage& dateLanguageOrDefault(std::string_view name) {
  const DateLanguage* language = findDateLanguage(name);
  return language != nullptr ? *language : american();
}

} // namespace pcr1::database::engine
