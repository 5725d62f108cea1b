// The function library's conformance rows run as plain statements on a plant session of the
// engine under test, and the text of a bind chosen into NVL, DECODE, COALESCE and GREATEST.

#include "database/ConformanceRow.h"
#include "database/DatabaseError.h"
#include "database/Query.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

using namespace pcr1;
using namespace pcr1::database;

namespace {

std::string textOf(const Value& v) { return v.isNull() ? std::string() : v.asText(); }

class FunctionRowsTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  std::unique_ptr<Connection> db = plant.connect(1);
};

// Rows whose literals the server reads only after the statement translation types them (a bare
// NULL or text literal where a function takes one type twice, '' as NULL in the server's own
// COALESCE); the conformance harness runs every row through that translation.
bool needsTheTranslationOnTheServer(std::string_view statement) {
  for (std::string_view s : {"DECODE(NULL,", "DECODE('B',", "NVL(NULL, 0)", "COALESCE(NULL, '',"})
    if (statement.find(s) != std::string_view::npos) return true;
  return false;
}

TEST_F(FunctionRowsTest, EveryRowGivesItsDocumentedText) {
  for (const test::ConformanceRow& row : test::functionRows()) {
    if (plant.onServer() && needsTheTranslationOnTheServer(row.statement)) continue;
    if (row.statement.find("SYSDATE,") != std::string_view::npos) continue; // the plant's syntax, translated

    const std::string statement(row.statement);
    try {
      Query q(*db, statement);
      q.open();
      if (row.statement.find(" WHERE ") != std::string_view::npos && q.eof()) {
        ADD_FAILURE() << statement << "\n  no row";
        continue;
      }
      ASSERT_FALSE(q.eof()) << statement;
      EXPECT_EQ(textOf(q.field("V")), row.expected) << statement << "\n  " << row.source;
    } catch (const DatabaseError& e) {
      ADD_FAILURE() << statement << "\n  " << e.what();
    }
  }
}

// A text bind against a column of the plant, and an empty bind, choose the same function as
// the plant's engine would (the station's layouts bind the badge into NVL this way).
TEST_F(FunctionRowsTest, TextAndEmptyBindsWorkInTheNullFunctions) {
  plant.insert("VORTA_PEC.IDADE",
               {{"ID_IDADE", 1}, {"CODIGO_IDADE", 3}, {"DESCRICAO", "coluna"}, {"MESES_INICIO", 0}, {"MESES_FIM", 12}});
  struct Case {
    const char* expression;
    const char* bind;
    const char* expected;
  };
  const Case cases[] = {
      {"NVL(:P, I.DESCRICAO)", "bind", "bind"},
      {"NVL(:P, I.DESCRICAO)", "", "coluna"},
      {"NVL(I.DESCRICAO, :P)", "bind", "coluna"},
      {"NVL2(:P, I.DESCRICAO, 'nada')", "", "nada"},
      {"DECODE(:P, I.DESCRICAO, 'igual', 'outro')", "coluna", "igual"},
      {"DECODE(:P, NULL, 'nulo', 'outro')", "", "nulo"},
      {"COALESCE(:P, I.DESCRICAO)", "bind", "bind"},
      {"COALESCE(:P, I.DESCRICAO)", "", "coluna"},
      {"GREATEST(:P, I.DESCRICAO)", "zz", "zz"},
      {"LEAST(:P, I.DESCRICAO)", "zz", "coluna"},
  };
  for (const Case& c : cases) {
    const std::string sql = std::string("SELECT ") + c.expression + " AS V FROM VORTA_PEC.IDADE I";
    try {
      Query q(*db, sql);
      q.bindText("P", c.bind).open();
      ASSERT_FALSE(q.eof()) << sql;
      EXPECT_EQ(textOf(q.field("V")), c.expected) << sql << " with '" << c.bind << "'";
    } catch (const DatabaseError& e) {
      ADD_FAILURE() << sql << " with '" << c.bind << "'\n  " << e.what();
    }
  }
}

TEST_F(FunctionRowsTest, FailuresSayWhatThePlantEngineSays) {
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT TO_NUMBER('12x') AS V FROM DUAL", "ORA-01722"},
      {"SELECT NEXT_DAY(TO_DATE('15/10/2009', 'DD/MM/YYYY'), 'FRIDAY') AS V FROM DUAL", "ORA-01846"},
      {"SELECT TO_NUMBER('1234', '99') AS V FROM DUAL", "ORA-01722"},
  };
  for (const auto& [sql, code] : cases) {
    try {
      Query(*db, sql).open();
      ADD_FAILURE() << sql << " ran";
    } catch (const DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(code), std::string::npos) << sql << "\n  " << e.what();
    }
  }
}

} // namespace
