#pragma once

// The plant's SQL built-ins as plain functions over Values, so any engine can offer them to
// the statements the module and the plant's label layouts write.
//
// Conventions shared by every function here:
// - An empty text is a null, as in the plant's engine, where '' and NULL are the same value.
// - A date is a DateTime value or a text in the storage form "YYYY-MM-DD[ HH:MM:SS]"; date
//   results are DateTime values (the SQLite glue returns them in the storage form).
// - Failures raise DatabaseError with the plant engine's error text ("ORA-01481: ...").

#include "database/Session.h"
#include "database/Value.h"

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pcr1::database::engine {

// True for a null and for the empty text.
bool isNullLike(const Value& v);

// NVL(a, b): b when a is null.
Value nvl(const Value& a, const Value& b);

// DECODE(expr, search1, result1, ..., [default]). A null matches a null. expr and the searches
// are compared in the kind of the first non-null search: numbers numerically (a text that
// does not read as a number matches no numeric search, where the plant's engine would raise
// ORA-01722), texts as texts (a number becomes its plain TO_CHAR text), dates as dates.
// When the first result is a number, a chosen result that is a numeric text comes back as a
// number; other results are returned as they are.
Value decode(std::span<const Value> args);

// TRUNC(date) gives midnight; TRUNC(number) drops the fraction toward zero.
Value trunc(const Value& v);
// TRUNC(date, unit) with the plant engine's units (YYYY, Q, MM, WW, IW, W, DD, D, HH, MI ...);
// TRUNC(number, digits) keeps `digits` decimals (negative: tens, hundreds ...).
Value trunc(const Value& v, const Value& unitOrDigits);
DateTime truncDate(DateTime d, std::string_view unit);

// MONTHS_BETWEEN(d1, d2): whole months when both days are the same day of the month or both
// are the last days of their months; otherwise the day and time difference counts in
// 31-day months.
Value monthsBetween(const Value& d1, const Value& d2);
double monthsBetween(DateTime d1, DateTime d2);

// ADD_MONTHS(d, n): n is truncated to a whole number; the last day of a month, or a day the
// target month lacks, becomes the last day of the target month. The time is kept.
Value addMonths(const Value& d, const Value& n);
DateTime addMonths(DateTime d, int n);

// LPAD/RPAD(text, width[, pad]) with widths in characters. Longer text is cut to its first
// `width` characters; a null text, width or pad, or a width below 1, gives null.
Value lpad(const Value& text, const Value& width, const Value& pad = Value(" "));
Value rpad(const Value& text, const Value& width, const Value& pad = Value(" "));

// TO_CHAR(value[, mask[, nls parameters]]) for numbers, dates and texts (see ToChar.cpp).
// `session` supplies the date mask, the decimal and group characters and the language when
// the statement does not.
Value toChar(std::span<const Value> args, const NlsSettings& session);

// The symbols of the number elements L (local), C (ISO) and U (dual currency). The session
// knows them by its language: Brazilian Portuguese sessions use the Brazilian territory's
// "R$" and "BRL", others the American "$" and "USD".
struct CurrencySymbols {
  std::string local, iso, dual;
};
CurrencySymbols currencyOf(const NlsSettings& nls);

std::string toCharNumber(const Value& number, std::string_view mask, const NlsSettings& nls,
                         const CurrencySymbols* currency = nullptr);
std::string toCharDate(DateTime date, std::string_view mask, const NlsSettings& nls);
// The number's text without a mask: "12", ".5", "-.5".
std::string plainNumberText(const Value& number);
// Applies "NLS_NUMERIC_CHARACTERS=',.'" and "NLS_DATE_LANGUAGE=..." settings to a copy of
// `base`; raises ORA-12702 for anything else.
// NLS_CURRENCY, NLS_ISO_CURRENCY (a territory: BRAZIL, AMERICA ...) and NLS_DUAL_CURRENCY
// change `currency` when given.
NlsSettings applyNlsParameters(std::string_view parameters, const NlsSettings& base,
                               CurrencySymbols* currency = nullptr);

// Character functions. Positions and lengths count characters; a position 0 is 1, a
// negative one counts from the end; an empty result is a null.
Value chr(const Value& code);
Value ascii(const Value& text);
Value concat(const Value& a, const Value& b);
Value initcap(const Value& text);
// TRANSLATE(text, from, to): characters of `from` past the end of `to` are removed; any null
// (an empty `to` included) gives null.
Value translate(const Value& text, const Value& from, const Value& to);
// INSTR(text, search[, start[, occurrence]]): a negative start searches backwards from that
// many characters before the end.
Value instr(std::span<const Value> args);
// REPLACE(text, search[, replacement]): no replacement removes the search.
Value replace(std::span<const Value> args);
Value substr(std::span<const Value> args);
Value length(const Value& text);
// LTRIM/RTRIM(text[, set]) and TRIM(text[, set]) (both ends); nothing left is a null.
Value ltrim(const Value& text, const Value& set = Value(" "));
Value rtrim(const Value& text, const Value& set = Value(" "));
Value trimBoth(const Value& text, const Value& set = Value(" "));

// The REGEXP_ family (see RegexpFunctions.cpp): patterns in the plant engine's extended
// syntax, match parameters i, c, n, m.
bool regexpLike(std::span<const Value> args, bool& isNull);
Value regexpSubstr(std::span<const Value> args);
Value regexpInstr(std::span<const Value> args);
Value regexpReplace(std::span<const Value> args);
Value regexpCount(std::span<const Value> args);

// Numeric functions on the decimal reading of their arguments (DecimalDigits), so halves
// round away from zero as the plant's NUMBER does.
Value round(const Value& v);
Value round(const Value& v, const Value& unitOrDigits);
Value mod(const Value& a, const Value& b);       // MOD(a, 0) = a; the sign of a
Value remainder(const Value& a, const Value& b); // a - b * ROUND(a / b), halves to even
Value ceil(const Value& v);
Value floor(const Value& v);
Value sign(const Value& v);
Value abs(const Value& v);
Value power(const Value& base, const Value& exponent);
Value sqrt(const Value& v);
// A double as the plant's NUMBER holds it: the binary noise of a decimal sum (0.1 + 0.2)
// dropped, whole values as integers.
Value numberValue(double v);

// Date functions.
Value lastDay(const Value& d);
// NEXT_DAY(d, day name in the session's language (or its abbreviation) or 1..7 from Sunday).
Value nextDay(const Value& d, const Value& dayName, const NlsSettings& nls);
DateTime roundDate(DateTime d, std::string_view unit);
// TO_DATE(text[, mask[, nls parameters]]): missing fields are the current month's first day
// at midnight; RR years fall in the century that puts them nearest the current year.
Value toDate(std::span<const Value> args, const NlsSettings& session, DateTime now);
DateTime parseDate(std::string_view text, std::string_view mask, const NlsSettings& nls, DateTime now);
// TO_NUMBER(text[, mask[, nls parameters]]): without a mask the session's decimal character
// reads the text (a point is also taken when it is not the group character).
Value toNumber(std::span<const Value> args, const NlsSettings& session);

// NULL functions; empty texts are nulls.
Value nvl2(const Value& test, const Value& ifNotNull, const Value& ifNull);
Value coalesce(std::span<const Value> args);
Value nullif(const Value& a, const Value& b);
// GREATEST/LEAST: null when any argument is null; compared in the kind of the first argument.
Value greatest(std::span<const Value> args);
Value least(std::span<const Value> args);

// WM_CONCAT: non-null values joined with "," in arrival order. Also a sliding window:
// inverse() removes the oldest row still in the window.
class WmConcat {
public:
  void step(const Value& v);
  void inverse();
  Value value() const;

private:
  std::deque<std::optional<std::size_t>> rows_; // text length of each row; nothing for a null
  std::size_t textRows_ = 0;
  std::string joined_;
};

} // namespace pcr1::database::engine
