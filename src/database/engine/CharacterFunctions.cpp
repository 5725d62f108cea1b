// CHR, ASCII, CONCAT, INITCAP, TRANSLATE, INSTR, REPLACE, SUBSTR, LENGTH and the trims.

#include "database/engine/Arguments.h"
#include "database/engine/LetterCase.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/TextCharacters.h"
#include "database/engine/Utf8Text.h"

#include <array>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace pcr1::database::engine {

namespace {

// The plant's code page (Windows-1252) from 0x80 to 0x9F; the rest of its 256 codes are the
// same in Unicode. Codes the page leaves unassigned stand for themselves.
constexpr std::array<char32_t, 32> kCodePageHigh = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// An empty result becomes null, as the engine treats empty text.
Value textOrNull(std::string text) { return text.empty() ? Value() : Value(std::move(text)); }

// Truncates toward zero and clamps to ±4e18, so the cast stays in range. A null or empty value
// gives nothing, and bad text raises ORA-01722 in numberArgument.
std::optional<long long> wholeArgument(const Value& v) {
  const auto d = numberArgument(v);
  if (!d) return std::nullopt;
  const double t = std::trunc(*d);
  if (t > 4e18) return 4'000'000'000'000'000'000LL;
  if (t < -4e18) return -4'000'000'000'000'000'000LL;
  return static_cast<long long>(t);
}

bool isWordCharacter(std::string_view c) {
  // Any multi-byte character counts as a word character.
  if (c.size() > 1) return true; // the accented letters of the plant's texts
  const unsigned char b = static_cast<unsigned char>(c[0]);
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// 1-based character position of the `occurrence`th match of `search` in `chars`, scanning
// forward from `start` (1-based) or, for a negative start, backward from that many characters
// before the end. 0 when there is none.
long long findPosition(const std::vector<std::string_view>& chars, const std::vector<std::string_view>& search,
                       long long start, long long occurrence) {
  const auto n = static_cast<long long>(chars.size());
  const auto m = static_cast<long long>(search.size());
  auto matchesAt = [&](long long i) {
    for (long long k = 0; k < m; ++k)
      if (chars[static_cast<std::size_t>(i + k)] != search[static_cast<std::size_t>(k)]) return false;
    return true;
  };
  long long found = 0;
  if (start > 0) {
    // Scans forward from start-1; a start past the end finds nothing.
    for (long long i = start - 1; i + m <= n; ++i)
      if (matchesAt(i) && ++found == occurrence) return i + 1;
  } else {
    // Scans backward from n+start (start -1 is the last character), but no later than n-m, so a
    // match always fits. In "ABAB" with search "AB" and start -1, i begins at min(3,2)=2 and the
    // result is 3.
    for (long long i = std::min(n + start, n - m); i >= 0; --i)
      if (matchesAt(i) && ++found == occurrence) return i + 1;
  }
  return 0;
}

} // namespace

Value chr(const Value& code) {
  const auto n = wholeArgument(code);
  if (!n) return {};
  // Wraps into 0..255, negatives too: -1 gives 255, 256 gives 0.
  const long long byte = ((*n % 256) + 256) % 256;
  const char32_t point =
      byte >= 0x80 && byte < 0xA0 ? kCodePageHigh[static_cast<std::size_t>(byte - 0x80)] : static_cast<char32_t>(byte);
  std::string out;
  appendUtf8(out, point);
  return Value(std::move(out));
}

Value ascii(const Value& text) {
  if (isNullLike(text)) return {};
  const std::string s = textArgument(text);
  const char32_t point = firstCodePoint(s);
  // Undoes chr. Codes below 0x80 or from 0xA0 to 0xFF give themselves, table entries give 0x80
  // plus their index, and other characters give their Unicode code point.
  if (point < 0x80 || (point >= 0xA0 && point < 0x100)) return Value(static_cast<long long>(point));
  for (std::size_t i = 0; i < kCodePageHigh.size(); ++i)
    if (kCodePageHigh[i] == point) return Value(static_cast<long long>(0x80 + i));
  return Value(static_cast<long long>(point));
}

// A null or empty side counts as empty; only both empty gives null.
Value concat(const Value& a, const Value& b) {
  return textOrNull((isNullLike(a) ? std::string() : textArgument(a)) +
                    (isNullLike(b) ? std::string() : textArgument(b)));
}

Value initcap(const Value& text) {
  if (isNullLike(text)) return {};
  std::string out;
  bool wordStart = true;
  const std::string s = textArgument(text);
  for (std::string_view c : characters(s)) {
    const bool word = isWordCharacter(c);
    // Each word character is upper-cased after a non-word character and lower-cased elsewhere:
    // "joão DA-silva" gives "João Da-Silva".
    out += word && wordStart ? upperCodePage(c) : lowerCodePage(c);
    wordStart = !word;
  }
  return Value(std::move(out));
}

Value translate(const Value& text, const Value& from, const Value& to) {
  if (isNullLike(text) || isNullLike(from) || isNullLike(to)) return {};
  const std::string s = textArgument(text), f = textArgument(from), t = textArgument(to);
  const auto fromChars = characters(f);
  const auto toChars = characters(t);
  std::string out;
  for (std::string_view c : characters(s)) {
    std::size_t i = 0;
    while (i < fromChars.size() && fromChars[i] != c) ++i;
    if (i == fromChars.size())
      out += c;
    else if (i < toChars.size())
      out += toChars[i];
  }
  return textOrNull(std::move(out));
}

Value instr(std::span<const Value> args) {
  if (args.size() < 2 || args.size() > 4) raise("ORA-00909: invalid number of arguments");
  // Any null or empty argument gives null, before start or occurrence are checked.
  for (const Value& a : args)
    if (isNullLike(a)) return {};
  // wholeArgument returns nothing only for null-like values, which are excluded above, so the
  // dereferences below hold.
  const auto start = args.size() >= 3 ? wholeArgument(args[2]) : 1LL;
  const auto occurrence = args.size() == 4 ? wholeArgument(args[3]) : 1LL;
  if (*occurrence <= 0) raise(fmt::format("ORA-01428: argument '{}' is out of range", *occurrence));
  // A start of 0 finds nothing without error, while a non-positive occurrence raises ORA-01428.
  if (*start == 0) return Value(0LL);
  const std::string s = textArgument(args[0]), search = textArgument(args[1]);
  return Value(findPosition(characters(s), characters(search), *start, *occurrence));
}

Value replace(std::span<const Value> args) {
  if (args.size() < 2 || args.size() > 3) raise("ORA-00909: invalid number of arguments");
  if (isNullLike(args[0])) return {};
  const std::string s = textArgument(args[0]);
  // A null search returns the text unchanged; a missing or null replacement deletes each match.
  if (isNullLike(args[1])) return Value(s);
  const std::string search = textArgument(args[1]);
  const std::string with = args.size() == 3 && !isNullLike(args[2]) ? textArgument(args[2]) : std::string();
  std::string out;
  std::size_t at = 0;
  // Matches are byte-wise, non-overlapping and found left to right: REPLACE('aaa','aa','b') gives
  // "ba". The search is never empty here, which the loop needs in order to advance.
  for (std::size_t next; (next = s.find(search, at)) != std::string::npos; at = next + search.size())
    out.append(s, at, next - at).append(with);
  out.append(s, at);
  return textOrNull(std::move(out));
}

Value substr(std::span<const Value> args) {
  if (args.size() < 2 || args.size() > 3) raise("ORA-00909: invalid number of arguments");
  for (const Value& a : args)
    if (isNullLike(a)) return {};
  const std::string s = textArgument(args[0]);
  const auto chars = characters(s);
  const auto n = static_cast<long long>(chars.size());
  long long start = *wholeArgument(args[1]);
  // Start 0 acts as 1, and negatives count from the end: -2 in "ABCDE" starts at 4.
  if (start == 0) start = 1;
  if (start < 0) start += n + 1;
  // A start outside the text after adjustment gives null, as does a length below 1.
  if (start < 1 || start > n) return {};
  long long count = n - start + 1;
  if (args.size() == 3) {
    const auto length = numberArgument(args[2]);
    if (*length < 1) return {};
    // The length truncates and is capped by what remains: SUBSTR('ABCDE',4,9.7) gives "DE".
    count = std::min(count, static_cast<long long>(std::fmin(std::trunc(*length), 4e18)));
  }
  std::string out;
  for (long long i = start - 1; i < start - 1 + count; ++i) out += chars[static_cast<std::size_t>(i)];
  return Value(std::move(out));
}

Value length(const Value& text) {
  if (isNullLike(text)) return {};
  // Counts UTF-8 characters, not bytes, of the converted text.
  return Value(static_cast<long long>(utf8Length(textArgument(text))));
}

namespace {

enum class Ends { Left, Right, Both };

// Removes any characters of the set, not the set as one string, from the chosen ends, and a fully
// trimmed text gives null. LTRIM('xxyaxx','xy') gives "axx".
Value trimSet(const Value& text, const Value& set, Ends ends) {
  if (isNullLike(text) || isNullLike(set)) return {};
  const std::string s = textArgument(text), setText = textArgument(set);
  const auto chars = characters(s);
  const auto setChars = characters(setText);
  auto inSet = [&](std::string_view c) {
    for (std::string_view s : setChars)
      if (s == c) return true;
    return false;
  };
  std::size_t first = 0, last = chars.size();
  if (ends != Ends::Right)
    while (first < last && inSet(chars[first])) ++first;
  if (ends != Ends::Left)
    while (last > first && inSet(chars[last - 1])) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) out += chars[i];
  return textOrNull(std::move(out));
}

} // namespace

Value ltrim(const Value& text, const Value& set) { return trimSet(text, set, Ends::Left); }
Value rtrim(const Value& text, const Value& set) { return trimSet(text, set, Ends::Right); }
Value trimBoth(const Value& text, const Value& set) { return trimSet(text, set, Ends::Both); }

} // namespace pcr1::database::engine
