// TO_CHAR of a number: the plant engine's number format models.
//
// Elements: FM, TM/TM9/TME, leading or trailing S, trailing MI and PR, one $, the digits 9
// and 0, the group separators "," and G, the decimal point "." or D, B (a zero integer part
// prints blank), V (times ten per digit after it), EEEE (scientific), the currency symbols L
// (local), C (ISO) and U (dual) first or last, RN/rn (Roman numerals) and X (hexadecimal).
// The output has the width of the mask plus one leading position for the sign (S, MI and PR
// take their own positions instead); FM drops the padding and the trailing zeros of 9
// decimals. L and U take ten positions (the longest currency symbol), C three.

#include "database/engine/Arguments.h"
#include "database/engine/DecimalDigits.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace pcr1::database::engine {

namespace {

enum class SignStyle { Default, LeadingS, TrailingS, TrailingMinus, Brackets };

enum class Currency { None, Local, Iso, Dual };

struct NumberMask {
  bool fillMode = false;        // FM
  bool plain = false;           // TM: the text without a mask
  bool plainScientific = false; // TME
  bool blankZero = false;       // B
  Currency currency = Currency::None;
  bool currencyLast = false;
  int shift = 0;           // digits after V
  bool scientific = false; // EEEE
  char roman = 0;          // RN: 'R' upper, 'r' lower
  int hexDigits = 0;       // X: how many
  bool hexLower = false;
  bool hexZeros = false;
  SignStyle sign = SignStyle::Default;
  bool dollar = false;
  std::string integerPart; // '9', '0', ',' or 'G'
  bool hasPoint = false;
  char pointKind = '.';     // '.' or 'D'
  std::string fractionPart; // '9' or '0'
  std::size_t length = 0;   // characters of the mask after FM, for the overflow text
};

[[noreturn]] void invalidMask() { raise("ORA-01481: invalid number format model"); }

NumberMask parseMask(std::string_view text) {
  const std::string m = utf8Upper(text);
  NumberMask r;
  std::size_t i = 0;
  if (m.starts_with("FM")) {
    r.fillMode = true;
    i = 2;
  }
  r.length = m.size() - i;
  if (const std::string_view rest = std::string_view(m).substr(i); rest == "TM" || rest == "TM9" || rest == "TME") {
    r.plain = true;
    r.plainScientific = rest == "TME";
    return r;
  }
  if (const std::string_view rest = std::string_view(m).substr(i); rest == "RN") {
    r.roman = text.substr(i, 1) == "r" ? 'r' : 'R';
    return r;
  }
  if (const std::string_view rest = std::string_view(m).substr(i);
      rest.find('X') != std::string_view::npos && rest.find_first_not_of('0') == rest.find('X') &&
      rest.find_first_not_of('X', rest.find('X')) == std::string_view::npos) {
    const std::size_t x = rest.find('X');
    r.hexDigits = static_cast<int>(rest.size());
    r.hexZeros = x > 0;
    r.hexLower = text[i + x] == 'x';
    return r;
  }
  auto currencyAt = [&](std::size_t at) {
    if (at >= m.size()) return Currency::None;
    return m[at] == 'L'   ? Currency::Local
           : m[at] == 'C' ? Currency::Iso
           : m[at] == 'U' ? Currency::Dual
                          : Currency::None;
  };
  // Leading elements, in any order.
  for (;;) {
    if (i < m.size() && m[i] == 'S' && r.sign == SignStyle::Default) {
      r.sign = SignStyle::LeadingS;
    } else if (i < m.size() && m[i] == 'B' && !r.blankZero) {
      r.blankZero = true;
    } else if (i < m.size() && m[i] == '$' && !r.dollar) {
      r.dollar = true;
    } else if (currencyAt(i) != Currency::None && r.currency == Currency::None) {
      r.currency = currencyAt(i);
    } else {
      break;
    }
    ++i;
  }
  bool anyDigit = false;
  bool afterV = false;
  for (; i < m.size(); ++i) {
    const char c = m[i];
    if (c == '9' || c == '0') {
      r.integerPart += c;
      anyDigit = true;
      if (afterV) ++r.shift;
    } else if ((c == ',' || c == 'G') && !afterV) {
      if (!anyDigit) invalidMask(); // a group needs a digit before it
      r.integerPart += c;
    } else if (c == '$') {
      if (r.dollar) invalidMask();
      r.dollar = true;
    } else if (c == 'B' && !r.blankZero) {
      r.blankZero = true;
    } else if (c == 'V' && !afterV) {
      afterV = true;
    } else {
      break;
    }
  }
  if (!afterV && i < m.size() && (m[i] == '.' || m[i] == 'D')) {
    r.hasPoint = true;
    r.pointKind = m[i++];
    for (; i < m.size() && (m[i] == '9' || m[i] == '0'); ++i) {
      r.fractionPart += m[i];
      anyDigit = true;
    }
  }
  if (std::string_view(m).substr(i, 4) == "EEEE") {
    if (afterV) invalidMask();
    r.scientific = true;
    i += 4;
  }
  if (r.currency == Currency::None && currencyAt(i) != Currency::None) {
    r.currency = currencyAt(i++);
    r.currencyLast = true;
  }
  const std::string_view rest = std::string_view(m).substr(i);
  const bool free = r.sign == SignStyle::Default;
  if (rest == "S" && free)
    r.sign = SignStyle::TrailingS;
  else if (rest == "MI" && free)
    r.sign = SignStyle::TrailingMinus;
  else if (rest == "PR" && free)
    r.sign = SignStyle::Brackets;
  else if (!rest.empty())
    invalidMask();
  if (!anyDigit && !r.hasPoint) invalidMask();
  return r;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string currencyText(const NumberMask& mask, const CurrencySymbols& symbols, std::size_t& width) {
  switch (mask.currency) {
  case Currency::None: return {};
  case Currency::Local: width += 10; return symbols.local;
  case Currency::Dual: width += 10; return symbols.dual;
  case Currency::Iso: width += 3; return symbols.iso;
  }
  return {};
}

// The body of an EEEE mask: one digit, the mask's decimals and a signed exponent of at least
// two digits ("1.23E+03"), after one blank of its own ("  1.2E+05" for '9.9EEEE').
std::string scientificBody(const NumberMask& mask, double value, const NlsSettings& nls) {
  const auto decimals = static_cast<int>(mask.fractionPart.size());
  std::string text = fmt::format("{:.{}E}", std::fabs(value), decimals);
  if (mask.hasPoint && decimals == 0) text.insert(1, ".");
  if (mask.pointKind == 'D')
    for (char& c : text)
      if (c == '.') c = nls.decimalSeparator;
  return " " + text;
}

std::string finish(const NumberMask& mask, const std::string& body, bool negative, const CurrencySymbols& symbols,
                   bool blank);

std::string render(const NumberMask& mask, DecimalDigits value, bool negative, const NlsSettings& nls,
                   const CurrencySymbols& symbols) {
  const auto fractionCount = static_cast<int>(mask.fractionPart.size());
  value.round(fractionCount);
  const bool blankInteger = mask.blankZero && value.integerDigits().empty();
  const std::string digits = value.integerDigits();
  std::size_t slots = 0;
  std::size_t zeroFrom = std::string::npos; // first slot that prints a leading zero
  for (char c : mask.integerPart) {
    if (c == '0' && zeroFrom == std::string::npos) zeroFrom = slots;
    if (c == '9' || c == '0') ++slots;
  }
  if (digits.size() > slots) return std::string(mask.length + 1, '#');
  if (zeroFrom == std::string::npos) zeroFrom = slots;
  // A zero integer part prints as "0" only when the mask shows no decimals: 0 -> "0" with
  // '999', but .5 -> ".50" with '9.99'.
  const bool zeroInLastSlot = digits.empty() && zeroFrom == slots && fractionCount == 0;

  std::string body;
  std::size_t slot = 0;
  std::size_t lastSlotAt = std::string::npos;
  bool started = false;
  for (char c : mask.integerPart) {
    if (c == '9' || c == '0') {
      const std::size_t fromRight = slots - slot;
      char out = ' ';
      if (fromRight <= digits.size())
        out = digits[digits.size() - fromRight];
      else if (!blankInteger && (slot >= zeroFrom || (zeroInLastSlot && slot + 1 == slots)))
        out = '0';
      started = started || out != ' ';
      lastSlotAt = body.size();
      body += out;
      ++slot;
    } else {
      body += started ? (c == 'G' ? nls.groupSeparator : ',') : ' ';
    }
  }
  if (mask.hasPoint) {
    body += mask.pointKind == 'D' ? nls.decimalSeparator : '.';
    std::string fraction = value.fractionDigits(fractionCount);
    if (mask.fillMode) {
      const std::size_t lastZero = mask.fractionPart.find_last_of('0');
      const std::size_t keep = lastZero == std::string::npos ? 0 : lastZero + 1;
      while (fraction.size() > keep && fraction.back() == '0') fraction.pop_back();
    }
    body += fraction;
  }
  // FM leaves no digit of a zero value: the engine still shows "0." for 0 with 'FM999.99'.
  if (mask.fillMode && !mask.blankZero && lastSlotAt != std::string::npos &&
      std::none_of(body.begin(), body.end(), isDigit))
    body[lastSlotAt] = '0';

  return finish(mask, body, negative, symbols, mask.blankZero && value.isZero());
}

// Sign, dollar and currency around a rendered body, padded to the mask's width. A blank
// value (B of zero) keeps only the width.
std::string finish(const NumberMask& mask, const std::string& body, bool negative, const CurrencySymbols& symbols,
                   bool blank) {
  std::string prefix, suffix;
  std::size_t width = body.size() + (mask.dollar ? 1 : 0);
  switch (mask.sign) {
  case SignStyle::Default:
    width += 1;
    if (negative) prefix = "-";
    break;
  case SignStyle::LeadingS:
    width += 1;
    prefix = negative ? "-" : "+";
    break;
  case SignStyle::TrailingS:
    width += 1;
    suffix = negative ? "-" : "+";
    break;
  case SignStyle::TrailingMinus:
    width += 1;
    suffix = negative ? "-" : " ";
    break;
  case SignStyle::Brackets:
    width += 2;
    prefix = negative ? "<" : " ";
    suffix = negative ? ">" : " ";
    break;
  }
  if (mask.dollar) prefix += '$';
  const std::string symbol = currencyText(mask, symbols, width);
  if (mask.currencyLast)
    suffix.insert(0, symbol);
  else
    prefix += symbol;
  if (blank) return mask.fillMode ? std::string() : std::string(width, ' ');
  const std::size_t lead = std::min(body.find_first_not_of(' '), body.size());
  std::string out = prefix + body.substr(lead) + suffix;

  if (mask.fillMode) {
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
  }
  const std::size_t length = utf8Length(out);
  return std::string(length < width ? width - length : 0, ' ') + out;
}

struct NumberInput {
  DecimalDigits digits;
  bool negative = false;
  bool finite = true;
};

NumberInput readNumber(const Value& v) {
  NumberInput in;
  if (v.type() == Value::Type::Integer) {
    in.digits = DecimalDigits::fromInteger(v.asInteger());
  } else {
    double d = 0;
    if (v.type() == Value::Type::Float)
      d = v.asFloat();
    else if (const std::string* text = v.textIf(); text == nullptr || !parseNumber(*text, d))
      raise("ORA-01722: invalid number");
    in.finite = std::isfinite(d);
    if (in.finite) in.digits = DecimalDigits::fromDouble(d);
  }
  in.negative = in.digits.negative();
  return in;
}

std::string nonFiniteText(const Value& v) {
  const double d = v.asFloat();
  if (std::isnan(d)) return "Nan";
  return d < 0 ? "-Inf" : "Inf";
}

std::string plainText(const NumberInput& in, char decimalSeparator) {
  std::string text = in.digits.plainText();
  if (decimalSeparator != '.')
    for (char& c : text)
      if (c == '.') c = decimalSeparator;
  return text;
}

// RN: 1 to 3999 in Roman numerals, right-aligned in 15 positions unless FM.
std::string romanText(const NumberInput& in, const NumberMask& mask) {
  DecimalDigits rounded = in.digits;
  rounded.round(0);
  const double v = in.finite ? rounded.toDouble() : 0;
  if (!in.finite || v < 1 || v > 3999) return std::string(15, '#');
  static constexpr std::pair<int, std::string_view> numerals[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  auto n = static_cast<int>(v);
  std::string out;
  for (const auto& [value, text] : numerals)
    for (; n >= value; n -= value) out += text;
  if (mask.roman == 'r') out = utf8Lower(out);
  if (mask.fillMode) return out;
  return std::string(15 - out.size(), ' ') + out;
}

// X: a non-negative whole number in hexadecimal, one more position than X elements (the
// sign's), leading zeros when the mask starts with 0.
std::string hexText(const NumberInput& in, const NumberMask& mask) {
  DecimalDigits rounded = in.digits;
  rounded.round(0);
  const double v = rounded.toDouble();
  const auto width = static_cast<std::size_t>(mask.hexDigits);
  if (in.negative || v >= 18446744073709551616.0) return std::string(width + 1, '#');
  const auto whole = static_cast<unsigned long long>(v);
  std::string out = mask.hexLower ? fmt::format("{:x}", whole) : fmt::format("{:X}", whole);
  if (out.size() > width) return std::string(width + 1, '#');
  if (mask.hexZeros) out = std::string(width - out.size(), '0') + out;
  if (mask.fillMode) return out;
  return std::string(width + 1 - out.size(), ' ') + out;
}

} // namespace

std::string plainNumberText(const Value& number) {
  const NumberInput in = readNumber(number);
  return in.finite ? in.digits.plainText() : nonFiniteText(number);
}

std::string toCharNumber(const Value& number, std::string_view maskText, const NlsSettings& nls,
                         const CurrencySymbols* currency) {
  const NumberMask mask = parseMask(maskText);
  const NumberInput in = readNumber(number);
  if (mask.plainScientific) {
    if (!in.finite) return nonFiniteText(number);
    // The shortest mantissa that reads back as the number.
    std::string text = fmt::format("{:E}", in.digits.toDouble());
    const std::size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    std::string result = mantissa + text.substr(e);
    if (nls.decimalSeparator != '.')
      for (char& c : result)
        if (c == '.') c = nls.decimalSeparator;
    return result;
  }
  if (mask.plain) return in.finite ? plainText(in, nls.decimalSeparator) : nonFiniteText(number);
  if (mask.roman != 0) return romanText(in, mask);
  if (!in.finite) return std::string(mask.length + 1, '#');
  if (mask.hexDigits > 0) return hexText(in, mask);
  const CurrencySymbols symbols = currency != nullptr ? *currency : currencyOf(nls);
  if (mask.scientific) {
    const double value = in.digits.toDouble();
    return finish(mask, scientificBody(mask, value, nls), in.negative, symbols, false);
  }
  DecimalDigits digits = in.digits;
  if (mask.shift > 0) {
    digits = DecimalDigits::fromDouble(in.digits.toDouble() * std::pow(10.0, mask.shift));
    digits.round(0);
  }
  return render(mask, digits, in.negative, nls, symbols);
}

} // namespace pcr1::database::engine
