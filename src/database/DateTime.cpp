/*
 * Converts between civil date-time fields and a count of milliseconds since 1970-01-01 of the same
 * calendar, with no time zone except in now(), which reads the local wall clock. fromFields and
 * fields() are the two directions every other method goes through: the parsers fill Fields, check
 * them with validFields and call fromFields, and the formatters call fields(). Day numbers come
 * from daysFromCivil and civilFromDays, which work on the proleptic Gregorian calendar in 400-year
 * eras of 146097 days. fromDays and toDays shift by the desktop epoch offset to give the
 * fractional-day form.
 */
#include "database/DateTime.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace pcr1::database {

namespace {
constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 1899-12-30 to 1970-01-01.
constexpr std::int64_t kDesktopEpochOffsetDays = 25569;

// True only when exactly len ASCII digits start at pos; a span running past the end or holding any
// other character is refused first, so the from_chars result need not be checked (at most four
// digits are read here, which always fit an int).
bool readInt(std::string_view text, std::size_t pos, std::size_t len, int& out) {
  if (pos + len > text.size()) return false;
  for (std::size_t i = pos; i < pos + len; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + pos, text.data() + pos + len, out);
  return true;
}

// Refuses impossible fields such as 2023-02-29 (daysInMonth gives 28) or second 60; month is
// tested before daysInMonth indexes by it, and the year is not range-checked.
bool validFields(const DateTime::Fields& f) {
  return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= DateTime::daysInMonth(f.year, f.month) &&
         f.hour >= 0 && f.hour < 24 && f.minute >= 0 && f.minute < 60 && f.second >= 0 && f.second < 60 &&
         f.millisecond >= 0 && f.millisecond < 1000;
}
} // namespace

// Civil-calendar conversions after H. Hinnant's public-domain algorithms.
std::int64_t daysFromCivil(int y, int m, int d) {
  // Counts the year from March 1, so a leap day falls at the end of the year. Worked for
  // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
  // 719468 = 0.
  y -= m <= 2;
  // Floor division for negative years, so that yoe below always lands in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year from March 1; (153 * mp + 2) / 5 sums the 31/30 month pattern starting at
  // March.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil: day 0 gives 1970-01-01 and day -1 gives 1969-12-31.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Year within the era, taking back the leap days added at the 4-, 100- and 400-year marks.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month indices 10 and 11 are January and February, which belong to the following civil year;
  // that is the + (m <= 2) below.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool DateTime::isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, because it indexes the table directly.
int DateTime::daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

DateTime DateTime::fromFields(const Fields& f) {
  const std::int64_t days = daysFromCivil(f.year, f.month, f.day);
  return DateTime(days * kMsPerDay + ((f.hour * 60LL + f.minute) * 60 + f.second) * 1000 + f.millisecond);
}

// Milliseconds come from the nanosecond part of the real-time clock. The fields come from the
// local broken-down time, so the value follows wall-clock jumps.
DateTime DateTime::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return fromFields({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                     static_cast<int>(ts.tv_nsec / 1'000'000)});
}

// Division truncates toward zero, so a time before 1970 leaves a negative remainder that is moved
// into the previous day. Example: ms_ = -1 gives days 0 and rest -1, which become days -1 and rest
// 86399999, that is 1969-12-31 23:59:59.999.
DateTime::Fields DateTime::fields() const {
  std::int64_t days = ms_ / kMsPerDay;
  std::int64_t rest = ms_ % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  Fields f;
  civilFromDays(days, f.year, f.month, f.day);
  f.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  f.second = static_cast<int>(rest % 60);
  rest /= 60;
  f.minute = static_cast<int>(rest % 60);
  f.hour = static_cast<int>(rest / 60);
  return f;
}

DateTime DateTime::date() const {
  const Fields f = fields();
  return fromDate(f.year, f.month, f.day);
}

