// The built-ins as statements meet them: registered on a real SQLite connection.

#include "database/DatabaseError.h"
#include "database/Session.h"
#include "database/sqlite/OracleFunctionRegistration.h"
#include "database/sqlite/SqliteFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace pcr1::database::sqlite {
namespace {

class EngineSqlite : public ::testing::Test {
protected:
  // Each test opens its own in-memory database, so a table made in one test is not seen by
  // another; the functions keep a pointer to session_, so a later change to it applies to the next
  // statement.
  void SetUp() override {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    db_.reset(raw);
    registerOracleFunctions(db_.get(), &session_);
  }

  // Every row's columns as texts; a null shows as "<null>".
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    // Only the first column of each row is read.
    for (const auto& row : queryRows(db_.get(), sql)) out.push_back(row.at(0).isNull() ? "<null>" : row.at(0).asText());
    return out;
  }
  std::string single(const std::string& sql) {
    const auto values = column(sql);
    // A wrong row count is returned as text such as "<2 rows>" instead of failing, so the failure
    // message shows how many rows came back.
    return values.size() == 1 ? values[0] : "<" + std::to_string(values.size()) + " rows>";
  }

  // session_ is declared before db_, so db_ is destroyed first and the connection closes before
  // the session it points to goes away.
  Session session_;
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_{nullptr, sqlite3_close};
};

// The statement's numeric characters turn G into '.' and D into ','; TRIM removes the leading sign
// position before RPAD widens the text to the column.
TEST_F(EngineSqlite, PositionalLabelColumnOfANumber) {
  EXPECT_EQ(single("SELECT RPAD(TRIM(TO_CHAR(1234.5,'9G999D99','NLS_NUMERIC_CHARACTERS='',.''')),12) || '|'"),
            "1.234,50    |");
  EXPECT_EQ(single("SELECT RPAD(TRIM(TO_CHAR(v,'FM999G990D00','NLS_NUMERIC_CHARACTERS='',.''')),8) || '|' "
                   "FROM (SELECT 0.5 AS v)"),
            "0,50    |");
}

// Dates come back as text in the "YYYY-MM-DD HH:MM:SS" form; TRUNC(12.7) + TRUNC(1.15, 2) is 12 +
// 1.15 = 13.15.
TEST_F(EngineSqlite, DatesTravelAsStorageText) {
  EXPECT_EQ(single("SELECT TRUNC('2024-12-05 14:07:09','MM')"), "2024-12-01 00:00:00");
  EXPECT_EQ(single("SELECT typeof(TRUNC('2024-12-05 14:07:09'))"), "text");
  EXPECT_EQ(single("SELECT ADD_MONTHS('2024-01-31 08:00:00', 1)"), "2024-02-29 08:00:00");
  EXPECT_EQ(single("SELECT MONTHS_BETWEEN('2024-03-31','2024-02-29')"), "1");
  EXPECT_EQ(single("SELECT TO_CHAR(ADD_MONTHS('2024-01-31', 1), 'DD/MM/YYYY')"), "29/02/2024");
  EXPECT_EQ(single("SELECT TRUNC(12.7) + TRUNC(1.15, 2)"), "13.15");
}

// The same statement is run twice, first with the default American session and then with the plant
// settings.
TEST_F(EngineSqlite, ToCharFollowsTheSessionAsItChanges) {
  const std::string sql = "SELECT TO_CHAR('2024-12-05 14:07:09') || ' ' || TO_CHAR(1234.5,'9G999D99')";
  EXPECT_EQ(single(sql), "05-DEC-24  1,234.50");
  session_.nls = NlsSettings::plant();
  EXPECT_EQ(single(sql), "05/12/2024  1.234,50");
}

TEST_F(EngineSqlite, PadAndNvlTreatEmptyTextAsNull) {
  EXPECT_EQ(single("SELECT RPAD('', 5)"), "<null>");
  EXPECT_EQ(single("SELECT LPAD('7', 3, '0')"), "007");
  EXPECT_EQ(single("SELECT RPAD('Ção', 4, '.')"), "Ção.");
  EXPECT_EQ(single("SELECT NVL('', 'x')"), "x");
  EXPECT_EQ(single("SELECT NVL(NULL, 2) + 1"), "3");
}

// Row 3 has a null tipo and matches the NULL search; in the last query row 1 drops out because NVL
// gives 10 while DECODE gives 0.
TEST_F(EngineSqlite, DecodeInAWhereClause) {
  queryRows(db_.get(), "CREATE TABLE t (id INTEGER, tipo TEXT, qtd NUMBER)");
  queryRows(db_.get(), "INSERT INTO t VALUES (1,'V',10), (2,'C',NULL), (3,NULL,5), (4,'V',NULL)");
  EXPECT_EQ(column("SELECT id FROM t WHERE DECODE(tipo, 'V', 1, 0) = 1 ORDER BY id"),
            (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(column("SELECT id FROM t WHERE DECODE(tipo, NULL, 'sem', 'com') = 'sem'"), (std::vector<std::string>{"3"}));
  // '0' comes back as the number 0 because the first result is a number
  EXPECT_EQ(column("SELECT id FROM t WHERE NVL(qtd, 0) = DECODE(tipo, 'V', 0, 'C', '0', 5) ORDER BY id"),
            (std::vector<std::string>{"2", "3", "4"}));
}

// An empty set gives null; in the sliding frame, row 3 sees b and NULL and gives "b", and row 4
// sees NULL and d and gives "d".
TEST_F(EngineSqlite, WmConcatAsAggregateAndWindow) {
  EXPECT_EQ(single("SELECT WM_CONCAT(column1) FROM (VALUES ('a'),(NULL),('b'))"), "a,b");
  EXPECT_EQ(single("SELECT WM_CONCAT(x) FROM (SELECT 'a' AS x WHERE 0)"), "<null>");
  EXPECT_EQ(column("SELECT WM_CONCAT(column1) OVER () FROM (VALUES ('a'),(NULL),('b'))"),
            (std::vector<std::string>{"a,b", "a,b", "a,b"}));
  EXPECT_EQ(
      column("SELECT WM_CONCAT(x) OVER (ORDER BY n ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) "
             "FROM (SELECT column1 AS n, column2 AS x FROM (VALUES (1,'a'),(2,'b'),(3,NULL),(4,'d'))) ORDER BY n"),
      (std::vector<std::string>{"a", "a,b", "b", "d"}));
  EXPECT_EQ(column("SELECT WM_CONCAT(x) OVER (PARTITION BY g) "
                   "FROM (SELECT column1 AS g, column2 AS x FROM (VALUES (1,'a'),(2,'b'),(1,'c'))) ORDER BY g, x"),
            (std::vector<std::string>{"a,c", "a,c", "b"}));
}

// An error raised inside a registered function reaches the caller as DatabaseError carrying the
// engine's message.
TEST_F(EngineSqlite, ErrorsCarryTheEngineText) {
  try {
    queryRows(db_.get(), "SELECT TO_CHAR(1, '9X')");
    ADD_FAILURE() << "no error";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-01481: invalid number format model"), std::string::npos) << e.what();
  }
}

} // namespace
} // namespace pcr1::database::sqlite
