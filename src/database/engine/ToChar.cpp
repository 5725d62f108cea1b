// TO_CHAR: picks the number or date format by the value, and reads the NLS argument.

#include "database/engine/Arguments.h"
#include "database/engine/DateLanguage.h"
#include "database/engine/OracleFunctions.h"
#include "database/engine/Utf8Text.h"

#include <cctype>
#include <string>

namespace pcr1::database::engine {

namespace {

// Every malformed or unknown NLS setting ends here, with ORA-12702.
[[noreturn]] void invalidNls() { raise("ORA-12702: invalid NLS parameter string used in SQL function"); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only space, tab, newline and carriage return are trimmed.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

} // namespace

// Compares the table entries that findDateLanguage returns, so any spelling it resolves to
// Brazilian Portuguese gives the real symbols. Any other or unknown language gives the dollar.
CurrencySymbols currencyOf(const NlsSettings& nls) {
  const DateLanguage* language = findDateLanguage(nls.dateLanguage);
  if (language != nullptr && language == findDateLanguage("BRAZILIAN PORTUGUESE")) return {"R$", "BRL", "R$"};
  return {"$", "USD", "$"};
}

namespace {

// The ISO currency of the territories a plant names.
const char* isoCurrencyOf(std::string_view territory) {
  // Matched exactly against the upper-cased, trimmed value. A territory not listed here makes
  // NLS_ISO_CURRENCY fail with ORA-12702.
  static constexpr std::pair<std::string_view, const char*> known[] = {
      {"BRAZIL", "BRL"},  {"AMERICA", "USD"}, {"ARGENTINA", "ARS"}, {"PARAGUAY", "PYG"},
      {"URUGUAY", "UYU"}, {"CHILE", "CLP"},   {"PORTUGAL", "EUR"},  {"UNITED KINGDOM", "GBP"},
  };
  for (const auto& [name, code] : known)
    if (name == territory) return code;
  return nullptr;
}

} // namespace

// Reads NAME = value pairs. Names are letters and underscores, compared in upper case. A quoted
// value ends at the next quote, and a doubled quote is not an escape. The result is a copy of
// `base` with the changes applied. Currency settings change `*currency` only when it is given. For
// example, "NLS_NUMERIC_CHARACTERS = ',.'" sets the decimal separator to ',' and the group
// separator to '.'.
NlsSettings applyNlsParameters(std::string_view text, const NlsSettings& base, CurrencySymbols* currency) {
  NlsSettings nls = base;
  const std::string upper = utf8Upper(text); // same byte positions as the text
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i == text.size()) break;
    const std::size_t nameStart = i;
    while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
    const std::string_view name = std::string_view(upper).substr(nameStart, i - nameStart);
    while (i < text.size() && isSpace(text[i])) ++i;
    // A missing name or '=' fails, as in "NLS_CURRENCY 'R$'".
    if (name.empty() || i == text.size() || text[i] != '=') invalidNls();
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    std::string_view value;
    if (i < text.size() && text[i] == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      if (end == std::string_view::npos) invalidNls();
      value = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      // An unquoted value ("BRAZILIAN PORTUGUESE") runs to the next parameter name.
      std::size_t end = upper.find(" NLS_", i);
      if (end == std::string::npos) end = text.size();
      value = trimmed(text.substr(i, end - i));
      i = end;
    }

    if (name == "NLS_NUMERIC_CHARACTERS") {
      auto allowed = [](char c) { return !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '<' && c != '>'; };
      // Needs exactly two different characters, neither a digit nor one of + - < >.
      if (value.size() != 2 || value[0] == value[1] || !allowed(value[0]) || !allowed(value[1])) invalidNls();
      nls.decimalSeparator = value[0];
      nls.groupSeparator = value[1];
    } else if (name == "NLS_DATE_LANGUAGE") {
      // The language is checked as written but stored trimmed and in upper case.
      if (findDateLanguage(value) == nullptr) invalidNls();
      nls.dateLanguage = utf8Upper(trimmed(value));
    } else if (name == "NLS_CURRENCY" || name == "NLS_DUAL_CURRENCY") {
      // The limit counts characters, not bytes.
      if (utf8Length(value) > 10) invalidNls();
      if (currency != nullptr) (name == "NLS_CURRENCY" ? currency->local : currency->dual) = std::string(value);
    } else if (name == "NLS_ISO_CURRENCY") {
      const char* code = isoCurrencyOf(utf8Upper(trimmed(value)));
      if (code == nullptr) invalidNls();
      if (currency != nullptr) currency->iso = code;
    } else {
      invalidNls();
    }
  }
  return nls;
}

// Any null argument, the mask or NLS text included, gives null. Numbers default to the "TM" format
// and dates to the session's date format. Any other value without a mask is returned unchanged,
// and one with a mask is formatted as a number.
Value toChar(std::span<const Value> args, const NlsSettings& session) {
  if (args.empty() || args.size() > 3) raise("ORA-00909: invalid number of arguments");
  for (const Value& arg : args)
    if (isNullLike(arg)) return {};
  // The currency symbols start from the session's date language, and an NLS argument can then
  // override them.
  CurrencySymbols currency = currencyOf(session);
  const NlsSettings nls = args.size() == 3 ? applyNlsParameters(textArgument(args[2]), session, &currency) : session;
  const bool hasMask = args.size() >= 2;
  const std::string mask = hasMask ? textArgument(args[1]) : std::string();
  const Value& v = args[0];

  std::string text;
  if (v.isNumber())
    text = toCharNumber(v, hasMask ? mask : "TM", nls, &currency);
  else if (const auto date = asDate(v))
    text = toCharDate(*date, hasMask ? mask : nls.dateFormat, nls);
  else if (!hasMask)
    return v;
  else
    text = toCharNumber(v, mask, nls, &currency); // a numeric text; anything else is an invalid number
  // An empty result is null.
  if (text.empty()) return {};
  return Value(std::move(text));
}

} // namespace pcr1::database::engine
