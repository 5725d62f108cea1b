// TO_CHAR of a number: the plant engine's number format models.
//
// Supported elements: FM, TM/TM9, leading or trailing S, trailing MI and PR, one $, the
// digits 9 and 0, the group separators "," and G, and the decimal point "." or D. The output
// has the width of the mask plus one leading position for the sign (S, MI and PR take their
// own positions instead); FM drops the padding and the trailing zeros of 9 decimals.

#include "database/engine/Arguments.h"
#include "database/engine/DecimalDigits.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <algorithm>
#include <cmath>

namespace pcr1::database::engine {

namespace {

enum class SignStyle { Default, LeadingS, TrailingS, TrailingMinus, Brackets };

struct NumberMask {
  bool fillMode = false; // FM
  bool plain = false;    // TM: the text without a mask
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
  if (const std::string_view rest = std::string_view(m).substr(i); rest == "TM" || rest == "TM9") {
    r.plain = true;
    return r;
  }
  if (i < m.size() && m[i] == 'S') {
    r.sign = SignStyle::LeadingS;
    ++i;
  }
  bool anyDigit = false;
  for (; i < m.size(); ++i) {
    const char c = m[i];
    if (c == '9' || c == '0') {
      r.integerPart += c;
      anyDigit = true;
    } else if (c == ',' || c == 'G') {
      if (!anyDigit) invalidMask(); // a group needs a digit before it
      r.integerPart += c;
    } else if (c == '$') {
      if (r.dollar) invalidMask();
      r.dollar = true;
    } else {
      break;
    }
  }
  if (i < m.size() && (m[i] == '.' || m[i] == 'D')) {
    r.hasPoint = true;
    r.pointKind = m[i++];
    for (; i < m.size() && (m[i] == '9' || m[i] == '0'); ++i) {
      r.fractionPart += m[i];
      anyDigit = true;
    }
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

std::string render(const NumberMask& mask, DecimalDigits value, bool negative, const NlsSettings& nls) {
  const auto fractionCount = static_cast<int>(mask.fractionPart.size());
  value.round(fractionCount);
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
      else if (slot >= zeroFrom || (zeroInLastSlot && slot + 1 == slots))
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
  if (mask.fillMode && lastSlotAt != std::string::npos && std::none_of(body.begin(), body.end(), isDigit))
    body[lastSlotAt] = '0';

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
  const std::size_t lead = std::min(body.find_first_not_of(' '), body.size());
  std::string out = prefix + body.substr(lead) + suffix;
  if (mask.fillMode) {
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
  }
  return std::string(width - out.size(), ' ') + out;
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

} // namespace

std::string plainNumberText(const Value& number) {
  const NumberInput in = readNumber(number);
  return in.finite ? in.digits.plainText() : nonFiniteText(number);
}

std::string toCharNumber(const Value& number, std::string_view maskText, const NlsSettings& nls) {
  const NumberMask mask = parseMask(maskText);
  const NumberInput in = readNumber(number);
  if (mask.plain) return in.finite ? plainText(in, nls.decimalSeparator) : nonFiniteText(number);
  if (!in.finite) return std::string(mask.length + 1, '#');
  return render(mask, in.digits, in.negative, nls);
}

} // namespace pcr1::database::engine
