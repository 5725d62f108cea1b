// What a statement's results and writes look like on a real plant connection: dates that stay
// dates through expressions and parameters, result names as the plant's engine folds them, and
// the bounds of the declared column types.

#include "database/DatabaseError.h"
#include "database/Query.h"
#include "database/sqlite/ColumnLimits.h"
#include "database/sqlite/DateArithmetic.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <string>

using namespace pcr1;
using namespace pcr1::database;

namespace {

// Each test gets its own plant and connection; SetUp adds one LOTE_ABATE row dated `day` with
// SEQUENCIA 1, the row that the expressions below read as DATA and SEQUENCIA.
class EngineTypes : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  // This is initialised after `plant` because members are built in declaration order; moving it
  // above `plant` would connect through a plant not yet built.
  std::unique_ptr<Connection> db = plant.connect(1);
  // Midnight on the day, so every expected date below is this day moved by whole or fractional
  // days.
  const DateTime day = DateTime::fromFields({2026, 12, 15, 0, 0, 0});

  void SetUp() override {
    plant.insert("VORTA_PEC.LOTE_ABATE",
                 {{"ID_LOTE_ABATE", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"DATA", day}, {"SEQUENCIA", 1}});
  }

  // The single value of a one-row, one-column statement, with :DATA_ABATE bound to the day.
  Value single(const std::string& sql) {
    Query q(*db, sql);
    // Binds only when the statement names :DATA_ABATE, so the same helper serves statements
    // without parameters.
    if (q.hasParameter("DATA_ABATE")) q.bindDate("DATA_ABATE", day);
    q.open();
    // EXPECT rather than ASSERT, so the helper still returns; with no row it gives a null Value
    // and the caller's comparison fails with the statement shown.
    EXPECT_FALSE(q.eof()) << sql;
    // Recorded before the row check, so each call appends one type; callers read it with
    // types.at(0) after clearing, or with types.back().
    types.push_back(q.fieldType(0));
    return q.eof() ? Value() : q.field(0);
  }
  std::vector<FieldType> types;
};

// Worked values: DATA + 0.25 adds a quarter of a day, six hours, which is `at`. TRUNC of that
// drops the hours back to the 15th, and + 20 crosses the year to January 4. DATA - 15 lands on
// November 30. ADD_MONTHS moves December 15 to January 15 of the next year.
TEST_F(EngineTypes, ComputedDatesAndDateArithmeticStayDates) {
  struct Case {
    const char* expression;
    Value expected;
  };
  const DateTime at = DateTime::fromFields({2026, 12, 15, 6, 0, 0});
  const Case cases[] = {
      {"DATA", Value(day)},
      {":DATA_ABATE", Value(day)},
      {"TRUNC(DATA)", Value(day)},
      {"NVL(DATA, SYSDATE())", Value(day)},
      {"NVL(NULL, :DATA_ABATE)", Value(day)},
      {"ADD_MONTHS(DATA, 1)", Value(DateTime::fromDate(2027, 1, 15))},
      {"DATA + 1", Value(DateTime::fromDate(2026, 12, 16))},
      {"1 + DATA", Value(DateTime::fromDate(2026, 12, 16))},
      {"DATA - 15", Value(DateTime::fromDate(2026, 11, 30))},
      {"DATA + 0.25", Value(at)},
      {"TRUNC(DATA + 0.25) + 20", Value(DateTime::fromDate(2027, 1, 4))},
      {":DATA_ABATE + 365", Value(DateTime::fromDate(2027, 12, 15))},
      {"CASE WHEN DATA - 1 < DATA THEN DATA - 1 END", Value(DateTime::fromDate(2026, 12, 14))},
      {"(SELECT MAX(DATA) + 2 FROM VORTA_PEC.LOTE_ABATE)", Value(DateTime::fromDate(2026, 12, 17))},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so types.at(0) is the type of this case's single column.
    types.clear();
    const std::string sql = std::string("SELECT ") + c.expression + " AS RESULTADO FROM VORTA_PEC.LOTE_ABATE";
    const Value v = single(sql);
    // The result type is checked apart from the value, so a right date that comes back typed as
    // text or as a number still fails.
    EXPECT_EQ(types.at(0), FieldType::DateTime) << c.expression;
    EXPECT_EQ(v, c.expected) << c.expression << " gave " << v.asText();
  }
}

