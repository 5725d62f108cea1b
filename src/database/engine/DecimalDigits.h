#pragma once

#include <cstdint>
#include <string>

namespace pcr1::database::engine {

// A number as decimal digits, so that rounding and truncation work on the digits a person
// reads (2.675 rounds to 2.68) rather than on the nearest binary fraction, as the plant's
// engine does with its decimal NUMBER type. A double enters rounded to 15 significant digits.
class DecimalDigits {
public:
  static DecimalDigits fromDouble(double v);
  static DecimalDigits fromInteger(std::int64_t v);

  bool negative() const { return negative_; }
  bool isZero() const { return digits_.empty(); }

  // Half away from zero; decimals may be negative (round to tens, hundreds ...).
  void round(int decimals);
  // Toward zero.
  void truncate(int decimals);

  // Digits of the integer part without leading zeros; empty when it is zero.
  std::string integerDigits() const;
  // Exactly `count` digits of the fraction.
  std::string fractionDigits(int count) const;

  double toDouble() const;
  // The engine's text of a number without a mask: no leading zero before the point
  // (".5", "-.5"), no trailing zeros, no exponent for ordinary magnitudes.
  std::string plainText() const;

private:
  void normalise();

  bool negative_ = false;
  std::string digits_; // significant digits, no leading or trailing zeros
  int pointPos_ = 0;   // value = 0.<digits_> * 10^pointPos_
};

} // namespace pcr1::database::engine
