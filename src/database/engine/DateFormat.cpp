// TO_CHAR of a date: the plant engine's date format models, with month and day names in the
// session's date language.

#include "database/engine/Arguments.h"
#include "database/engine/DateLanguage.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace pcr1::database::engine {

namespace {

enum class Element {
  SecondsOfDay,
  Second,
  Year4,
  Year3,
  Year2,
  Year1,
  RoundYear4,
  RoundYear2,
  MonthName,
  MonthAbbreviation,
  Month,
  Minute,
  DayOfYear,
  Day,
  DayName,
  DayAbbreviation,
  DayOfWeek,
  Hour24,
  Hour12,
  Meridian,
  MeridianDotted,
  FillMode,
  ExactMode,
  Quarter,
  WeekOfYear,
  WeekOfMonth,
  Julian,
  Century,
  IsoYear,
  IsoWeek
};

struct Token {
  std::string_view text;
  Element element;
};

// Longest first where one element begins another.
constexpr std::array kTokens{
    Token{"SSSSS", Element::SecondsOfDay},
    Token{"SS", Element::Second},
    Token{"YYYY", Element::Year4},
    Token{"YYY", Element::Year3},
    Token{"YY", Element::Year2},
    Token{"Y", Element::Year1},
    Token{"RRRR", Element::RoundYear4},
    Token{"RR", Element::RoundYear2},
    Token{"MONTH", Element::MonthName},
    Token{"MON", Element::MonthAbbreviation},
    Token{"MM", Element::Month},
    Token{"MI", Element::Minute},
    Token{"DDD", Element::DayOfYear},
    Token{"DD", Element::Day},
    Token{"DAY", Element::DayName},
    Token{"DY", Element::DayAbbreviation},
    Token{"D", Element::DayOfWeek},
    Token{"HH24", Element::Hour24},
    Token{"HH12", Element::Hour12},
    Token{"HH", Element::Hour12},
    Token{"A.M.", Element::MeridianDotted},
    Token{"P.M.", Element::MeridianDotted},
    Token{"AM", Element::Meridian},
    Token{"PM", Element::Meridian},
    Token{"FM", Element::FillMode},
    Token{"FX", Element::ExactMode},
    Token{"Q", Element::Quarter},
    Token{"WW", Element::WeekOfYear},
    Token{"W", Element::WeekOfMonth},
    Token{"J", Element::Julian},
    Token{"CC", Element::Century},
    Token{"IYYY", Element::IsoYear},
    Token{"IW", Element::IsoWeek},
};

[[noreturn]] void invalidMask() { raise("ORA-01821: date format not recognized"); }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

// The case of a name follows the element as written: "MON" -> "DEZ", "Mon" -> "Dez",
// "mon" -> "dez"; the second letter decides between all capitals and capitalised.
std::string inCaseOf(std::string_view name, std::string_view written) {
  char first = 0, second = 0;
  for (char c : written) {
    if (!isAsciiLetter(c)) continue;
    if (first == 0)
      first = c;
    else {
      second = c;
      break;
    }
  }
  if (isAsciiLower(first)) return utf8Lower(name);
  if (second == 0 || !isAsciiLower(second)) return utf8Upper(name);
  return utf8Capitalised(name);
}

std::string padded(std::string text, std::size_t width) {
  const std::size_t length = utf8Length(text);
  if (length < width) text.append(width - length, ' ');
  return text;
}

struct IsoWeek {
  int year, week;
};

IsoWeek isoWeekOf(std::int64_t dayNumber) {
  const std::int64_t thursday = dayNumber - ((dayNumber + 3) % 7 + 7) % 7 + 3;
  int year = 0, month = 0, day = 0;
  civilFromDays(thursday, year, month, day);
  return {year, static_cast<int>((thursday - daysFromCivil(year, 1, 1)) / 7 + 1)};
}

} // namespace

