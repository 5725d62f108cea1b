#pragma once

// The payload builders: one object from the current row of a result, or an array with one object
// per row, member by member as a mapping list says.

#include "traceability/JsonWriter.h"
#include "traceability/ResultSet.h"
#include "traceability/TDeDadosParaJSON.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace pcr1::traceability {

// JSON text made elsewhere (the invoices array), carried into an object as it stands.
struct RawJson {
  std::string text;
};

// A member's value before it becomes text. Decimal values travel as strings ("12.50").
using PayloadValue = std::variant<std::nullptr_t, bool, std::int64_t, std::string, RawJson>;

struct PayloadMember {
  std::string name;
  PayloadValue value;
};
using PayloadObject = std::vector<PayloadMember>;

// The members of the current row, in list order. Missing columns give their defaults; a value
// that cannot be converted raises the conversion error.
PayloadObject MontaMembrosJSON(const ResultSet& dataSet, const TListaMapeamento& lista);
std::string EscreveObjetoJSON(const PayloadObject& object, JsonEscapes escapes = JsonEscapes::Service);
// A member's value as plain text: strings without quotes, numbers as digits, null as "null".
std::string TextoDoValor(const PayloadValue& value);

// The object of the current row; empty text without a result set. With `comNotas` the invoices
// text (a JSON array) is added as the last member "notas_fiscais".
std::string MontaObjetoJSON(const ResultSet* dataSet, const TListaMapeamento& lista, bool comNotas = false,
                            const std::string& notas = {}, JsonEscapes escapes = JsonEscapes::Service);
// Moves to the first row and returns the array of every row's object ("[]" without rows); empty
// text without a result set.
std::string MontaArrayJSON(ResultSet* dataSet, const TListaMapeamento& lista,
                           JsonEscapes escapes = JsonEscapes::Service);

} // namespace pcr1::traceability
