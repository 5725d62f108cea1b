#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pcr1::database {

// A civil (wall-clock) date and time with millisecond resolution and no time zone, as the
// plant's DATE columns hold it. Stored as milliseconds since 1970-01-01 00:00:00 of that
// same civil calendar so comparisons and differences are exact integers.
class DateTime {
public:
  struct Fields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  };

  constexpr DateTime() = default;
  static constexpr DateTime fromMilliseconds(std::int64_t ms) { return DateTime(ms); }
  static DateTime fromFields(const Fields& f);
  static DateTime fromDate(int year, int month, int day) { return fromFields({year, month, day}); }
  // Local wall-clock time of this machine.
  static DateTime now();

  // "YYYY-MM-DD HH:MM:SS" (storage form), also accepts "YYYY-MM-DD" and a ".fff" fraction.
  static std::optional<DateTime> parseIso(std::string_view text);
  // "dd/mm/yyyy", optionally followed by " hh:mm[:ss]".
  static std::optional<DateTime> parseBr(std::string_view text);

  // Days since 1899-12-30 with the time as the fraction (the desktop date convention).
  static DateTime fromDays(double days);
  double toDays() const;

  Fields fields() const;
  std::int64_t milliseconds() const { return ms_; }
  DateTime date() const; // the same day at midnight
  int dayOfWeek() const; // 1 = Sunday ... 7 = Saturday
  static bool isLeapYear(int year);
  static int daysInMonth(int year, int month);

  std::string toIso() const;        // "YYYY-MM-DD HH:MM:SS"
  std::string toBr() const;         // "dd/mm/yyyy"
  std::string toBrDateTime() const; // "dd/mm/yyyy hh:mm:ss"

  DateTime addMilliseconds(std::int64_t ms) const { return DateTime(ms_ + ms); }
  DateTime addSeconds(std::int64_t s) const { return DateTime(ms_ + s * 1000); }
  DateTime addDays(std::int64_t d) const { return DateTime(ms_ + d * 86'400'000); }

  friend constexpr auto operator<=>(DateTime, DateTime) = default;

private:
  constexpr explicit DateTime(std::int64_t ms) : ms_(ms) {}
  std::int64_t ms_ = 0;
};

std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

} // namespace pcr1::database
