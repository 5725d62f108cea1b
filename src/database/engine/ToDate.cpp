// TO_DATE: reads a text by a date mask, as the plant's engine does: numbers may be shorter
// than their element, punctuation in the text need not be the mask's, names are the session's
// language (full or abbreviated), and the text may end before the mask.

#include "database/engine/Arguments.h"
#include "database/engine/DateLanguage.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <cctype>
#include <string>

namespace pcr1::database::engine {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A cursor over the text. Digits are read from text_, while names and literals are compared
// against the upper-cased copy upper_, and pos_ indexes both.
class Reader {
public:
  explicit Reader(std::string_view text) : text_(text), upper_(utf8Upper(text)) {}

  bool atEnd() const { return pos_ >= text_.size(); }

  // Up to `maxDigits` digits; ORA-01858 when there is none.
  long long number(std::size_t maxDigits) {
    // Leading punctuation is skipped first, so "5/3" reads as 5 and then 3. Reading stops after
    // maxDigits digits, so "20240131" under YYYYMMDD splits into 2024, 01 and 31. lastDigits_
    // keeps the digit count for RRRR.
    skipSeparators();
    const std::size_t start = pos_;
    long long value = 0;
    while (pos_ < text_.size() && pos_ - start < maxDigits && isDigit(text_[pos_]))
      value = value * 10 + (text_[pos_++] - '0');
    if (pos_ == start) raise("ORA-01858: a non-numeric character was found where a numeric was expected");
    lastDigits_ = pos_ - start;
    return value;
  }
  std::size_t lastDigits() const { return lastDigits_; }

  // The index of the longest of `names` the text continues with.
  template <std::size_t N>
  int name(const std::array<std::string_view, N>& full, const std::array<std::string_view, N>& shortNames,
           const char* error) {
    // The longest candidate wins, full and abbreviated names alike, so "JANUARY" is not read as
    // "JAN" with "UARY" left over. A full name and its abbreviation share an index.
    skipSeparators();
    int best = -1;
    std::size_t bestLength = 0;
    auto consider = [&](std::string_view candidate, int index) {
      if (candidate.size() > bestLength && std::string_view(upper_).substr(pos_).starts_with(candidate)) {
        best = index;
        bestLength = candidate.size();
      }
    };
    for (std::size_t k = 0; k < N; ++k) {
      consider(full[k], static_cast<int>(k));
      consider(shortNames[k], static_cast<int>(k));
    }
    if (best < 0) raise(error);
    pos_ += bestLength;
    return best;
  }

  // AM/PM with or without points: true for PM.
  bool meridian() {
    skipSeparators();
    // The comparison is in upper case, so "pm" and "p.m." are accepted too.
    const std::string_view rest = std::string_view(upper_).substr(pos_);
    for (const auto& [written, pm] :
         {std::pair{"A.M.", false}, std::pair{"P.M.", true}, std::pair{"AM", false}, std::pair{"PM", true}}) {
      if (rest.starts_with(written)) {
        pos_ += std::string_view(written).size();
        return pm;
      }
    }
    raise("ORA-01855: AM/A.M. or PM/P.M. required");
  }

  // The mask's literal text or punctuation: the text's own punctuation stands for it.
  void literal(std::string_view written) {
    // When the text carries the literal, it is consumed without regard to case. Otherwise only
    // punctuation is skipped, so a missing literal raises no error.
    const std::string upperWritten = utf8Upper(written);
    if (std::string_view(upper_).substr(pos_).starts_with(upperWritten)) {
      pos_ += written.size();
      return;
    }
    skipSeparators();
  }

  void skipSeparators() { skipPunctuation(); }

