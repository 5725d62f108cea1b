#include "database/engine/Arguments.h"
#include "database/engine/OracleFunctions.h"

namespace pcr1::database::engine {

// The joined text is kept up to date row by row, so a window asking for its value on every
// row costs one append or one cut of the front, not a new join.
void WmConcat::step(const Value& v) {
  if (isNullLike(v)) {
    rows_.emplace_back();
    return;
  }
  const std::string text = textArgument(v);
  if (textRows_ > 0) joined_ += ',';
  joined_ += text;
  rows_.emplace_back(text.size());
  ++textRows_;
}

void WmConcat::inverse() {
  if (rows_.empty()) return;
  const std::optional<std::size_t> oldest = rows_.front();
  rows_.pop_front();
  if (!oldest) return;
  --textRows_;
  joined_.erase(0, textRows_ > 0 ? *oldest + 1 : joined_.size());
}

Value WmConcat::value() const {
  if (textRows_ == 0) return {};
  return Value(joined_);
}

} // namespace pcr1::database::engine
