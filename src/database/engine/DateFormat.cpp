// TO_CHAR of a date: the plant engine's date format models, with month and day names in the
// session's date language.

#include "database/engine/Arguments.h"
#include "database/engine/DateLanguage.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

namespace pcr1::database::engine {

namespace {

// Each format element the mask parser recognises. Several spellings select one element (AD and BC
// give Era, HH and HH12 give Hour12, FF1 to FF9 give Fraction), and the switch in toCharDate
// decides the output for each element.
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
  IsoWeek,
  IsoYear3,
  IsoYear2,
  IsoYear1,
  YearComma,
  SignedYear4,
  SignedCentury,
  YearSpelled,
  SignedYearSpelled,
  RomanMonth,
  Era,
  EraDotted,
  ShortDate,
  LongDate,
  ShortTime,
  Fraction,
  Radix
};

// One mask spelling in capitals and the element it selects. It is compared against the upper-cased
// mask, so the element matches in any case.
struct Token {
  std::string_view text;
  Element element;
};

// Longest first where one element begins another.
constexpr std::array kTokens{
    Token{"SYYYY", Element::SignedYear4},
    Token{"SYEAR", Element::SignedYearSpelled},
    Token{"SCC", Element::SignedCentury},
    Token{"SSSSS", Element::SecondsOfDay},
    Token{"Y,YYY", Element::YearComma},
    Token{"YEAR", Element::YearSpelled},
    Token{"SS", Element::Second},
    Token{"YYYY", Element::Year4},
    Token{"YYY", Element::Year3},
    Token{"YY", Element::Year2},
    Token{"Y", Element::Year1},
    Token{"RM", Element::RomanMonth},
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
    Token{"DS", Element::ShortDate},
    Token{"DL", Element::LongDate},
    Token{"D", Element::DayOfWeek},
    Token{"TS", Element::ShortTime},
    Token{"AD", Element::Era},
    Token{"A.D.", Element::EraDotted},
    Token{"BC", Element::Era},
    Token{"B.C.", Element::EraDotted},
    Token{"FF1", Element::Fraction},
    Token{"FF2", Element::Fraction},
    Token{"FF3", Element::Fraction},
    Token{"FF4", Element::Fraction},
    Token{"FF5", Element::Fraction},
    Token{"FF6", Element::Fraction},
    Token{"FF7", Element::Fraction},
    Token{"FF8", Element::Fraction},
    Token{"FF9", Element::Fraction},
    Token{"FF", Element::Fraction},
    Token{"X", Element::Radix},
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
    Token{"IYY", Element::IsoYear3},
    Token{"IY", Element::IsoYear2},
    Token{"IW", Element::IsoWeek},
    Token{"I", Element::IsoYear1},
};

// Words for 0 to 19, indexed by the number itself. spelled uses them whole below twenty and for
// the unit after a hyphen.
constexpr std::array<std::string_view, 20> kOnes = {
    "ZERO", "ONE",    "TWO",    "THREE",    "FOUR",     "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
    "TEN",  "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// Indexed by the tens digit. The first two entries are never read, since spelled only reaches this
// table for 20 to 99.
constexpr std::array<std::string_view, 10> kTens = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                                                    "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// A whole number in English words, as the engine spells it: "TWO THOUSAND TWENTY-SIX".
std::string spelled(std::int64_t n) {
  // Negatives spell their magnitude after MINUS, so -5 gives MINUS FIVE.
  if (n < 0) return "MINUS " + spelled(-n);
  if (n < 20) return std::string(kOnes[static_cast<std::size_t>(n)]);
  // For 20 to 99, the tens word comes first, then a hyphen and the unit unless the unit is zero:
  // 40 gives FORTY and 47 gives FORTY-SEVEN.
  if (n < 100) {
    std::string out(kTens[static_cast<std::size_t>(n / 10)]);
    if (n % 10 != 0) out += "-" + std::string(kOnes[static_cast<std::size_t>(n % 10)]);
    return out;
  }
  // Scales run from largest down. The first scale not above n splits it into a spelled multiple
  // and a spelled remainder, both recursive. 2026 gives TWO THOUSAND TWENTY-SIX, and 305 gives
  // THREE HUNDRED FIVE with no AND.
  static constexpr std::pair<std::int64_t, std::string_view> scales[] = {
      {1'000'000'000, "BILLION"}, {1'000'000, "MILLION"}, {1'000, "THOUSAND"}, {100, "HUNDRED"}};
  for (const auto& [scale, word] : scales) {
    if (n < scale) continue;
    std::string out = spelled(n / scale) + " " + std::string(word);
    if (n % scale != 0) out += " " + spelled(n % scale);
    return out;
  }
  return {};
}

// The ordinal of spelled words: the last word changes ("TWENTY-ONE" -> "TWENTY-FIRST").
std::string spelledOrdinal(std::int64_t n) {
  std::string words = spelled(n);
  // cut is the start of the last word, just after the final space or hyphen, or 0 for a single
  // word. words keeps only what comes before it.
  const std::size_t cut = words.find_last_of(" -") == std::string::npos ? 0 : words.find_last_of(" -") + 1;
  const std::string last = words.substr(cut);
  // These units have ordinals that no plain suffix forms. Every other last word takes IETH if it
  // ends in Y (TWENTY gives TWENTIETH) or TH otherwise (FOUR gives FOURTH, HUNDRED gives
  // HUNDREDTH).
  static constexpr std::pair<std::string_view, std::string_view> irregular[] = {
      {"ONE", "FIRST"},    {"TWO", "SECOND"}, {"THREE", "THIRD"},   {"FIVE", "FIFTH"},
      {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
  words.resize(cut);
  for (const auto& [word, ordinal] : irregular)
    if (last == word) return words + std::string(ordinal);
  if (last.back() == 'Y') return words + last.substr(0, last.size() - 1) + "IETH";
  return words + last + "TH";
}

// "ST", "ND", "RD" or "TH" after a number.
std::string_view ordinalSuffix(std::int64_t n) {
  // The last two digits are checked first, so 11, 12, 13 and 111 take TH instead of ST, ND or RD.
  // 21 gives ST and 102 gives ND.
  const std::int64_t last2 = std::abs(n) % 100;
  if (last2 >= 11 && last2 <= 13) return "TH";
  switch (std::abs(n) % 10) {
  case 1: return "ST";
  case 2: return "ND";
  case 3: return "RD";
  default: return "TH";
  }
}

// A year in words: "TWENTY TWENTY-SIX" for 2026, "TWO THOUSAND FIVE" for 2005.
std::string spelledYear(int year) {
  // The sign is dropped here, and SYEAR writes its own minus in toCharDate.
  const int y = std::abs(year);
  // Years under 1000, and years whose last two digits are below 10, are spelled as one number:
  // 1900 gives ONE THOUSAND NINE HUNDRED. Others split into two pairs, so 1984 gives NINETEEN
  // EIGHTY-FOUR.
  if (y % 100 < 10 || y < 1000) return spelled(y);
  return spelled(y / 100) + " " + spelled(y % 100);
}

// The short and long date and the short time of the session's territory.
struct TerritoryMasks {
  std::string_view shortDate, longDate, shortTime;
};
// Languages are compared by pointer, since findDateLanguage returns the address of one static
// table per language. Any name that maps to the Brazilian table, PORTUGUESE included, picks the
// Brazilian masks, and an unknown name (nullptr) falls to the American ones. The masks are
// formatted again by toCharDate, so they must be valid masks themselves; the quoted de is copied
// literally.
TerritoryMasks territoryMasks(const NlsSettings& nls) {
  if (findDateLanguage(nls.dateLanguage) == findDateLanguage("BRAZILIAN PORTUGUESE"))
    return {"DD/MM/RRRR", "fmDay, dd \"de\" Month \"de\" yyyy", "HH24:MI:SS"};
  return {"MM/DD/RRRR", "fmDay, Month dd, yyyy", "HH:MI:SS AM"};
}

// It is declared noreturn, so a parse path can end on it without a return after it.
[[noreturn]] void invalidMask() { raise("ORA-01821: date format not recognized"); }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

// The case of a name follows the element as written: "MON" -> "DEZ", "Mon" -> "Dez",
// "mon" -> "dez"; the second letter decides between all capitals and capitalised.
std::string inCaseOf(std::string_view name, std::string_view written) {
  // Only the first two ASCII letters of the element as written count, and dots are skipped. So
  // a.m. is judged by a and m, and A.M. by A and M.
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
  // A lower first letter gives all lower case, whatever follows. A single capital letter or two
  // capitals give all capitals, so D and DY stay upper.
  if (isAsciiLower(first)) return utf8Lower(name);
  if (second == 0 || !isAsciiLower(second)) return utf8Upper(name);
  return utf8Capitalised(name);
}

std::string padded(std::string text, std::size_t width) {
  // Width counts UTF-8 characters, not bytes, so MARÇO counts five. Text already at or past the
  // width is returned unchanged.
  const std::size_t length = utf8Length(text);
  if (length < width) text.append(width - length, ' ');
  return text;
}

struct IsoWeek {
  int year, week;
};

IsoWeek isoWeekOf(std::int64_t dayNumber) {
  // This moves to the Thursday of the Monday-based week that holds the date; the double modulo
  // keeps the weekday in 0..6 for negative day numbers. The ISO year is the calendar year of that
  // Thursday, and the week counts sevens from its 1 January. So a Friday 1 January falls in the
  // previous ISO year.
  const std::int64_t thursday = dayNumber - ((dayNumber + 3) % 7 + 7) % 7 + 3;
  int year = 0, month = 0, day = 0;
  civilFromDays(thursday, year, month, day);
  return {year, static_cast<int>((thursday - daysFromCivil(year, 1, 1)) / 7 + 1)};
}

} // namespace

// The mask is walked left to right. Quoted text and punctuation are copied, and each recognised
// element is replaced with a field of date. fill, suffix and written are shared with the lambdas
// and change during the walk, so an element's output depends on the FM toggles before it. Unknown
// letters, unterminated quotes, bare digits and suffixes on non-numeric elements raise ORA-01821.
std::string toCharDate(DateTime date, std::string_view mask, const NlsSettings& nls) {
  const DateLanguage& language = dateLanguageOrDefault(nls.dateLanguage);
  const DateTime::Fields f = date.fields();
  const std::int64_t dayNumber = daysFromCivil(f.year, f.month, f.day);
  // This is the 1-based day of the year: 1 January gives 1 and 1 February gives 32.
  const int dayOfYear = static_cast<int>(dayNumber - daysFromCivil(f.year, 1, 1)) + 1;
  const std::string upper = utf8Upper(mask); // same byte positions as the mask
  // fill starts off and each FM flips it. While it is on, numbers lose their zero padding and
  // names lose their space padding.
  bool fill = false;
  std::string out;

  std::string suffix; // TH, SP, SPTH or THSP after a number element, as written
  std::string_view written;
  // Writes a numeric element using the suffix and case of the element just parsed. SP spells the
  // value, and TH adds an ordinal; otherwise the value is zero-padded to width unless fill is on.
  // Day 5 gives 05 under DD, 5 under fmDD, 05TH under DDTH and FIFTH under DDSPTH.
  auto number = [&](std::int64_t value, int width) {
    const std::string upperSuffix = utf8Upper(suffix);
    const bool spell = upperSuffix.find("SP") != std::string::npos;
    const bool ordinal = upperSuffix.find("TH") != std::string::npos;
    if (spell) {
      // Spelled numbers follow the element's case: "DDSP" -> "FIFTEEN", "Ddsp" -> "Fifteen".
      out += inCaseOf(ordinal ? spelledOrdinal(value) : spelled(value), written);
      return;
    }
    out += fill ? fmt::format("{}", value) : fmt::format("{:0{}}", value, width);
    if (ordinal) {
      // The suffix case follows the element, not the suffix as typed, because inCaseOf returns AB
      // only for an element written in capitals. So DDth yields 15TH and ddTH yields 15th.
      const bool upperElement = inCaseOf("AB", written) == "AB";
      out += upperElement ? std::string(ordinalSuffix(value)) : utf8Lower(ordinalSuffix(value));
    }
  };
  // Writes a month or day name in the element's case. Unless fill is on, it pads with spaces to
  // the language's longest name: MAY under MONTH in American gets six trailing spaces, since
  // SEPTEMBER has nine characters.
  auto name = [&](std::string_view text, std::string_view written, std::size_t width) {
    std::string cased = inCaseOf(text, written);
    out += fill ? cased : padded(std::move(cased), width);
  };

  for (std::size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    // Double-quoted text is copied without the quotes and is not parsed. A quote with no closing
    // partner raises ORA-01821.
    if (c == '"') {
      const std::size_t end = mask.find('"', i + 1);
      if (end == std::string_view::npos) invalidMask();
      out += mask.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    // Any non-letter other than a digit, such as a slash, colon, comma or space, is copied as it
    // stands. A bare digit is rejected.
    if (!isAsciiLetter(c)) {
      if (c >= '0' && c <= '9') invalidMask();
      out += c;
      ++i;
      continue;
    }
    const Token* token = nullptr;
    // The first match in kTokens wins, which is why longer spellings come before their prefixes
    // there. Near the end of the mask, substr gives a shorter view, which simply fails to match.
    for (const Token& t : kTokens) {
      if (std::string_view(upper).substr(i, t.text.size()) == t.text) {
        token = &t;
        break;
      }
    }
    if (token == nullptr) invalidMask();
    // written is cut from the original mask, so the output can follow the case the user typed.
    written = mask.substr(i, token->text.size());
    i += token->text.size();
    suffix.clear();
    // Suffixes are tried longest first, so SPTH and THSP are not cut short to SP or TH. The suffix
    // is kept as typed, but number only looks at its upper form.
    for (const std::string_view candidate : {"SPTH", "THSP", "SP", "TH"}) {
      if (std::string_view(upper).substr(i, candidate.size()) == candidate) {
        suffix = std::string(mask.substr(i, candidate.size()));
        i += candidate.size();
        break;
      }
    }
    // The elements listed here give names, text or mode changes rather than numbers, so they may
    // not carry a TH or SP suffix.
    const bool numeric = token->element != Element::MonthName && token->element != Element::MonthAbbreviation &&
                         token->element != Element::DayName && token->element != Element::DayAbbreviation &&
                         token->element != Element::Meridian && token->element != Element::MeridianDotted &&
                         token->element != Element::FillMode && token->element != Element::ExactMode &&
                         token->element != Element::YearSpelled && token->element != Element::SignedYearSpelled &&
                         token->element != Element::RomanMonth && token->element != Element::Era &&
                         token->element != Element::EraDotted && token->element != Element::ShortDate &&
                         token->element != Element::LongDate && token->element != Element::ShortTime &&
                         token->element != Element::Fraction && token->element != Element::Radix;
    if (!suffix.empty() && !numeric) invalidMask();

    switch (token->element) {
    // Seconds since midnight, five digits wide: 13:45:10 gives 49510.
    case Element::SecondsOfDay: number(f.hour * 3600 + f.minute * 60 + f.second, 5); break;
    case Element::Second: number(f.second, 2); break;
    case Element::Year4:
    // RRRR and RR print the same digits as YYYY and YY.
    case Element::RoundYear4: number(f.year, 4); break;
    // The last three digits of the year: 2026 gives 026.
    case Element::Year3: number(f.year % 1000, 3); break;
    case Element::Year2:
    case Element::RoundYear2: number(f.year % 100, 2); break;
    case Element::Year1: number(f.year % 10, 1); break;
    case Element::MonthName:
      // Months run 1..12, so month - 1 indexes the 12-entry table.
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
      // dayOfWeek() of 1 picks the first entry of days, and the tables start with Sunday.
      name(language.days[static_cast<std::size_t>(date.dayOfWeek() - 1)], written, language.longestDay);
      break;
    case Element::DayAbbreviation:
      name(language.dayAbbreviations[static_cast<std::size_t>(date.dayOfWeek() - 1)], written,
           language.longestDayAbbreviation);
      break;
    case Element::DayOfWeek: number(date.dayOfWeek(), 1); break;
    case Element::Hour24: number(f.hour, 2); break;
    // Midnight and noon show as 12, and 13:00 shows as 01.
    case Element::Hour12: number(f.hour % 12 == 0 ? 12 : f.hour % 12, 2); break;
    // The AM and PM tokens both choose by the hour; the token only sets the case, so 15:00 under
    // am gives pm.
    case Element::Meridian: out += inCaseOf(f.hour < 12 ? "AM" : "PM", written); break;
    case Element::MeridianDotted: out += inCaseOf(f.hour < 12 ? "A.M." : "P.M.", written); break;
    // FM toggles, so in fmDD fmMM the MM is padded again. It affects only the elements after it.
    case Element::FillMode: fill = !fill; break;
    // FX is accepted but changes nothing in the output.
    case Element::ExactMode: break;
    // Months 1-3 give 1, months 4-6 give 2, and so on.
    case Element::Quarter: number((f.month - 1) / 3 + 1, 1); break;
    // Weeks are counted in sevens from 1 January, whatever its weekday: days 1 to 7 are week 1,
    // and day 8 starts week 2.
    case Element::WeekOfYear: number((dayOfYear - 1) / 7 + 1, 2); break;
    // The same count within the month: days 1-7 are week 1 and days 29-31 are week 5.
    case Element::WeekOfMonth: number((f.day - 1) / 7 + 1, 1); break;
    // Adds the Julian day of day number 0 to turn the engine's day count into a Julian day, with
    // at least seven digits.
    case Element::Julian: number(dayNumber + 2440588, 7); break;
    // Centuries start on year 1, so 2000 gives 20 and 2001 gives 21. Years at or below 0 divide
    // with truncation toward zero.
    case Element::Century: number(f.year > 0 ? (f.year + 99) / 100 : f.year / 100, 2); break;
    // Each ISO element calls isoWeekOf again. Its year is that of the week's Thursday, so near the
    // turn of a year it can differ from YYYY.
    case Element::IsoYear: number(isoWeekOf(dayNumber).year, 4); break;
    case Element::IsoWeek: number(isoWeekOf(dayNumber).week, 2); break;
    case Element::IsoYear3: number(isoWeekOf(dayNumber).year % 1000, 3); break;
    case Element::IsoYear2: number(isoWeekOf(dayNumber).year % 100, 2); break;
    case Element::IsoYear1: number(isoWeekOf(dayNumber).year % 10, 1); break;
    // With a suffix the year prints as a plain number. Otherwise a comma goes before the last
    // three digits: 2026 gives 2,026, and year 5 gives 0,005 normally but 5 in fill mode.
    case Element::YearComma:
      if (!suffix.empty()) {
        number(f.year, 4);
      } else {
        const std::string digits = fill ? fmt::format("{}", f.year) : fmt::format("{:04}", f.year);
        out +=
            digits.size() > 3 ? digits.substr(0, digits.size() - 3) + "," + digits.substr(digits.size() - 3) : digits;
      }
      break;
    // A positive year gets a leading space in place of a sign unless fill is on. A year at or
    // below 0 gets a minus and then its magnitude.
    case Element::SignedYear4:
      if (f.year <= 0)
        out += '-';
      else if (!fill)
        out += ' ';
      number(std::abs(f.year), 4);
      break;
    case Element::SignedCentury:
      if (f.year <= 0)
        out += '-';
      else if (!fill)
        out += ' ';
      // Before year 1, the century is the magnitude divided by 100 with truncation, written after
      // the minus already output.
      number(f.year > 0 ? (f.year + 99) / 100 : -f.year / 100, 2);
      break;
    // The spelled year takes the element's case: YEAR gives TWENTY TWENTY-SIX for 2026.
    case Element::YearSpelled: out += inCaseOf(spelledYear(f.year), written); break;
    case Element::SignedYearSpelled:
      out += (f.year <= 0 ? "-" : fill ? "" : " ") + inCaseOf(spelledYear(f.year), written);
      break;
    case Element::RomanMonth: {
      // Only the first letter of RM decides the case, and rm gives lower case. Without fill the
      // numeral is padded to four characters, the width of VIII.
      static constexpr std::array<std::string_view, 12> roman = {"I",   "II",   "III", "IV", "V",  "VI",
                                                                 "VII", "VIII", "IX",  "X",  "XI", "XII"};
      std::string text(roman[static_cast<std::size_t>(f.month - 1)]);
      if (isAsciiLower(written[0])) text = utf8Lower(text);
      out += fill ? text : padded(std::move(text), 4);
      break;
    }
    case Element::Era: out += inCaseOf(f.year > 0 ? "AD" : "BC", written); break;
    case Element::EraDotted: out += inCaseOf(f.year > 0 ? "A.D." : "B.C.", written); break;
    // DS, DL and TS each format the same date again with the territory mask. The nested call has
    // its own fill state, so the fm that opens the long mask does not carry into the rest of this
    // mask.
    case Element::ShortDate: out += toCharDate(date, territoryMasks(nls).shortDate, nls); break;
    case Element::LongDate: out += toCharDate(date, territoryMasks(nls).longDate, nls); break;
    case Element::ShortTime: out += toCharDate(date, territoryMasks(nls).shortTime, nls); break;
    case Element::Fraction: {
      // The date keeps milliseconds; more digits are zeros. FF alone gives six, as a
      // timestamp's default precision does.
      const std::size_t digits = written.size() == 3 ? static_cast<std::size_t>(written[2] - '0') : 6;
      std::string fraction = fmt::format("{:03}", f.millisecond);
      fraction.resize(std::max<std::size_t>(digits, 3), '0');
      out += fraction.substr(0, digits);
      break;
    }
    // X writes the session's decimal separator.
    case Element::Radix: out += nls.decimalSeparator; break;
    }
  }
  return out;
}

} // namespace pcr1::database::engine