std::string toCharDate(DateTime date, std::string_view mask, const NlsSettings& nls) {
  const DateLanguage& language = dateLanguageOrDefault(nls.dateLanguage);
  const DateTime::Fields f = date.fields();
  const std::int64_t dayNumber = daysFromCivil(f.year, f.month, f.day);
  const int dayOfYear = static_cast<int>(dayNumber - daysFromCivil(f.year, 1, 1)) + 1;
  const std::string upper = utf8Upper(mask); // same byte positions as the mask
  bool fill = false;
  std::string out;

  auto number = [&](std::int64_t value, int width) {
    out += fill ? fmt::format("{}", value) : fmt::format("{:0{}}", value, width);
  };
  auto name = [&](std::string_view text, std::string_view written, std::size_t width) {
    std::string cased = inCaseOf(text, written);
    out += fill ? cased : padded(std::move(cased), width);
  };

  for (std::size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    if (c == '"') {
      const std::size_t end = mask.find('"', i + 1);
      if (end == std::string_view::npos) invalidMask();
      out += mask.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (!isAsciiLetter(c)) {
      if (c >= '0' && c <= '9') invalidMask();
      out += c;
      ++i;
      continue;
    }
    const Token* token = nullptr;
    for (const Token& t : kTokens) {
      if (std::string_view(upper).substr(i, t.text.size()) == t.text) {
        token = &t;
        break;
      }
    }
    if (token == nullptr) invalidMask();
    const std::string_view written = mask.substr(i, token->text.size());
    i += token->text.size();

    switch (token->element) {
    case Element::SecondsOfDay: number(f.hour * 3600 + f.minute * 60 + f.second, 5); break;
    case Element::Second: number(f.second, 2); break;
    case Element::Year4:
    case Element::RoundYear4: number(f.year, 4); break;
    case Element::Year3: number(f.year % 1000, 3); break;
    case Element::Year2:
    case Element::RoundYear2: number(f.year % 100, 2); break;
    case Element::Year1: number(f.year % 10, 1); break;
    case Element::MonthName:
      name(language.months[static_cast<std::size_t>(f.month - 1)], written, language.longestMonth);
      break;
    case Element::MonthAbbreviation:
      name(language.monthAbbreviations[static_cast<std::size_t>(f.month - 1)], written,
           language.longestMonthAbbreviation);
      break;
    case Element::Month: number(f.month, 2); break;
    case Element::Minute: number(f.minute, 2); break;
    case Element::DayOfYear: number(dayOfYear, 3); break;
    case Element::Day: number(f.day, 2); break;
    case Element::DayName:
      name(language.days[static_cast<std::size_t>(date.dayOfWeek() - 1)], written, language.longestDay);
      break;
    case Element::DayAbbreviation:
      name(language.dayAbbreviations[static_cast<std::size_t>(date.dayOfWeek() - 1)], written,
           language.longestDayAbbreviation);
      break;
    case Element::DayOfWeek: number(date.dayOfWeek(), 1); break;
    case Element::Hour24: number(f.hour, 2); break;
    case Element::Hour12: number(f.hour % 12 == 0 ? 12 : f.hour % 12, 2); break;
    case Element::Meridian: out += inCaseOf(f.hour < 12 ? "AM" : "PM", written); break;
    case Element::MeridianDotted: out += inCaseOf(f.hour < 12 ? "A.M." : "P.M.", written); break;
    case Element::FillMode: fill = !fill; break;
    case Element::ExactMode: break;
    case Element::Quarter: number((f.month - 1) / 3 + 1, 1); break;
    case Element::WeekOfYear: number((dayOfYear - 1) / 7 + 1, 2); break;
    case Element::WeekOfMonth: number((f.day - 1) / 7 + 1, 1); break;
    case Element::Julian: number(dayNumber + 2440588, 7); break;
    case Element::Century: number(f.year > 0 ? (f.year + 99) / 100 : f.year / 100, 2); break;
    case Element::IsoYear: number(isoWeekOf(dayNumber).year, 4); break;
    case Element::IsoWeek: number(isoWeekOf(dayNumber).week, 2); break;
    }
  }
  return out;
}

} // namespace pcr1::database::engine
