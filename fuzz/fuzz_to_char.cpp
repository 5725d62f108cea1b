// TO_CHAR runs on masks and NLS texts that the plant writes into its label layouts, and on any
// value a column holds. Whatever the mask, it either formats or raises the engine's error; and a
// number's plain text (mask TM) always reads back as the same number, to 15 significant digits.

#include "database/DatabaseError.h"
#include "database/DateTime.h"
#include "database/Session.h"
#include "database/Value.h"
#include "database/engine/OracleFunctions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using pcr1::database::DateTime;
using pcr1::database::NlsSettings;
using pcr1::database::Value;
namespace engine = pcr1::database::engine;

void check(bool condition) {
  if (!condition) std::abort();
}

// Dates a DATE column can hold: years -4712 to 9999.
constexpr std::int64_t kFirstMs = -210'866'760'000'000;
constexpr std::int64_t kLastMs = 253'402'300'799'999;

std::int64_t readInt64(const std::uint8_t* data) {
  std::int64_t v = 0;
  std::memcpy(&v, data, sizeof v);
  return v;
}

Value valueOf(std::uint8_t kind, std::int64_t bits, std::string_view text) {
  switch (kind % 5) {
  case 0: return Value(static_cast<long long>(bits));
  case 1: {
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return Value(d);
  }
  case 2: {
    const auto span = static_cast<std::uint64_t>(kLastMs - kFirstMs) + 1;
    return Value(
        DateTime::fromMilliseconds(kFirstMs + static_cast<std::int64_t>(static_cast<std::uint64_t>(bits) % span)));
  }
  default: return Value(text); // a numeric text, a date in the storage form, or anything else
  }
}

} // namespace

// Input: a kind byte, eight value bytes, then NUL-separated fields: the value's text, the mask
// and the NLS parameter text. The kind's high bits choose how many arguments TO_CHAR gets.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const std::uint8_t kind = data[0];
  const std::int64_t bits = readInt64(data + 1);
  std::vector<std::string> fields(1);
  for (std::size_t i = 9; i < size; ++i) {
    if (data[i] == 0)
      fields.emplace_back();
    else
      fields.back() += static_cast<char>(data[i]);
  }
  fields.resize(std::max<std::size_t>(fields.size(), 3));

  std::vector<Value> args{valueOf(kind, bits, fields[0])};
  const int extra = (kind >> 4) % 3;
  if (extra >= 1) args.emplace_back(fields[1]);
  if (extra >= 2) args.emplace_back(fields[2]);

  for (const NlsSettings& session : {NlsSettings{}, NlsSettings::plant()}) {
    try {
      const Value out = engine::toChar(args, session);
      check(out.isNull() || out.type() == Value::Type::Text);
    } catch (const pcr1::database::DatabaseError&) {
      // The engine's own refusal of a mask, a value or an NLS text.
    }
  }

  // The plain text of a finite number reads back as the same number to the 15 significant digits
  // a double holds for sure (the digits past them are binary noise the plant's NUMBER never shows).
  if (args[0].isNumber()) {
    const double d = args[0].asFloat();
    if (std::isfinite(d)) {
      double back = 0;
      const std::string text = engine::toCharNumber(args[0], "TM", NlsSettings{});
      check(pcr1::database::parseNumber(text, back) && std::fabs(back - d) <= std::fabs(d) * 1e-14);
    }
  }
  return 0;
}
