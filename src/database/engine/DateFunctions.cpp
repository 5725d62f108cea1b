// TRUNC, MONTHS_BETWEEN and ADD_MONTHS.

#include "database/engine/Arguments.h"
#include "database/engine/DecimalDigits.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <cmath>
#include <cstdint>

namespace pcr1::database::engine {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Returns midnight of a day number, built from its millisecond count, so day number 0 is
// millisecond 0.
DateTime atDay(std::int64_t dayNumber) { return DateTime::fromMilliseconds(dayNumber * kMsPerDay); }

std::int64_t dayNumberOf(const DateTime::Fields& f) { return daysFromCivil(f.year, f.month, f.day); }

// Monday = 0 ... Sunday = 6.
int isoWeekday(std::int64_t dayNumber) { return static_cast<int>(((dayNumber + 3) % 7 + 7) % 7); }

// Returns the Monday of the week that holds 4 January, which begins ISO week 1 of that year.
std::int64_t isoYearStart(int year) {
  const std::int64_t jan4 = daysFromCivil(year, 1, 4);
  return jan4 - isoWeekday(jan4);
}

// Whole results come back as integers: the engine's NUMBER has no "12.0", and SQLite shows
// and concatenates an integer the way the plant's statements expect.
Value numberResult(double v) {
  // Whole values below 9e15 in magnitude, a range a double holds exactly, come back as integers.
  // So 12.0 becomes 12 while 12.5 stays a double.
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15) return Value(static_cast<long long>(v));
  return Value(v);
}

Value truncNumber(const Value& v, int digits) {
  if (v.type() == Value::Type::Integer) {
    // A digit count of zero or more leaves an integer unchanged.
    if (digits >= 0) return v;
    const std::int64_t n = v.asInteger();
    // Beyond 18 digits the scale would overflow int64, and every int64 truncates to 0 at that
    // point anyway.
    if (digits < -18) return Value(0);
    std::int64_t scale = 1;
    for (int k = 0; k < -digits; ++k) scale *= 10;
    // Removes the low digits toward zero: 1234 with -2 gives 1200, and -1234 gives -1200, since %
    // keeps the sign of n.
    return Value(static_cast<long long>(n - n % scale));
  }
  const auto number = numberArgument(v);
  if (!number) return {};
  // Other numbers truncate in decimal, not in binary: 3.789 with 1 digit gives 3.7.
  DecimalDigits d = DecimalDigits::fromDouble(*number);
  d.truncate(digits);
  return numberResult(d.toDouble());
}

} // namespace

DateTime truncDate(DateTime d, std::string_view unitText) {
  const std::string unit = utf8Upper(unitText);
  const DateTime::Fields f = d.fields();
  const std::int64_t day = dayNumberOf(f);
  if (unit == "DD" || unit == "DDD" || unit == "J") return atDay(day);
  if (unit == "MM" || unit == "MON" || unit == "MONTH" || unit == "RM") return DateTime::fromDate(f.year, f.month, 1);
  if (unit == "YYYY" || unit == "SYYYY" || unit == "YEAR" || unit == "SYEAR" || unit == "YYY" || unit == "YY" ||
      unit == "Y")
    return DateTime::fromDate(f.year, 1, 1);
  // This finds the first month of the quarter: May (5) gives (4 / 3) * 3 + 1 = 4, so 1 April.
  if (unit == "Q") return DateTime::fromDate(f.year, (f.month - 1) / 3 * 3 + 1, 1);
  if (unit == "CC" || unit == "SCC") {
    // Centuries start on their year 1: the 21st on 2001-01-01.
    const int first = (f.year > 0 ? (f.year - 1) / 100 * 100 : f.year / 100 * 100 - 100) + 1;
    return DateTime::fromDate(first, 1, 1);
  }
  if (unit == "WW") {
    // Weeks counted from the year's first day.
    const std::int64_t jan1 = daysFromCivil(f.year, 1, 1);
    // Goes back to the weekday of 1 January: with 1 January at offset 0, offset 9 (10 January)
    // maps to offset 7 (8 January).
    return atDay(jan1 + (day - jan1) / 7 * 7);
  }
  if (unit == "W") {
    const std::int64_t first = daysFromCivil(f.year, f.month, 1);
    // The same within the month, counted from its 1st: the 17th maps to the 15th.
    return atDay(first + (day - first) / 7 * 7);
  }
  // IW goes back to the Monday of the week.
  if (unit == "IW") return atDay(day - isoWeekday(day));
  if (unit == "IYYY" || unit == "IYY" || unit == "IY" || unit == "I") {
    int year = 0, month = 0, dayOfMonth = 0;
    civilFromDays(day - isoWeekday(day) + 3, year, month, dayOfMonth); // the week's Thursday
    // The ISO year is the year of the Thursday, so late December can truncate to the next year's
    // start and early January to the previous one's.
    return atDay(isoYearStart(year));
  }
  // The plant's territories start the week on Sunday.
  if (unit == "D" || unit == "DY" || unit == "DAY") return atDay(day - (d.dayOfWeek() - 1));
  if (unit == "HH" || unit == "HH12" || unit == "HH24") return DateTime::fromFields({f.year, f.month, f.day, f.hour});
  if (unit == "MI") return DateTime::fromFields({f.year, f.month, f.day, f.hour, f.minute});
  // Units are only upper-cased, not trimmed, so any other text, including a unit with spaces,
  // raises ORA-01899.
  raise("ORA-01899: bad precision specifier");
}

