// The plant dialect's translation: what it writes for each engine where the text itself is the
// point (literals, comments and quoted names left alone), what it refuses as the plant's engine
// does, and the check plant IT runs over a plant's stored layouts, through the built tool.

#include "database/DatabaseError.h"
#include "database/Query.h"
#include "database/engine/PlantDialect.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace pcr1::database {
namespace {

using engine::TargetEngine;
using engine::translatePlantSql;

// Checks the plant dialect three ways. A table of statements must translate, text for text, to
// what is expected for the embedded engine and for the server engine. Queries run on a connection
// to this build's engine show what it refuses and how it names columns. The pcr1-plantdb tool is
// run as a child process over layouts stored in a test plant. The fixture gives each engine-bound
// test a new plant with one company and a connection to it, and checkLayouts is the only way the
// tests reach the tool.
TEST(PlantDialect, TranslatesTheConstructsAndLeavesLiteralsCommentsAndSchemaStatementsAlone) {
  // One input statement and the exact text expected for each target; the two expected columns
  // differ only where the engines need different spellings, e.g. USER becomes USER() on the
  // embedded engine but UPPER(SESSION_USER) on the server, while the qualified T.USER stays as
  // written on both.
  struct Case {
    const char* sql;
    const char* embedded;
    const char* server;
  };
  // Worked cases: ROWNUM <= 10 joined by AND becomes LIMIT 10 and its condition disappears; ROWNUM
  // < :N becomes LIMIT CAST(:N AS INTEGER) - 1, so N = 10 keeps 9 rows. Division gains * 1.0, so
  // 7/2 yields 3.5, and only the embedded text wraps the divisor in PCR1_DIVISOR. A valid DATE
  // literal becomes a plain timestamp string on the embedded engine, but an impossible one is left
  // as written. The server instead casts both and aliases a derived table as pcr1_v1.
  const Case cases[] = {
      {"SELECT 'DATE ''x'' / ROWNUM', \"SYSDATE\" FROM T -- USER / 2\n",
       "SELECT 'DATE ''x'' / ROWNUM', \"SYSDATE\" FROM T -- USER / 2\n",
       "SELECT 'DATE ''x'' / ROWNUM', \"SYSDATE\" FROM T -- USER / 2\n"},
      {"SELECT SYSDATE D, T.USER, USER FROM T", "SELECT SYSDATE() D, T.USER, USER() FROM T",
       "SELECT SYSDATE() D, T.USER, UPPER(SESSION_USER) FROM T"},
      {"SELECT DATE '2024-02-29' FROM DUAL", "SELECT '2024-02-29 00:00:00' FROM DUAL",
       "SELECT CAST('2024-02-29' AS timestamp(0)) FROM DUAL"},
      // Not a date: left for the engine to refuse.
      {"SELECT DATE '2023-02-29' FROM DUAL", "SELECT DATE '2023-02-29' FROM DUAL",
       "SELECT CAST('2023-02-29' AS timestamp(0)) FROM DUAL"},
      {"SELECT A FROM T WHERE B = 1 AND ROWNUM <= 10", "SELECT A FROM T WHERE B = 1 LIMIT 10",
       "SELECT A FROM T WHERE B = 1 LIMIT 10"},
      {"SELECT A FROM T WHERE ROWNUM < :N", "SELECT A FROM T LIMIT CAST(:N AS INTEGER) - 1",
       "SELECT A FROM T LIMIT CAST(:N AS INTEGER) - 1"},
      // OR keeps ROWNUM out of the limit: the engine refuses it.
      {"SELECT A FROM T WHERE B = 1 OR ROWNUM <= 10", "SELECT A FROM T WHERE B = 1 OR ROW_NUMBER() OVER () <= 10",
       "SELECT A FROM T WHERE B = 1 OR ROW_NUMBER() OVER () <= 10"},
      {"SELECT X FROM (SELECT 1 X FROM DUAL)", "SELECT X FROM (SELECT 1 X FROM DUAL)",
       "SELECT X FROM (SELECT 1 X FROM DUAL) pcr1_v1"},
      {"SELECT a / b FROM T", "SELECT a  * 1.0 / PCR1_DIVISOR(b) FROM T", "SELECT a  * 1.0 / b FROM T"},
      {"SELECT NULLIF(A, '') FROM T WHERE B = ''", "SELECT NULLIF(A, '') FROM T WHERE B = NULL",
       "SELECT NULLIF(A, '') FROM T WHERE B = NULL"},
      {"SELECT A || :B FROM T", "SELECT A || :B FROM T",
       "SELECT NULLIF(CONCAT(CAST(A AS text), CAST(:B AS text)), '') FROM T"},
      {"CREATE TABLE T (A VARCHAR2(10) DEFAULT '')", "CREATE TABLE T (A VARCHAR2(10) DEFAULT '')",
       "CREATE TABLE T (A VARCHAR2(10) DEFAULT '')"},
  };
  // Both targets are checked for every case, and the input statement is streamed so a failure
  // names the case and not only the two texts compared.
  for (const Case& c : cases) {
    EXPECT_EQ(translatePlantSql(c.sql, TargetEngine::Embedded), c.embedded) << c.sql;
    EXPECT_EQ(translatePlantSql(c.sql, TargetEngine::Server), c.server) << c.sql;
  }
}

// SetUp writes the plant's configuration, adds company 1 and connects as it, in that order, so
// every test starts on a plant of its own; db is declared after plant and so is destroyed before
// it.
class PlantDialectOnThisEngine : public ::testing::Test {
protected:
  void SetUp() override {
    plant.setConfig();
    plant.addCompany(1);
    db = plant.connect(1);
  }
  testsupport::TestPlant plant;
  std::unique_ptr<Connection> db;
};

TEST_F(PlantDialectOnThisEngine, AZeroDivisorIsRefusedAndAnEmptyBindIsNull) {
  // A literal zero and a divisor that is only zero once evaluated, 2 - 2, must both raise
  // DatabaseError at open.
  for (const char* sql : {"SELECT 1/0 AS V FROM DUAL", "SELECT 7 / (2 - 2) AS V FROM DUAL"}) {
    try {
      Query(*db, sql).open();
      // Reaching this line means open returned a row instead of throwing.
      ADD_FAILURE() << sql << " gave a value";
    } catch (const DatabaseError& e) {
      const std::string m = e.what();
      // Either engine's wording of the division error is accepted, so the test passes on whichever
      // engine this build uses.
      EXPECT_TRUE(m.find("divisor is equal to zero") != std::string::npos ||
                  m.find("division by zero") != std::string::npos)
          << m;
    }
  }
  Query q(*db, "SELECT COALESCE(:X, 'nulo') AS V FROM DUAL");
  // An empty text bind is read as NULL, so COALESCE falls through to its second argument.
  q.bindText("X", "").open();
  EXPECT_EQ(q.field(0).asText(), "nulo");
}

TEST_F(PlantDialectOnThisEngine, AColumnWithoutAliasIsNamedAsWrittenNotAsTranslated) {
  // Two columns have no alias, so their names come from the statement text; the third has alias T
  // and must be named by it.
  Query q(*db, "SELECT 7/2, 'a' || 'b', TRIM(LEADING '0' FROM '01') AS T FROM DUAL");
  q.open();
  ASSERT_EQ(q.fieldCount(), 3);
  EXPECT_EQ(q.fieldName(0), "7/2");
  // The name is the written expression upper-cased, literals included, and never the translated
  // CONCAT or * 1.0 text.
  EXPECT_EQ(q.fieldName(1), "'A' || 'B'");
  EXPECT_EQ(q.fieldName(2), "T");
  // The value still comes from the translated division: 7/2 gives 3.5, not integer 3.
  EXPECT_EQ(q.field(0).asFloat(), 3.5);
}

// The built tool, as plant IT runs it; its standard output and exit status.
std::pair<std::string, int> checkLayouts(const std::string& plant) {
  // PCR1_BIN_DIR from the environment, when set, takes the place of the build-time directory.
  const char* bin = std::getenv("PCR1_BIN_DIR") != nullptr ? std::getenv("PCR1_BIN_DIR") : PCR1_BUILD_BIN_DIR;
  // Binary path and plant are each wrapped in single quotes for the shell, and 2>&1 folds the
  // tool's error stream into the captured text.
  const std::string command = std::string("'") + bin + "/pcr1-plantdb' check-layouts '" + plant + "' 2>&1";
  // With pclose as deleter, the pipe is closed even if reading throws.
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
  // release hands the pipe over before pclose so the deleter does not close it a second time; rc
  // is the raw wait status.
  const int rc = pclose(pipe.release());
  // Only a normal exit yields its exit code; a killed or crashed tool gives -1, which never
  // matches the 0 or 1 the test expects.
  return {out, WIFEXITED(rc) ? WEXITSTATUS(rc) : -1};
}

TEST_F(PlantDialectOnThisEngine, CheckLayoutsNamesWhatFailsAndChangesNothing) {
  const auto layout = [&](int id, const std::string& descricao, const std::string& sql) {
    // Each row is inserted as active and as a new layout, with a fixed label template, so
    // check-layouts takes it up.
    plant.insert("VORTA_VEN.LAYOUT_EXP", {{"ID_LAYOUT_EXP", id},
                                          {"DESCRICAO", descricao},
                                          {"SQL", sql},
                                          {"ATIVO", 1},
                                          {"NOVO_LAYOUT", 1},
                                          {"LAYOUT_ETIQUETA", "<<V>>"}});
  };
  // Layout 1 mixes binds, concatenation, DATE arithmetic, TO_CHAR and ROWNUM, and must pass;
  // layouts 2 to 4 each fail for one distinct reason.
  layout(1, "Boa",
         "SELECT COALESCE(:CRACHA, 'x') || TO_CHAR(DATE '2024-01-31' + 1/2, 'HH24') AS V, :EMPRESA E,\n"
         "       :ID_REGISTRO_ABATE I, :DATA_ABATE D FROM DUAL WHERE ROWNUM <= 1");
  layout(2, "Hierarquia", "SELECT LEVEL AS V FROM DUAL CONNECT BY LEVEL <= 3");
  layout(3, "Funcao", "SELECT NAO_EXISTE_NO_MOTOR(1) AS V FROM DUAL");
  layout(4, "Grava", "DELETE FROM VORTA_VEN.LAYOUT_EXP");

  const auto [out, status] = checkLayouts(plant.database());
  // Exit status 1 stands for at least one failing layout.
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("ok      layout 1 (Boa)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("FAILS   layout 2 (Hierarquia): hierarchical query (CONNECT BY): "), std::string::npos) << out;
  EXPECT_NE(out.find("FAILS   layout 3 (Funcao): function NAO_EXISTE_NO_MOTOR"), std::string::npos) << out;
  EXPECT_NE(out.find("FAILS   layout 4 (Grava): a statement that is not a query"), std::string::npos) << out;
  EXPECT_NE(out.find("4 layouts: 1 ok, 3 failing\n"), std::string::npos) << out;
  // Four rows remain, so the DELETE stored as layout 4 was reported and never executed.
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP").asInteger(), 4);

  // With only the passing layout left, the same check must exit 0.
  plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP IN (2, 3, 4)");
  const auto [again, fine] = checkLayouts(plant.database());
  EXPECT_EQ(fine, 0) << again;
}

} // namespace
} // namespace pcr1::database