  // Stops at digits, at ASCII letters and at any byte of 0x80 or above.
  void skipPunctuation() {
    while (pos_ < text_.size() && !isDigit(text_[pos_]) && !isLetter(text_[pos_]) &&
           static_cast<unsigned char>(text_[pos_]) < 0x80)
      ++pos_;
  }

private:
  std::string_view text_;
  std::string upper_;
  std::size_t pos_ = 0;
  std::size_t lastDigits_ = 0;
};

// Picks the century for a two-digit year. In 2024, 30 gives 2030 and 75 gives 1975. In 2075, 30
// gives 2130 and 75 gives 2075.
int nearCentury(long long twoDigits, int currentYear) {
  const int century = currentYear / 100 * 100;
  const int current = currentYear % 100;
  if (twoDigits < 50) return static_cast<int>((current < 50 ? century : century + 100) + twoDigits);
  return static_cast<int>((current < 50 ? century - 100 : century) + twoDigits);
}

} // namespace

DateTime parseDate(std::string_view text, std::string_view mask, const NlsSettings& nls, DateTime now) {
  const DateLanguage& language = dateLanguageOrDefault(nls.dateLanguage);
  const DateTime::Fields today = now.fields();
  // Fields not in the mask default to the current year and month, day 1, at midnight. So '2024'
  // read with 'YYYY' is the first of the current month in 2024.
  DateTime::Fields f{today.year, today.month, 1, 0, 0, 0, 0};
  int hour12 = -1;
  bool pm = false;
  std::optional<long long> dayOfYear, julian;
  Reader in(text);
  const std::string m = utf8Upper(mask);

  std::size_t i = 0;
  // Consumes a mask element when the mask continues with it. Longer elements are tested before
  // their prefixes (YYYY before YYY, YY and Y; MONTH before MON; DDD before DD; HH24 before HH;
  // SSSSS before SS), so the branch order matters.
  auto element = [&](std::string_view e) {
    if (std::string_view(m).substr(i).starts_with(e)) {
      i += e.size();
      return true;
    }
    return false;
  };
  while (i < m.size()) {
    // When the text ends early, the rest of the mask is not read, and its fields keep their
    // defaults.
    if (in.atEnd()) break; // the rest of the mask defaults
    if (m[i] == '"') {
      const std::size_t end = m.find('"', i + 1);
      if (end == std::string::npos) raise("ORA-01821: date format not recognized");
      // The quoted literal is taken from the original mask, not the upper-cased one.
      // Reader::literal upper-cases it for the comparison.
      in.literal(std::string_view(mask).substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (element("FM") || element("FX")) {
    } else if (element("SYYYY") || element("YYYY")) {
      f.year = static_cast<int>(in.number(4));
    } else if (element("RRRR")) {
      const long long y = in.number(4);
      f.year = in.lastDigits() <= 2 ? nearCentury(y, today.year) : static_cast<int>(y);
    } else if (element("RR")) {
      const long long y = in.number(2);
      f.year = nearCentury(y, today.year);
    } else if (element("YYY")) {
      // The missing leading digits come from the current year: in 2024, YY with "99" gives 2099.
      f.year = today.year / 1000 * 1000 + static_cast<int>(in.number(3));
    } else if (element("YY")) {
      f.year = today.year / 100 * 100 + static_cast<int>(in.number(2));
    } else if (element("Y")) {
      f.year = today.year / 10 * 10 + static_cast<int>(in.number(1));
    } else if (element("MONTH") || element("MON")) {
      f.month = in.name(language.months, language.monthAbbreviations, "ORA-01843: not a valid month") + 1;
    } else if (element("MM")) {
      f.month = static_cast<int>(in.number(2));
    } else if (element("DAY") || element("DY")) {
      in.name(language.days, language.dayAbbreviations, "ORA-01846: not a valid day of the week");
    } else if (element("DDD")) {
      dayOfYear = in.number(3);
    } else if (element("DD")) {
      f.day = static_cast<int>(in.number(2));
    } else if (element("J")) {
      julian = in.number(7);
    } else if (element("HH24")) {
      f.hour = static_cast<int>(in.number(2));
      if (f.hour > 23) raise("ORA-01850: hour must be between 0 and 23");
    } else if (element("HH12") || element("HH")) {
      hour12 = static_cast<int>(in.number(2));
      if (hour12 < 1 || hour12 > 12) raise("ORA-01849: hour must be between 1 and 12");
    } else if (element("MI")) {
      f.minute = static_cast<int>(in.number(2));
      if (f.minute > 59) raise("ORA-01851: minutes must be between 0 and 59");
    } else if (element("SSSSS")) {
      const long long seconds = in.number(5);
      f.hour = static_cast<int>(seconds / 3600);
      f.minute = static_cast<int>(seconds / 60 % 60);
      f.second = static_cast<int>(seconds % 60);
    } else if (element("SS")) {
      f.second = static_cast<int>(in.number(2));
      if (f.second > 59) raise("ORA-01852: seconds must be between 0 and 59");
    } else if (element("A.M.") || element("P.M.") || element("AM") || element("PM")) {
      pm = in.meridian();
    } else if (isLetter(m[i])) {
      raise("ORA-01821: date format not recognized");
    } else {
      // Punctuation of the mask: the text's punctuation, whatever it is, stands for it.
      in.skipPunctuation();
      ++i;
    }
  }
  // Trailing punctuation is allowed, but any digit or letter left over raises ORA-01830.
  in.skipPunctuation();
  if (!in.atEnd()) raise("ORA-01830: date format picture ends before converting entire input string");
  // 12 AM becomes hour 0, 12 PM stays 12, and 3 PM becomes 15. HH without AM/PM in the mask reads
  // as AM.
  if (hour12 >= 0) f.hour = hour12 % 12 + (pm ? 12 : 0);
  if (f.month < 1 || f.month > 12) raise("ORA-01843: not a valid month");
  if (f.year == 0 || f.year < -4712 || f.year > 9999)
    raise("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
  // J replaces the year, month and day entirely, including any read for YYYY, MM or DD.
  if (julian) {
    int y = 0, mo = 0, d = 0;
    civilFromDays(*julian - 2440588, y, mo, d);
    f.year = y;
    f.month = mo;
    f.day = d;
  } else if (dayOfYear) {
    const int days = DateTime::isLeapYear(f.year) ? 366 : 365;
    if (*dayOfYear < 1 || *dayOfYear > days)
      raise("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
    int y = 0, mo = 0, d = 0;
    civilFromDays(daysFromCivil(f.year, 1, 1) + *dayOfYear - 1, y, mo, d);
    f.month = mo;
    f.day = d;
  }
  // The day is checked against its month, so 31 April raises ORA-01839.
  if (f.day < 1 || f.day > DateTime::daysInMonth(f.year, f.month))
    raise("ORA-01839: date not valid for month specified");
  return DateTime::fromFields(f);
}

// Any null argument gives null, and a date value is returned as it is, whatever the mask. `now`
// supplies the default year and month and the century for RR.
Value toDate(std::span<const Value> args, const NlsSettings& session, DateTime now) {
  if (args.empty() || args.size() > 3) raise("ORA-00909: invalid number of arguments");
  for (const Value& a : args)
    if (isNullLike(a)) return {};
  if (args[0].type() == Value::Type::DateTime) return args[0];
  const NlsSettings nls = args.size() == 3 ? applyNlsParameters(textArgument(args[2]), session) : session;
  const std::string text = textArgument(args[0]);
  if (args.size() == 1) {
    // The storage form is how the station's own dates travel; the session's mask is the rest.
    if (auto iso = DateTime::parseIso(text)) return Value(*iso);
    // With a single argument, text that is not in the storage form is read with the session's date
    // format.
    return Value(parseDate(text, nls.dateFormat, nls, now));
  }
  return Value(parseDate(text, textArgument(args[1]), nls, now));
}

} // namespace pcr1::database::engine
