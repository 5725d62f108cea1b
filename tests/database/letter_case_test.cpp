// UPPER and LOWER as statements meet them, over the letters of the plant's code page.

#include "database/sqlite/CaseFunctionRegistration.h"
#include "database/sqlite/SqliteFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace pcr1::database::sqlite {
namespace {

TEST(LetterCase, UpperAndLowerFoldEveryLetterOfTheCodePage) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  registerCaseFunctions(db.get());
  const auto single = [&](const std::string& sql) {
    const auto rows = queryRows(db.get(), sql);
    return rows.at(0).at(0).isNull() ? std::string("<null>") : rows.at(0).at(0).asText();
  };
  const struct {
    const char* sql;
    const char* result;
  } cases[] = {
      {"SELECT UPPER('fêmea não açúcar')", "FÊMEA NÃO AÇÚCAR"},
      {"SELECT LOWER('FÊMEA NÃO AÇÚCAR')", "fêmea não açúcar"},
      {"SELECT UPPER('àéîõüýþ ÿ œ š ž')", "ÀÉÎÕÜÝÞ Ÿ Œ Š Ž"},
      {"SELECT LOWER('ÀÉÎÕÜÝÞ Ÿ Œ Š Ž')", "àéîõüýþ ÿ œ š ž"},
      // No partner in the code page, not a letter, or outside it: as they are.
      {"SELECT UPPER('ß µ × ÷ ª ğ ж €')", "ß µ × ÷ ª ğ ж €"},
      {"SELECT LOWER('ß µ × ÷ Ğ Ж €')", "ß µ × ÷ Ğ Ж €"},
      {"SELECT UPPER(12.5)", "12.5"},
      {"SELECT UPPER('')", "<null>"},
      {"SELECT LOWER(NULL)", "<null>"},
      {"SELECT COUNT(*) FROM (SELECT 'Fêmea' AS D) WHERE UPPER(D) GLOB '*FÊMEA*'", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(single(c.sql), c.result) << c.sql;
  // A byte that starts no valid sequence is kept.
  EXPECT_EQ(single("SELECT UPPER(CAST(X'61C3' AS TEXT))"), "A\xC3");
}

} // namespace
} // namespace pcr1::database::sqlite