TEST_F(EngineTypes, ArithmeticOnNumbersAndDateDifferencesAreNumbers) {
  // Skipped on the server; these expectations are the embedded engine's, whose text-to-number
  // conversion differs from the server's.
  if (plant.onServer())
    GTEST_SKIP() << "the embedded engine converts texts in arithmetic its own way; the server by its types";
  struct Case {
    const char* expression;
    Value expected;
  };
  // Worked values: DATA - TRUNC(DATA - 3) is two dates 3 days apart, so the number 3. -SEQUENCIA +
  // 10 * 2 is -1 + 20 = 19. The largest 64-bit integer plus 1 no longer fits, so the expected
  // value is the double 2^63. '2026-12-15' + 1 gives its leading digits, 2026, plus one.
  const Case cases[] = {
      {"DATA - TRUNC(DATA - 3)", Value(3)},
      {"(DATA + 0.5) - DATA", Value(0.5)},
      {"SEQUENCIA + 1", Value(2)},
      {"SEQUENCIA - -1", Value(2)},
      {"-SEQUENCIA + 10 * 2", Value(19)},
      {"SEQUENCIA + 1.5", Value(2.5)},
      {"'1' || SEQUENCIA + 1", Value(12)}, // || binds as + does: ('11') + 1
      {"SEQUENCIA + NULL", Value()},
      {"9223372036854775807 + SEQUENCIA", Value(9223372036854775808.0)},
      {"TO_CHAR(DATA + 1, 'DD/MM/YYYY')", Value("16/12/2026")},
      {"'2026-12-15' + 1", Value(2027)}, // a text that is not a stored date stays a number
      {"LENGTH('a-b' || '+')", Value(4)},
  };
  for (const Case& c : cases) {
    const std::string sql = std::string("SELECT ") + c.expression + " FROM VORTA_PEC.LOTE_ABATE";
    // Only the value is compared here; the recorded types are not checked.
    EXPECT_EQ(single(sql), c.expected) << c.expression;
  }
}

TEST_F(EngineTypes, TextThatMerelyLooksLikeADateStaysText) {
  // TO_CHAR output laid out like a stored date must still come back as Text and must not be turned
  // into a date.
  EXPECT_EQ(single("SELECT TO_CHAR(DATA, 'YYYY-MM-DD HH24:MI:SS') FROM VORTA_PEC.LOTE_ABATE"),
            Value("2026-12-15 00:00:00"));
  EXPECT_EQ(types.back(), FieldType::Text);
  // Padding to 19, the string's own length, leaves the value unchanged, and the result must stay
  // Text.
  EXPECT_EQ(single("SELECT RPAD(TO_CHAR(DATA, 'YYYY-MM-DD HH24:MI:SS'), 19) FROM VORTA_PEC.LOTE_ABATE"),
            Value("2026-12-15 00:00:00"));
  EXPECT_EQ(types.back(), FieldType::Text);
  // Date plus date is refused with a DatabaseError instead of yielding a number or a date.
  EXPECT_THROW(single("SELECT DATA + DATA FROM VORTA_PEC.LOTE_ABATE"), DatabaseError);
}

// rewriteDateArithmetic turns each binary +, - and || into PCR1_MAIS, PCR1_MENOS and PCR1_CONCAT,
// with each operand in parentheses and nesting left to right, so a || b - c becomes
// MENOS(CONCAT(a, b), c). A * stays inside its operand, and unary signs, exponents, quoted text,
// comments, trailing aliases and CREATE statements are left as written.
TEST_F(EngineTypes, RewriteLeavesQuotesCommentsAliasesAndSchemaStatementsAlone) {
  struct Case {
    const char* sql;
    const char* expected;
  };
  const Case cases[] = {
      {"SELECT 'a+b', \"x-y\" FROM T -- 1 + 2", "SELECT 'a+b', \"x-y\" FROM T -- 1 + 2"},
      {"SELECT -1, +2, 1e-5 FROM T", "SELECT -1, +2, 1e-5 FROM T"},
      {"SELECT a + 1 x, a - 1 'y' FROM T", "SELECT PCR1_MAIS((a), (1)) x, PCR1_MENOS((a), (1)) 'y' FROM T"},
      {"SELECT a || b - c FROM T", "SELECT PCR1_MENOS(PCR1_CONCAT((a), (b)), (c)) FROM T"},
      {"SELECT f(a * 2 - 1) FROM T", "SELECT f(PCR1_MENOS((a * 2), (1))) FROM T"},
      {"UPDATE T SET n = n + 1 WHERE id = :id", "UPDATE T SET n = PCR1_MAIS((n), (1)) WHERE id = :id"},
      {"CREATE TABLE T (A NUMBER DEFAULT 1 + 1)", "CREATE TABLE T (A NUMBER DEFAULT 1 + 1)"},
      {"SELECT min(s) over(partition by l order by l) + q - 1 fim FROM T",
       "SELECT PCR1_MENOS(PCR1_MAIS((min(s) over(partition by l order by l)), (q)), (1)) fim FROM T"},
      {"SELECT CASE WHEN a > 0 THEN b + 1 ELSE -b END - 1 FROM T",
       "SELECT PCR1_MENOS((CASE WHEN a > 0 THEN PCR1_MAIS((b), (1)) ELSE -b END), (1)) FROM T"},
  };
  // Text in, text out: none of these statements is run.
  for (const Case& c : cases) EXPECT_EQ(sqlite::rewriteDateArithmetic(c.sql), c.expected) << c.sql;
}

