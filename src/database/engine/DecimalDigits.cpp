/*
 * Keeps a decimal number as a sign, a string of significant digits and pointPos_, so the value is
 * 0.digits times ten to pointPos_. For example, 123 is digits 123 with pointPos_ 3, and 0.05 is
 * digits 5 with pointPos_ -1. normalise strips leading and trailing zeros and makes zero an empty
 * string with pointPos_ 0. Values come in from a double (15 significant digits) or an int64, are
 * cut by round or truncate, and go out as a double, digit strings or plain text.
 */
#include "database/engine/DecimalDigits.h"

#include <charconv>
#include <cstdlib>

namespace pcr1::database::engine {

DecimalDigits DecimalDigits::fromDouble(double v) {
  DecimalDigits d;
  char buf[64];
  // Scientific form with 15 significant digits, all a double holds for sure: "d.ddde+XX". A
  // decimal sum done in binary (0.1 + 0.2) reads back as the decimal the plant's NUMBER holds.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  // If formatting fails, the result stays zero.
  if (ec != std::errc()) return d;
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    d.negative_ = true;
    ++i;
  }
  for (; i < text.size() && text[i] != 'e'; ++i)
    if (text[i] >= '0' && text[i] <= '9') d.digits_.push_back(text[i]);
  int exponent = 0;
  if (i < text.size()) {
    std::size_t e = i + 1;
    if (e < text.size() && text[e] == '+') ++e;
    std::from_chars(text.data() + e, text.data() + text.size(), exponent);
  }
  // Scientific form puts the point after the first digit, hence the exponent plus one: 1.23e+02
  // gives pointPos_ 3.
  d.pointPos_ = exponent + 1;
  d.normalise();
  if (d.digits_.empty()) d.negative_ = false; // -0.0
  return d;
}

DecimalDigits DecimalDigits::fromInteger(std::int64_t v) {
  DecimalDigits d;
  d.negative_ = v < 0;
  // Negating in unsigned arithmetic also handles the smallest int64, whose magnitude no int64 can
  // hold.
  const std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  d.digits_ = std::to_string(magnitude);
  d.pointPos_ = static_cast<int>(d.digits_.size());
  d.normalise();
  return d;
}

void DecimalDigits::normalise() {
  std::size_t lead = 0;
  while (lead < digits_.size() && digits_[lead] == '0') ++lead;
  digits_.erase(0, lead);
  // Dropping leading zeros moves the point left by the same count: 0012 with pointPos_ 4 becomes
  // 12 with pointPos_ 2. Trailing zeros carry no value and are removed without moving it.
  pointPos_ -= static_cast<int>(lead);
  while (!digits_.empty() && digits_.back() == '0') digits_.pop_back();
  if (digits_.empty()) pointPos_ = 0;
}

void DecimalDigits::round(int decimals) {
  // keep is how many digits remain for the given decimals: 9.96 (digits 996, pointPos_ 1) rounded
  // to 1 decimal keeps 2.
  const long keep = static_cast<long>(pointPos_) + decimals;
  if (keep >= static_cast<long>(digits_.size())) return;
  // When the cut falls before the first digit, the value is under half a unit and becomes zero.
  if (keep < 0) {
    digits_.clear();
    normalise();
    return;
  }
  const bool up = digits_[static_cast<std::size_t>(keep)] >= '5';
  digits_.resize(static_cast<std::size_t>(keep));
  // Half rounds up on the magnitude, and the carry runs through trailing nines and may add a
  // digit. For 9.96, 99 becomes 100 with pointPos_ 2, which normalises to 1 with pointPos_ 2, that
  // is 10.
  if (up) {
    std::size_t i = digits_.size();
    while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
    if (i == 0) {
      digits_.insert(digits_.begin(), '1');
      ++pointPos_;
    } else {
      ++digits_[i - 1];
    }
  }
  normalise();
}

void DecimalDigits::truncate(int decimals) {
  const long keep = static_cast<long>(pointPos_) + decimals;
  if (keep >= static_cast<long>(digits_.size())) return;
  // Digits past keep are dropped without rounding: 3.789 truncated to 1 decimal keeps 37, which is
  // 3.7.
  digits_.resize(keep < 0 ? 0 : static_cast<std::size_t>(keep));
  normalise();
}

std::string DecimalDigits::integerDigits() const {
  if (pointPos_ <= 0) return {};
  std::string out = digits_.substr(0, static_cast<std::size_t>(pointPos_));
  // Pads with zeros when the point lies past the last digit: digits 12 with pointPos_ 4 give 1200.
  out.append(static_cast<std::size_t>(pointPos_) - out.size(), '0');
  return out;
}

// Positions before the first digit or after the last read as 0: 0.05 with count 3 gives 050.
std::string DecimalDigits::fractionDigits(int count) const {
  std::string out;
  out.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int k = 0; k < count; ++k) {
    const long index = static_cast<long>(pointPos_) + k; // index of the digit at 10^-(k+1)
    out.push_back(index >= 0 && index < static_cast<long>(digits_.size()) ? digits_[static_cast<std::size_t>(index)]
                                                                          : '0');
  }
  return out;
}

double DecimalDigits::toDouble() const {
  if (digits_.empty()) return 0.0;
  // Rebuilds the value as 0.digits e pointPos_ text, so strtod does a single rounding.
  const std::string text = (negative_ ? "-0." : "0.") + digits_ + "e" + std::to_string(pointPos_);
  return std::strtod(text.c_str(), nullptr);
}

std::string DecimalDigits::plainText() const {
  if (digits_.empty()) return "0";
  std::string out = negative_ ? "-" : "";
  const int fractionLength = static_cast<int>(digits_.size()) - pointPos_;
  // The plain length is the integer digits plus a point and the fraction. A value under 1 gets no
  // leading zero, so 0.05 prints as .05.
  const int length = (pointPos_ > 0 ? pointPos_ : 0) + (fractionLength > 0 ? fractionLength + 1 : 0);
  if (length > 40) {
    // Magnitudes no plant value reaches: scientific, as the engine does past 40 characters.
    out += digits_.substr(0, 1);
    if (digits_.size() > 1) out += "." + digits_.substr(1);
    // 1.5e50 prints as 1.5E+50.
    const int exponent = pointPos_ - 1;
    out += exponent < 0 ? "E-" : "E+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
  }
  out += integerDigits();
  if (fractionLength > 0) out += "." + fractionDigits(fractionLength);
  return out;
}

} // namespace pcr1::database::engine
