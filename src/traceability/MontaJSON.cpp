/*
 * Turns result rows into the service's JSON payloads. MontaMembrosJSON converts each mapped column
 * of the current row into a typed PayloadValue, and EscreveObjetoJSON writes those members through
 * JsonWriter. MontaObjetoJSON and MontaArrayJSON combine the two for one row or for every row.
 * Conversions follow the mapping's JSON type, not the column's, and raise DatabaseError when a
 * value does not fit.
 */
#include "traceability/MontaJSON.h"

#include "database/DatabaseError.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace pcr1::traceability {

using database::DateTime;
using database::FieldType;
using database::Value;

namespace {

// Strips bytes at or below the space from both ends.
std::string trimmed(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A column's text as the data layer shows it to the operator: dates as dd/mm/yyyy, with the
// time only when there is one.
std::string columnText(const Value& v) {
  if (v.type() != Value::Type::DateTime) return v.asText();
  const DateTime d = v.asDateTime();
  // A date-time whose time is midnight equals its date part and is shown without a time.
  return d == d.date() ? d.toBr() : d.toBrDateTime();
}

// Integer members must fit in 32 bits; e.g. 3000000000 raises the conversion error instead of
// being sent.
std::int64_t asInteger32(const Value& v) {
  const std::int64_t n = v.asInteger();
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
    throw database::DatabaseError(fmt::format("'{}' is not a valid integer value", v.asText()));
  return n;
}

// Null is false and numbers are true when non-zero. Text is trimmed and upper-cased, so " s " and
// "true" are true and "n" or blank text are false; anything else, such as "yes", raises an error.
bool asBoolean(const Value& v) {
  switch (v.type()) {
  case Value::Type::Null: return false;
  case Value::Type::Integer:
  case Value::Type::Float: return v.asFloat() != 0;
  default: break;
  }
  std::string t = trimmed(v.asText());
  for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (t == "TRUE" || t == "T" || t == "S" || t == "Y" || t == "1") return true;
  if (t == "FALSE" || t == "F" || t == "N" || t == "0" || t.empty()) return false;
  throw database::DatabaseError(fmt::format("'{}' is not a valid boolean value", v.asText()));
}

PayloadValue dateValue(const Value& v, bool withTime) {
  // Blank text means no date and becomes JSON null.
  if (trimmed(v.asText()).empty()) return nullptr;
  const DateTime::Fields f = v.asDateTime().fields();
  if (!withTime) return fmt::format("{:04}-{:02}-{:02}", f.year, f.month, f.day);
  // Date and time down to milliseconds in the form yyyy-mm-ddThh:mm:ss.mmm, with no zone.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", f.year, f.month, f.day, f.hour, f.minute, f.second,
                     f.millisecond);
}

PayloadValue numericValue(const Value& v, FieldType type) {
  // A column counts as integer by its declared type or, when that type is unknown, by the value it
  // holds; such values go out as JSON numbers.
  const bool integerColumn =
      database::isIntegerField(type) || (type == FieldType::Unknown && v.type() == Value::Type::Integer);
  if (integerColumn) return v.asInteger();
  // Other columns become text in fmt's fixed format: 12.5 gives "12.50", and -0.001 gives "-0.00",
  // which is rewritten just below.
  const double d = v.asFloat();
  // Exactly two decimals, "." as separator, no grouping; never "-0.00".
  std::string text = fmt::format("{:.2f}", d);
  if (text == "-0.00") text = "0.00";
  return text;
}

} // namespace

PayloadObject MontaMembrosJSON(const ResultSet& dataSet, const TListaMapeamento& lista) {
  PayloadObject object;
  object.reserve(lista.size());
  for (const auto& [key, mapping] : lista.entries()) {
    const TJSONTipoCampo tipo = mapping.TipoDoCampoJSON();
    // Money mappings produce no member at all, not even a default.
    if (tipo == TJSONTipoCampo::tpMoney) continue;
    const int column = dataSet.fieldIndex(mapping.NomeColunaDataSet());
    PayloadValue value;
    // A column absent from the result gives a default by type: an empty string, false, null for
    // both date types, and 0 for numeric and integer.
    if (column < 0) {
      switch (tipo) {
      case TJSONTipoCampo::tpString: value = std::string(); break;
      case TJSONTipoCampo::tpBoolean: value = false; break;
      case TJSONTipoCampo::tpDate:
      case TJSONTipoCampo::tpDateTime: value = nullptr; break;
      default: value = std::int64_t{0}; break;
      }
    } else {
      const Value& v = dataSet.field(column);
      switch (tipo) {
      case TJSONTipoCampo::tpString: value = columnText(v); break;
      case TJSONTipoCampo::tpNumeric: value = numericValue(v, dataSet.fieldType(column)); break;
      case TJSONTipoCampo::tpInteger: value = asInteger32(v); break;
      case TJSONTipoCampo::tpBoolean: value = asBoolean(v); break;
      case TJSONTipoCampo::tpDate: value = dateValue(v, false); break;
      case TJSONTipoCampo::tpDateTime: value = dateValue(v, true); break;
      // Listed only so the switch names every type; money is skipped before this point.
      case TJSONTipoCampo::tpMoney: break;
      }
    }
    // Members keep the list's order and carry the API name, not the column name.
    object.push_back({mapping.NomeColunaAPI(), std::move(value)});
  }
  return object;
}

std::string EscreveObjetoJSON(const PayloadObject& object, JsonEscapes escapes) {
  JsonWriter w(escapes);
  w.beginObject();
  for (const auto& member : object) {
    w.key(member.name);
    // RawJson falls to the last branch and is inserted unchanged.
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::nullptr_t>)
            w.null();
          else if constexpr (std::is_same_v<T, bool>)
            w.boolean(v);
          else if constexpr (std::is_same_v<T, std::int64_t>)
            w.number(v);
          else if constexpr (std::is_same_v<T, std::string>)
            w.string(v);
          else
            w.raw(v.text);
        },
        member.value);
  }
  w.endObject();
  return w.take();
}

std::string TextoDoValor(const PayloadValue& value) {
  // Same dispatch as the writer but with no quotes or escapes, so a string comes back exactly as
  // stored.
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>)
          return "null";
        else if constexpr (std::is_same_v<T, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return std::to_string(v);
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else
          return v.text;
      },
      value);
}

std::string MontaObjetoJSON(const ResultSet* dataSet, const TListaMapeamento& lista, bool comNotas,
                            const std::string& notas, JsonEscapes escapes) {
  // Without a result set the text is empty, not "{}".
  if (dataSet == nullptr) return {};
  PayloadObject object = MontaMembrosJSON(*dataSet, lista);
  // Without an invoices result the schedule still says it carries no invoice.
  if (comNotas) object.push_back({"notas_fiscais", RawJson{notas.empty() ? "[]" : notas}});
  return EscreveObjetoJSON(object, escapes);
}

std::string MontaArrayJSON(ResultSet* dataSet, const TListaMapeamento& lista, JsonEscapes escapes) {
  if (dataSet == nullptr) return {};
  std::string out = "[";
  bool firstRow = true;
  // The cursor is moved to the first row and is left at the end, so a caller reusing the set must
  // call first() again; a set without rows gives "[]".
  for (dataSet->first(); !dataSet->eof(); dataSet->next()) {
    // Each row's object is written on its own and joined by commas, so the escapes apply inside
    // every object.
    if (!firstRow) out += ',';
    firstRow = false;
    out += EscreveObjetoJSON(MontaMembrosJSON(*dataSet, lista), escapes);
  }
  out += ']';
  return out;
}

} // namespace pcr1::traceability
