// REGEXP_LIKE, REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_REPLACE and REGEXP_COUNT.
//
// Patterns are the plant engine's: POSIX extended expressions with the Perl-style classes and
// lazy quantifiers it also takes (\d, \w, \s, *?), which the standard library's ECMAScript
// grammar reads alike, bracket classes such as [[:digit:]] included. Positions and occurrences
// count characters; the replacement names groups as \1 .. \9.

#include "database/engine/Arguments.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <cmath>
#include <regex>
#include <string>

namespace pcr1::database::engine {

namespace {

// Reads the match parameter left to right, so a later 'c' undoes an earlier 'i' ("ic" matches
// case-sensitively). 'n' and 'x' are accepted and change nothing. Any other letter raises
// ORA-01760.
std::regex compile(const std::string& pattern, std::string_view matchParameter) {
  auto flags = std::regex::ECMAScript;
  for (char c : matchParameter) {
    if (c == 'i')
      flags |= std::regex::icase;
    else if (c == 'c')
      flags &= ~std::regex::icase;
    else if (c == 'm')
      flags |= std::regex::multiline;
    else if (c != 'n' && c != 'x')
      raise("ORA-01760: illegal argument for function");
  }
  // Every pattern the ECMAScript grammar rejects is reported as ORA-12726, whatever the actual
  // fault in it.
  try {
    return std::regex(pattern, flags);
  } catch (const std::regex_error&) {
    raise("ORA-12726: unmatched bracket in regular expression");
  }
}

// A null-like argument takes the fallback. A number is truncated toward zero, so 2.9 gives 2 and
// -2.9 gives -2.
long long whole(const Value& v, long long fallback) {
  if (isNullLike(v)) return fallback;
  return static_cast<long long>(std::trunc(*numberArgument(v)));
}

// Byte offset of the 1-based character position (past the end when the text is shorter).
std::size_t byteOffset(const std::string& s, long long position) {
  // Positions 1 and below map to byte 0. For "abc", position 4 gives 3 (the empty tail, where an
  // empty pattern can still match) and position 5 gives 4, one past the end, which matchesFrom
  // turns into no matches.
  if (position <= 1) return 0;
  const auto before = static_cast<std::size_t>(position - 1);
  if (before > utf8Length(s)) return s.size() + 1;
  return utf8Prefix(s, before).size();
}

// Counts the characters in the bytes before `byte`, plus one. This is the 1-based position of the
// character that starts at that byte.
long long characterPosition(const std::string& s, std::size_t byte) {
  return static_cast<long long>(utf8Length(std::string_view(s).substr(0, byte))) + 1;
}

// What every REGEXP function works from: the source text, its compiled pattern, and the byte
// offset where searching begins.
struct Call {
  std::string source;
  std::regex pattern;
  std::size_t start = 0;
};

// Reads source, pattern and start position; nothing when source or pattern is null.
std::optional<Call> readCall(std::span<const Value> args, std::size_t positionIndex, std::size_t matchIndex) {
  // Each function passes the argument slots where its position and match parameter sit. A missing
  // or null match parameter means the ECMAScript defaults, and a missing or null position means 1.
  if (args.size() < 2) raise("ORA-00938: not enough arguments for function");
  if (isNullLike(args[0]) || isNullLike(args[1])) return std::nullopt;
  const std::string parameter =
      args.size() > matchIndex && !isNullLike(args[matchIndex]) ? textArgument(args[matchIndex]) : std::string();
  // The pattern is compiled before the position is checked, so a bad pattern is reported ahead of
  // a bad position.
  Call call{textArgument(args[0]), compile(textArgument(args[1]), parameter), 0};
  const long long position = args.size() > positionIndex ? whole(args[positionIndex], 1) : 1;
  if (position < 1) raise("ORA-01428: argument '" + std::to_string(position) + "' is out of range");
  call.start = byteOffset(call.source, position);
  return call;
}

using Iterator = std::sregex_iterator;

// Searches run over call.source itself, so a match's iterators can be turned into offsets into the
// source. A start past the end yields the end iterator straight away.
Iterator matchesFrom(const Call& call) {
  if (call.start > call.source.size()) return Iterator();
  return Iterator(call.source.begin() + static_cast<std::ptrdiff_t>(call.start), call.source.end(), call.pattern);
}

// The nth (1-based) match from the start.
std::optional<std::smatch> nthMatch(const Call& call, long long occurrence) {
  // Counts matches from the start until the requested one. When there are fewer matches than asked
  // for, the result is nothing.
  if (occurrence < 1) raise("ORA-01428: argument '" + std::to_string(occurrence) + "' is out of range");
  long long n = 0;
  for (Iterator it = matchesFrom(call); it != Iterator(); ++it)
    if (++n == occurrence) return *it;
  return std::nullopt;
}

} // namespace

// Slot 99 is never present, so no position is read. The search always covers the whole source, and
// the match parameter is the third argument.
bool regexpLike(std::span<const Value> args, bool& isNull) {
  const auto call = readCall(args, 99, 2);
  isNull = !call;
  if (!call) return false;
  return std::regex_search(call->source, call->pattern);
}

// Arguments: source, pattern, position, occurrence, match parameter, subexpression.
Value regexpSubstr(std::span<const Value> args) {
  const auto call = readCall(args, 2, 4);
  if (!call) return {};
  const auto match = nthMatch(*call, args.size() > 3 ? whole(args[3], 1) : 1);
  if (!match) return {};
  const long long group = args.size() > 5 ? whole(args[5], 0) : 0;
  if (group < 0 || group > 9) raise("ORA-01428: argument '" + std::to_string(group) + "' is out of range");
  // A subexpression beyond the pattern's groups gives null. So does an empty or unmatched group,
  // because its text is empty.
  if (static_cast<std::size_t>(group) >= match->size()) return {};
  const std::string text = (*match)[static_cast<std::size_t>(group)].str();
  return text.empty() ? Value() : Value(text);
}

// Arguments: source, pattern, position, occurrence, return option, match parameter, subexpression.
// A non-zero return option gives the position just after the match. For "abcd" with "bc", that is
// 4 instead of 2.
Value regexpInstr(std::span<const Value> args) {
  const auto call = readCall(args, 2, 5);
  if (!call) return {};
  const auto match = nthMatch(*call, args.size() > 3 ? whole(args[3], 1) : 1);
  if (!match) return Value(0LL);
  const long long returnEnd = args.size() > 4 ? whole(args[4], 0) : 0;
  const long long group = args.size() > 6 ? whole(args[6], 0) : 0;
  // An unmatched group gives 0, the same as no match at all.
  if (static_cast<std::size_t>(group) >= match->size() || !(*match)[static_cast<std::size_t>(group)].matched)
    return Value(0LL);
  const auto& sub = (*match)[static_cast<std::size_t>(group)];
  const auto begin = static_cast<std::size_t>(sub.first - call->source.begin());
  const auto end = static_cast<std::size_t>(sub.second - call->source.begin());
  return Value(characterPosition(call->source, returnEnd != 0 ? end : begin));
}

// Arguments: source, pattern, replacement, position, occurrence, match parameter. Both nulls are
// handled before readCall, so readCall always yields a call here and `call->` needs no check.
Value regexpReplace(std::span<const Value> args) {
  if (args.size() < 2) raise("ORA-00938: not enough arguments for function");
  if (isNullLike(args[0])) return {};
  if (isNullLike(args[1])) return Value(textArgument(args[0]));
  const auto call = readCall(args, 3, 5);
  const std::string replacement = args.size() > 2 && !isNullLike(args[2]) ? textArgument(args[2]) : std::string();
  const long long occurrence = args.size() > 4 ? whole(args[4], 0) : 0; // 0: every match
  if (occurrence < 0) raise("ORA-01428: argument '" + std::to_string(occurrence) + "' is out of range");
  const std::string& s = call->source;
  // The text before the start position is copied unchanged. The min keeps a start one past the end
  // from reading beyond the text.
  std::string out = s.substr(0, std::min(call->start, s.size()));
  std::size_t copied = out.size();
  long long n = 0;
  for (Iterator it = matchesFrom(*call); it != Iterator(); ++it) {
    // Matches before the chosen occurrence are skipped without moving `copied`, so their text is
    // carried into the output with the next append.
    if (occurrence != 0 && ++n != occurrence) continue;
    const std::smatch& m = *it;
    const auto begin = static_cast<std::size_t>(m[0].first - s.begin());
    out.append(s, copied, begin - copied);
    for (std::size_t k = 0; k < replacement.size(); ++k) {
      if (replacement[k] == '\\' && k + 1 < replacement.size() && replacement[k + 1] >= '1' &&
          replacement[k + 1] <= '9') {
        const auto group = static_cast<std::size_t>(replacement[++k] - '0');
        if (group < m.size()) out += m[group].str();
      } else if (replacement[k] == '\\' && k + 1 < replacement.size() && replacement[k + 1] == '\\') {
        out += replacement[++k];
      } else {
        out += replacement[k];
      }
    }
    // `copied` moves past the match just replaced, and the text from there on is appended after
    // the loop.
    copied = static_cast<std::size_t>(m[0].second - s.begin());
    if (occurrence != 0) break;
  }
  if (copied < s.size()) out.append(s, copied);
  // An empty result is null, following '' as NULL.
  return out.empty() ? Value() : Value(out);
}

// Arguments: source, pattern, position, match parameter. Every match from the start position is
// counted, empty ones included.
Value regexpCount(std::span<const Value> args) {
  const auto call = readCall(args, 2, 3);
  if (!call) return {};
  long long n = 0;
  for (Iterator it = matchesFrom(*call); it != Iterator(); ++it) ++n;
  return Value(n);
}

} // namespace pcr1::database::engine
