// LAST_DAY, NEXT_DAY and ROUND of a date.

#include "database/engine/Arguments.h"
#include "database/engine/DateLanguage.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

namespace pcr1::database::engine {

// Only the day field changes; any day of February 2024 gives the 29th.
Value lastDay(const Value& d) {
  const auto date = dateArgument(d);
  if (!date) return {};
  DateTime::Fields f = date->fields();
  f.day = DateTime::daysInMonth(f.year, f.month);
  return Value(DateTime::fromFields(f));
}

Value nextDay(const Value& d, const Value& dayName, const NlsSettings& nls) {
  const auto date = dateArgument(d);
  if (!date || isNullLike(dayName)) return {};
  const DateLanguage& language = dateLanguageOrDefault(nls.dateLanguage);
  // Names compare upper-cased with trailing spaces dropped, so "terça " is read as "TERÇA".
  std::string name = utf8Upper(textArgument(dayName));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // The full name, its abbreviation, or a text between them ("TERÇA" for "TERÇA-FEIRA").
  int target = -1;
  for (int k = 0; k < 7 && target < 0; ++k) {
    const std::string_view full = language.days[static_cast<std::size_t>(k)];
    const std::string_view abbreviation = language.dayAbbreviations[static_cast<std::size_t>(k)];
    // The text must begin with the abbreviation and be a prefix of the full name. A text shorter
    // than the abbreviation, or longer than the full name, never matches.
    if (name.starts_with(abbreviation) && full.starts_with(name)) target = k;
  }
  if (target < 0) raise("ORA-01846: not a valid day of the week");
  const int today = date->dayOfWeek() - 1; // 0 = Sunday
  // The result is always strictly later, so the same weekday gives 7 days. From Wednesday (3) to
  // Monday (1): (1-3+7)%7 = 5.
  int ahead = (target - today + 7) % 7;
  if (ahead == 0) ahead = 7;
  return Value(date->addDays(ahead));
}

DateTime roundDate(DateTime d, std::string_view unitText) {
  const std::string unit = utf8Upper(unitText);
  const DateTime::Fields f = d.fields();
  // The year rounds up from 1 July: 2024-07-01 gives 2025-01-01, while 2024-06-30 gives
  // 2024-01-01.
  if (unit == "YYYY" || unit == "SYYYY" || unit == "YEAR" || unit == "SYEAR" || unit == "YYY" || unit == "YY" ||
      unit == "Y")
    return DateTime::fromDate(f.month >= 7 ? f.year + 1 : f.year, 1, 1);
  if (unit == "Q") {
    // first is the quarter's first month. The quarter rounds up from the 16th of its second month:
    // 2024-05-16 gives 2024-07-01, 2024-05-15 gives 2024-04-01.
    const int first = (f.month - 1) / 3 * 3 + 1;
    const bool up = f.month - first == 2 || (f.month - first == 1 && f.day >= 16);
    return up ? addMonths(DateTime::fromDate(f.year, first, 1), 3) : DateTime::fromDate(f.year, first, 1);
  }
  if (unit == "MM" || unit == "MON" || unit == "MONTH" || unit == "RM") {
    const DateTime start = DateTime::fromDate(f.year, f.month, 1);
    return f.day >= 16 ? addMonths(start, 1) : start;
  }
  // Units below a month add half the unit and truncate: 12 hours for days, 30 minutes for hours,
  // 30 seconds for minutes.
  if (unit == "DD" || unit == "DDD" || unit == "J") return truncDate(d.addMilliseconds(12LL * 3'600'000), "DD");
  if (unit == "HH" || unit == "HH12" || unit == "HH24") return truncDate(d.addMilliseconds(30LL * 60'000), "HH");
  if (unit == "MI") return truncDate(d.addMilliseconds(30'000), "MI");
  // Weeks: the nearer start of week, the middle of the week rounding up.
  if (unit == "WW" || unit == "IW" || unit == "W" || unit == "D" || unit == "DY" || unit == "DAY")
    return truncDate(d.addMilliseconds(84LL * 3'600'000), unit);
  if (unit == "CC" || unit == "SCC") {
    const DateTime start = truncDate(d, unit);
    const int startYear = start.fields().year;
    // The century rounds up from its 50th year, counted from the start truncDate gives.
    return f.year - startYear >= 50 ? DateTime::fromDate(startYear + 100, 1, 1) : start;
  }
  if (unit == "IYYY" || unit == "IYY" || unit == "IY" || unit == "I") {
    const DateTime start = truncDate(d, unit);
    // From July on, the result is the start of the ISO year that contains next year's 1 July.
    return f.month >= 7 ? truncDate(DateTime::fromDate(f.year + 1, 7, 1), unit) : start;
  }
  raise("ORA-01899: bad precision specifier");
}

} // namespace pcr1::database::engine
