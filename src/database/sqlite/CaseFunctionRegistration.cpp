/*
 * Registers UPPER and LOWER on a connection. Both come from one wrapper around the engine's
 * code-page case functions.
 */
#include "database/sqlite/CaseFunctionRegistration.h"

#include "database/engine/LetterCase.h"
#include "database/sqlite/SqliteFunctions.h"

namespace pcr1::database::sqlite {

void registerCaseFunctions(sqlite3* db) {
  using Args = std::span<const Value>;
  const auto caseOf = [](std::string (*change)(std::string_view)) {
    return [change](Args a) {
      if (a[0].isNull()) return Value();
      const std::string text = a[0].asText();
      // An empty result is checked on the input text, so UPPER('') gives null, as on the plant's
      // engine.
      return text.empty() ? Value() : Value(change(text));
    };
  };
  registerScalar(db, "UPPER", 1, caseOf(engine::upperCodePage), true);
  registerScalar(db, "LOWER", 1, caseOf(engine::lowerCodePage), true);
}

} // namespace pcr1::database::sqlite
