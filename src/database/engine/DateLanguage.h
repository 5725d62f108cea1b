#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pcr1::database::engine {

// Month and day names of one date language, in capitals; days from Sunday. The longest
// lengths (in characters) are the widths MONTH, MON, DAY and DY pad to.
struct DateLanguage {
  std::array<std::string_view, 12> months;
  std::array<std::string_view, 12> monthAbbreviations;
  std::array<std::string_view, 7> days;
  std::array<std::string_view, 7> dayAbbreviations;
  std::size_t longestMonth = 0;
  std::size_t longestMonthAbbreviation = 0;
  std::size_t longestDay = 0;
  std::size_t longestDayAbbreviation = 0;
};

// "AMERICAN" (also "ENGLISH") or "BRAZILIAN PORTUGUESE" (also "PORTUGUESE"), in any case;
// nullptr for another language.
const DateLanguage* findDateLanguage(std::string_view name);
// The named language, or AMERICAN when the name is not known.
const DateLanguage& dateLanguageOrDefault(std::string_view name);

} // namespace pcr1::database::engine