// Unquoted aliases and bare columns come back upper-cased, the accented Ç included. Quoted aliases
// keep their case, and an expression without an alias is named by its own text, upper-cased.
TEST_F(EngineTypes, ResultNamesFollowThePlantsFolding) {
  Query q(*db, "SELECT DATA as data_abate, SEQUENCIA \"seq\", SEQUENCIA seq2, SEQUENCIA AS \"Lote\", "
               "id_lote_abate, sequencia * 2, 'x' AS descrição FROM VORTA_PEC.LOTE_ABATE");
  q.open();
  const std::vector<std::string> expected = {"DATA_ABATE",    "seq",           "SEQ2",     "Lote",
                                             "ID_LOTE_ABATE", "SEQUENCIA * 2", "DESCRIÇÃO"};
  // ASSERT, so a column list of the wrong length stops the test before the loop indexes
  // `expected`.
  ASSERT_EQ(q.fieldCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < q.fieldCount(); ++i) EXPECT_EQ(q.fieldName(i), expected[static_cast<std::size_t>(i)]);
  EXPECT_EQ(q.field("seq"), Value(1)); // lookups by name stay blind to case
}

TEST_F(EngineTypes, DeclaredTypesBoundWhatAColumnHolds) {
  // Skipped on the server; the messages below are the ones raised by the embedded engine's own
  // size checks.
  if (plant.onServer()) GTEST_SKIP() << "the embedded engine enforces declared sizes itself, with its own messages";
  struct Case {
    const char* sql;
    Value value;
    const char* error; // nullptr: accepted
  };
  // One character over the 30 that the expected message gives as NUMERO_BRINCO's maximum.
  const std::string tooLong(31, 'A');
  // The last case accepts this value, so the limit of 30 is counted in characters here, not in
  // bytes.
  const std::string accented = std::string(29, 'A') + "Ç"; // 30 characters, 31 bytes
  // NUMERO_LOTE takes 9'999'999'999 but not 10'000'000'000, so ten digits. 9'999'999'999.4 passes
  // while -9'999'999'999.5 fails, which matches rounding to a whole number before counting digits.
  // "12" converts to a number and "12a" does not. The NUL case splits its literal so that \0 and
  // 34 are not read as one octal escape, and it passes the length 5 because a plain char pointer
  // would end at the NUL.
  const Case cases[] = {
      {"UPDATE VORTA_PEC.LOTE_ABATE SET NUMERO_LOTE = :V", Value(9'999'999'999LL), nullptr},
      {"UPDATE VORTA_PEC.LOTE_ABATE SET NUMERO_LOTE = :V", Value(10'000'000'000LL),
       "ORA-01438: value larger than specified precision allowed for this column"},
      {"UPDATE VORTA_PEC.LOTE_ABATE SET NUMERO_LOTE = :V", Value(9'999'999'999.4), nullptr},
      {"UPDATE VORTA_PEC.LOTE_ABATE SET NUMERO_LOTE = :V", Value(-9'999'999'999.5),
       "ORA-01438: value larger than specified precision allowed for this column"},
      {"UPDATE VORTA_PEC.LOTE_ABATE SET NUMERO_LOTE = :V", Value("12"), nullptr},
      {"UPDATE VORTA_PEC.LOTE_ABATE SET NUMERO_LOTE = :V", Value("12a"), "ORA-01722: invalid number"},
      {"INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, "
       "SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL, DATA_ABATE) VALUES (1, 1, :V, 1, 1, 'OK', 0, SYSDATE())",
       Value(std::string(10'000, '1')),
       "ORA-12899: value too large for column \"VORTA_PEC\".\"REGISTRO_ABATE\".\"NUMERO_BRINCO\" (actual: 10000, "
       "maximum: 30)"},
      {"INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, "
       "SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL, DATA_ABATE) VALUES (1, 1, :V, 1, 1, 'OK', 0, SYSDATE())",
       Value(tooLong),
       "ORA-12899: value too large for column \"VORTA_PEC\".\"REGISTRO_ABATE\".\"NUMERO_BRINCO\" (actual: 31, "
       "maximum: 30)"},
      {"INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, "
       "SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL, DATA_ABATE) VALUES (1, 1, :V, 1, 1, 'OK', 0, SYSDATE())",
       Value(std::string("12\0"
                         "34",
                         5)),
       "value not allowed for column \"VORTA_PEC\".\"REGISTRO_ABATE\".\"NUMERO_BRINCO\": it contains a NUL "
       "character"},
      {"INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, "
       "SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL, DATA_ABATE) VALUES (1, 1, :V, 1, 1, 'OK', 0, SYSDATE())",
       Value(std::string("12\xC3(")),
       "value not allowed for column \"VORTA_PEC\".\"REGISTRO_ABATE\".\"NUMERO_BRINCO\": it is not valid UTF-8 "
       "text"},
      {"INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, "
       "SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL, DATA_ABATE) VALUES (1, 1, :V, 1, 1, 'OK', 0, SYSDATE())",
       Value(accented), nullptr},
  };
  for (const Case& c : cases) {
    try {
      Query q(*db, c.sql);
      // Binding and running are chained, so the value is bound to :V and the statement run in one
      // expression.
      q.bind("V", c.value).execSql();
      // Reaching this line means the engine accepted the value, which only the cases with no
      // expected error allow.
      EXPECT_EQ(c.error, nullptr) << c.sql;
      // Clears any accepted insert, since every insert case reuses ID_REGISTRO_ABATE 1; after the
      // UPDATE cases this changes nothing.
      Query(*db, "DELETE FROM VORTA_PEC.REGISTRO_ABATE").execSql();
    } catch (const DatabaseError& e) {
      // ASSERT ends the test, showing the error, when a case that should pass raises one.
      ASSERT_NE(c.error, nullptr) << c.sql << ": " << e.what();
      // The full message text is compared, not only its code.
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // Accepted rows were deleted and refused ones must have written nothing, so the table ends
  // empty.
  EXPECT_EQ(Query(*db, "SELECT NUMERO_BRINCO FROM VORTA_PEC.REGISTRO_ABATE").recordCount(), 0);
}

// limitOfDeclaration reports whether a declared type carries a limit and fills `limit` when it
// does. A BYTE suffix sets bytes, while CHAR or no suffix leaves it false. NUMBER(*,0) takes
// precision 38, and NUMBER, DATE and CLOB carry no limit.
TEST(ColumnLimitDeclaration, ReadsLengthsPrecisionAndScale) {
  struct Case {
    const char* declared;
    bool limited;
    sqlite::ColumnLimit::Kind kind;
    int length, precision, scale;
    bool bytes;
  };
  using K = sqlite::ColumnLimit::Kind;
  const Case cases[] = {
      {"VARCHAR2(30)", true, K::Text, 30, 0, 0, false},
      {"varchar2(30 byte)", true, K::Text, 30, 0, 0, true},
      {"CHAR(1 CHAR)", true, K::Text, 1, 0, 0, false},
      {"NUMBER(10)", true, K::Number, 0, 10, 0, false},
      {"NUMBER(12, 2)", true, K::Number, 0, 12, 2, false},
      {"NUMBER(*,0)", true, K::Number, 0, 38, 0, false},
      {"NUMBER", false, K::Text, 0, 0, 0, false},
      {"DATE", false, K::Text, 0, 0, 0, false},
      {"CLOB", false, K::Text, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // A fresh limit for each case, so no field is left over from the previous declaration.
    sqlite::ColumnLimit limit;
    ASSERT_EQ(sqlite::limitOfDeclaration(c.declared, limit), c.limited) << c.declared;
    // Without a limit, the fields are not examined.
    if (!c.limited) continue;
    EXPECT_EQ(limit.kind, c.kind) << c.declared;
    EXPECT_EQ(limit.length, c.length) << c.declared;
    EXPECT_EQ(limit.precision, c.precision) << c.declared;
    EXPECT_EQ(limit.scale, c.scale) << c.declared;
    EXPECT_EQ(limit.bytes, c.bytes) << c.declared;
  }
}

} // namespace
