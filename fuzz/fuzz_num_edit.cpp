// The numeric edit reads its value back from its text, which the operator types or pastes:
// any text must read as a number without failing, and a value written by the field (plain or
// with thousands separators) must read back as the value it shows.

#include "ui/TNumEdit.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

} // namespace

// Input: the decimals, eight bytes of a double, then the text (UTF-8).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pcr1::ui::TNumEdit;
  if (size < 9) return 0;
  const int decimals = data[0] % 11;
  double v = 0;
  std::memcpy(&v, data + 1, sizeof v);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 9, static_cast<qsizetype>(size - 9));

  const long double read = TNumEdit::ValueFromText(text);
  (void)TNumEdit::FormatNumber(read, decimals);

  // Values the plant's fields hold: well inside double's exact digits.
  if (!std::isfinite(v) || std::fabs(v) >= 1e12) return 0;
  const QString fixed = TNumEdit::FormatFixed(v, decimals);
  check(TNumEdit::FormatFixed(TNumEdit::ValueFromText(fixed), decimals) == fixed);
  check(TNumEdit::FormatFixed(TNumEdit::ValueFromText(TNumEdit::FormatNumber(v, decimals)), decimals) == fixed);
  return 0;
}
