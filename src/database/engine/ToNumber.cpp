// TO_NUMBER: a text read by a number mask (the elements TO_CHAR writes) or, without one, by the
// session's decimal character.

#include "database/engine/Arguments.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <cmath>
#include <string>

namespace pcr1::database::engine {

namespace {

// Every rejected text, mask or sign ends in this one error.
[[noreturn]] void invalidNumber() { raise("ORA-01722: invalid number"); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only the space character is trimmed; tabs and other blanks stay in the text.
std::string_view trimmedBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool removePrefix(std::string& s, std::string_view prefix) {
  // An empty affix is never matched and leaves s unchanged, so a currency symbol that is empty
  // always fails in withMask.
  if (prefix.empty() || !s.starts_with(prefix)) return false;
  s.erase(0, prefix.size());
  return true;
}

bool removeSuffix(std::string& s, std::string_view suffix) {
  if (suffix.empty() || !s.ends_with(suffix)) return false;
  s.erase(s.size() - suffix.size());
  return true;
}

// "digits[.digits]" with `decimal` as the point and `group` characters anywhere in the whole
// part; nothing when the text is not that.
std::optional<double> readPlain(std::string_view text, char decimal, std::optional<char> group) {
  // canonical rebuilds the number with '.' as the point and drops group characters. For example,
  // "1.234,5" read with decimal ',' and group '.' becomes "1234.5".
  std::string canonical;
  bool point = false, digits = false;
  for (char c : text) {
    if (isDigit(c)) {
      canonical += c;
      digits = true;
    } else if (c == decimal && !point) {
      canonical += '.';
      point = true;
    } else if (group && c == *group && !point) {
    } else {
      return std::nullopt;
    }
  }
  // An empty text, or one holding only a point or group characters, is refused before parseNumber.
  if (!digits) return std::nullopt;
  double d = 0;
  if (!parseNumber(canonical, d)) return std::nullopt;
  return d;
}

double withMask(std::string text, std::string_view maskText, const NlsSettings& nls, const CurrencySymbols& currency) {
  // The mask is upper-cased so that lower-case elements match, and only a leading FM is removed.
  std::string mask = utf8Upper(maskText);
  removePrefix(mask, "FM");
  // Any X makes the text hexadecimal, and the text may hold no more digits than the mask has
  // characters: "FFF" fails with "XX".
  if (mask.find('X') != std::string::npos) {
    const std::string_view hex = trimmedBlanks(text);
    if (hex.empty() || hex.size() > mask.size()) invalidNumber();
    double v = 0;
    for (char c : hex) {
      const int digit = isDigit(c)               ? c - '0'
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                 : -1;
      if (digit < 0) invalidNumber();
      v = v * 16 + digit;
    }
    return v;
  }
  text = std::string(trimmedBlanks(text));
  bool negative = false;
  // Only one sign form is taken, checked in this order: PR, then MI, then a leading S, then a
  // trailing S, and with none of them, a leading sign on the text.
  if (removeSuffix(mask, "PR")) {
    if (text.starts_with('<') && text.ends_with('>')) {
      negative = true;
      text = text.substr(1, text.size() - 2);
    }
  } else if (removeSuffix(mask, "MI")) {
    // A trailing '-' makes the value negative; a trailing '+' is removed, and the comma expression
    // then yields false.
    negative = removeSuffix(text, "-") || (removeSuffix(text, "+"), false);
    text = std::string(trimmedBlanks(text));
  } else if (removePrefix(mask, "S")) {
    // An S element requires a sign at that end of the text; without one the text is refused.
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
      negative = text.front() == '-';
    else
      invalidNumber();
    text.erase(0, 1);
  } else if (removeSuffix(mask, "S")) {
    if (!text.empty() && (text.back() == '-' || text.back() == '+'))
      negative = text.back() == '-';
    else
      invalidNumber();
    text.pop_back();
  } else if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.erase(0, 1);
  }
  text = std::string(trimmedBlanks(text));
  // Currency symbols, where the mask has them.
  const std::pair<char, std::string_view> symbols[] = {
      {'$', "$"}, {'L', currency.local}, {'C', currency.iso}, {'U', currency.dual}};
  // Each of $, L, C and U found in the mask is removed from it and needs its symbol at the start
  // or end of the text. A '-' left after the symbol, as in "$-5", then gives the sign if no sign
  // was found yet.
  for (const auto& [element, symbol] : symbols) {
    const std::size_t at = mask.find(element);
    if (at == std::string::npos) continue;
    mask.erase(at, 1);
    if (!removePrefix(text, symbol) && !removeSuffix(text, symbol)) invalidNumber();
    text = std::string(trimmedBlanks(text));
    if (!negative && !text.empty() && text.front() == '-') {
      negative = true;
      text.erase(0, 1);
    }
  }
  // In the EEEE form only the decimal character is turned into '.'; group characters stay and go
  // to parseNumber.
  if (mask.find("EEEE") != std::string::npos) {
    double d = 0;
    for (char& c : text)
      if (c == nls.decimalSeparator) c = '.';
    if (!parseNumber(text, d)) invalidNumber();
    return negative ? -d : d;
  }
  // A D or G anywhere in the mask switches both separators to the session's.
  const bool nlsCharacters = mask.find_first_of("DG") != std::string::npos;
  const char decimal = nlsCharacters ? nls.decimalSeparator : '.';
  const char group = nlsCharacters ? nls.groupSeparator : ',';
  const auto point = mask.find_first_of(".D");
  std::size_t wholeDigits = 0;
  // Counts the 9 and 0 elements before the first point; "9,990.99" allows 4 whole digits.
  for (std::size_t k = 0; k < (point == std::string::npos ? mask.size() : point); ++k)
    if (mask[k] == '9' || mask[k] == '0') ++wholeDigits;
  const auto value = readPlain(text, decimal, group);
  if (!value) invalidNumber();
  std::size_t textWhole = 0;
  for (char c : text) {
    if (c == decimal) break;
    if (isDigit(c)) ++textWhole;
  }
  // A lone leading "0" is still accepted when the mask has no whole digits: "0.5" with ".99" gives
  // 1 > 0 but passes.
  if (textWhole > wholeDigits && !(textWhole == 1 && wholeDigits == 0 && text.front() == '0')) invalidNumber();
  return negative ? -*value : *value;
}

} // namespace

Value toNumber(std::span<const Value> args, const NlsSettings& session) {
  // One to three arguments are allowed. Any null-like argument, mask or NLS text included, gives
  // null.
  if (args.empty() || args.size() > 3) raise("ORA-00909: invalid number of arguments");
  for (const Value& a : args)
    if (isNullLike(a)) return {};
  // A number given without a mask is returned as it is.
  if (args.size() == 1 && args[0].isNumber()) return args[0];
  const std::string text = textArgument(args[0]);
  if (args.size() == 1) {
    // The session's decimal character reads the number; the point of a numeric literal also
    // does, a group character being no part of a number without a mask.
    std::string_view t = trimmedBlanks(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
      negative = t.front() == '-';
      t.remove_prefix(1);
    }
    auto value = readPlain(t, session.decimalSeparator, std::nullopt);
    // With a session decimal of ',', "1.5" fails the first reading and passes this one as 1.5.
    if (!value && session.decimalSeparator != '.') value = readPlain(t, '.', std::nullopt);
    if (!value) {
      double d = 0; // the exponent form, "1.5E3"
      if (!parseNumber(t, d)) invalidNumber();
      value = d;
    }
    return numberValue(negative ? -*value : *value);
  }
  CurrencySymbols currency = currencyOf(session);
  // A third argument may change the separators and, through the pointer, the currency symbols.
  const NlsSettings nls = args.size() == 3 ? applyNlsParameters(textArgument(args[2]), session, &currency) : session;
  return numberValue(withMask(text, textArgument(args[1]), nls, currency));
}

} // namespace pcr1::database::engine