Value trunc(const Value& v) {
  if (isNullLike(v)) return {};
  if (auto d = asDate(v)) return Value(d->date());
  return truncNumber(v, 0);
}

Value trunc(const Value& v, const Value& unitOrDigits) {
  if (isNullLike(v) || isNullLike(unitOrDigits)) return {};
  if (auto d = asDate(v)) return Value(truncDate(*d, textArgument(unitOrDigits)));
  const auto digits = numberArgument(unitOrDigits);
  if (!digits) return {};
  const double whole = std::trunc(*digits);
  // The digit count is truncated toward zero and clamped to -100..100 before the int cast, so 1.9
  // gives 1.
  if (whole > 100) return truncNumber(v, 100);
  return truncNumber(v, static_cast<int>(whole < -100 ? -100 : whole));
}

double monthsBetween(DateTime d1, DateTime d2) {
  const DateTime::Fields a = d1.fields();
  const DateTime::Fields b = d2.fields();
  // Whole months come from year and month alone. The day comparison below decides whether a
  // fraction is added.
  const double months = (a.year - b.year) * 12.0 + (a.month - b.month);
  const bool bothLastDays =
      a.day == DateTime::daysInMonth(a.year, a.month) && b.day == DateTime::daysInMonth(b.year, b.month);
  // The same day of the month, or both dates on their month's last day, gives a whole result: 31
  // March and 28 February 2023 give 1.
  if (a.day == b.day || bothLastDays) return months;
  auto secondsInMonth = [](const DateTime::Fields& f) {
    return f.day * 86400.0 + f.hour * 3600.0 + f.minute * 60.0 + f.second + f.millisecond / 1000.0;
  };
  // Otherwise the difference in day-and-time position is divided by a 31-day month: 16 March minus
  // 1 February, both at midnight, gives 1 + 15/31, about 1.48.
  return months + (secondsInMonth(a) - secondsInMonth(b)) / (31 * 86400.0);
}

Value monthsBetween(const Value& d1, const Value& d2) {
  const auto a = dateArgument(d1);
  const auto b = dateArgument(d2);
  if (!a || !b) return {};
  return numberResult(monthsBetween(*a, *b));
}

DateTime addMonths(DateTime d, int n) {
  DateTime::Fields f = d.fields();
  const std::int64_t total = f.year * 12LL + (f.month - 1) + n;
  // Floor division puts negative totals in the right year: a total of -1 gives year -1 and month
  // 12.
  const std::int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
  if (year < -4712 || year > 9999) raise("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
  const int month = static_cast<int>(total - year * 12) + 1;
  const int lastDay = DateTime::daysInMonth(static_cast<int>(year), month);
  // A date on its month's last day stays on the last day, and a day past the target month's end is
  // clamped. 31 January plus one gives the last day of February, and 28 February 2023 plus one
  // gives 31 March.
  if (f.day == DateTime::daysInMonth(f.year, f.month) || f.day > lastDay) f.day = lastDay;
  f.year = static_cast<int>(year);
  f.month = month;
  return DateTime::fromFields(f);
}

Value addMonths(const Value& d, const Value& n) {
  const auto date = dateArgument(d);
  const auto months = numberArgument(n);
  if (!date || !months) return {};
  // The month count is truncated toward zero. The bound keeps the int cast in range, and addMonths
  // checks the resulting year itself.
  const double whole = std::trunc(*months);
  if (std::fabs(whole) > 12.0 * 20000) raise("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
  return Value(addMonths(*date, static_cast<int>(whole)));
}

} // namespace pcr1::database::engine