// Uses the same floor adjustment as fields(). Day 0 gives (4 % 7 + 7) % 7 + 1 = 5, Thursday, and
// day -1 gives 4, Wednesday.
int DateTime::dayOfWeek() const {
  std::int64_t days = ms_ / kMsPerDay;
  if (ms_ % kMsPerDay < 0) --days;
  // 1970-01-01 was a Thursday (5 with Sunday = 1).
  return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

// Reads "YYYY-MM-DD" and then, optionally, ' ' or 'T' with "HH:MM", then ":SS", then "." with one
// to three digits. Example: "2024-03-05T07:08:09.5" has a one-digit fraction, which is scaled
// twice by 10 to 500 ms.
std::optional<DateTime> DateTime::parseIso(std::string_view t) {
  Fields f;
  if (!readInt(t, 0, 4, f.year) || t.size() < 10 || t[4] != '-' || !readInt(t, 5, 2, f.month) || t[7] != '-' ||
      !readInt(t, 8, 2, f.day))
    return std::nullopt;
  if (t.size() > 10) {
    if ((t[10] != ' ' && t[10] != 'T') || !readInt(t, 11, 2, f.hour) || t.size() < 16 || t[13] != ':' ||
        !readInt(t, 14, 2, f.minute))
      return std::nullopt;
    std::size_t pos = 16;
    if (t.size() > 16) {
      if (t[16] != ':' || !readInt(t, 17, 2, f.second)) return std::nullopt;
      pos = 19;
      if (t.size() > 19) {
        // A fraction holds one to three digits, so the whole text is 21 to 23 bytes long.
        if (t[19] != '.' || t.size() < 21 || t.size() > 23) return std::nullopt;
        int frac = 0;
        if (!readInt(t, 20, t.size() - 20, frac)) return std::nullopt;
        for (std::size_t n = t.size() - 20; n < 3; ++n) frac *= 10;
        f.millisecond = frac;
        pos = t.size();
      }
    }
    if (pos != t.size()) return std::nullopt;
  }
  if (!validFields(f)) return std::nullopt;
  return fromFields(f);
}

// Reads "dd/mm/yyyy", optionally followed by " hh:mm", and then ":ss" only when the text is
// exactly 19 bytes; it takes no 'T' separator and no fraction.
std::optional<DateTime> DateTime::parseBr(std::string_view t) {
  Fields f;
  if (t.size() < 10 || !readInt(t, 0, 2, f.day) || t[2] != '/' || !readInt(t, 3, 2, f.month) || t[5] != '/' ||
      !readInt(t, 6, 4, f.year))
    return std::nullopt;
  if (t.size() > 10) {
    if (t[10] != ' ' || !readInt(t, 11, 2, f.hour) || t.size() < 16 || t[13] != ':' || !readInt(t, 14, 2, f.minute))
      return std::nullopt;
    if (t.size() > 16 && (t.size() != 19 || t[16] != ':' || !readInt(t, 17, 2, f.second))) return std::nullopt;
  }
  if (!validFields(f)) return std::nullopt;
  return fromFields(f);
}

// Example: 25569.5 gives 0.5 * 86400000 = 43200000 ms, which is 1970-01-01 12:00. llround takes
// the nearest whole millisecond.
DateTime DateTime::fromDays(double days) {
  return DateTime(static_cast<std::int64_t>(std::llround((days - kDesktopEpochOffsetDays) * kMsPerDay)));
}

double DateTime::toDays() const { return static_cast<double>(ms_) / kMsPerDay + kDesktopEpochOffsetDays; }

// Milliseconds are dropped, so a value carried through toIso and parseIso loses them.
std::string DateTime::toIso() const {
  const Fields f = fields();
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::string DateTime::toBr() const {
  const Fields f = fields();
  return fmt::format("{:02}/{:02}/{:04}", f.day, f.month, f.year);
}

std::string DateTime::toBrDateTime() const {
  const Fields f = fields();
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", f.day, f.month, f.year, f.hour, f.minute, f.second);
}

} // namespace pcr1::database
