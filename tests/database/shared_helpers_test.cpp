/*
 * Exercises the shared database helpers against a test plant opened as company 1. It covers the
 * server clock and current company, single-row configuration lookups, sequence increments, the
 * built lookup statement and the per-connection IN-list table. The fixture builds a fresh
 * TestPlant and a connection to it for each test, so no test sees another's rows. The last two
 * suites touch no database: they check the workstation-name rule and the digit check as plain
 * functions of their inputs.
 */
#include "database/DatabaseError.h"
#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

using namespace pcr1;
using namespace pcr1::database;

class SharedHelpersTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  // Initialised after plant because members are built in declaration order. connect(1) makes 1 the
  // session's company, which is what EmpresaAtual must report below.
  std::unique_ptr<Connection> db = plant.connect(1);
};

TEST_F(SharedHelpersTest, ServerClockAndCompany) {
  const DateTime fixed = DateTime::fromFields({2026, 12, 15, 6, 45, 10});
  // Replacing the session clock makes DataHoraServidor return this exact instant instead of the
  // server's own time, so equality can be asserted.
  db->session().clock = [fixed] { return fixed; };
  EXPECT_EQ(DataHoraServidor(*db), fixed);
  EXPECT_EQ(EmpresaAtual(*db), 1);
}

TEST_F(SharedHelpersTest, ValorConfigIsNullWithoutARowAndTheColumnWithOne) {
  // With no CONFIG_VORTA row the helper yields a null Value rather than throwing or returning an
  // empty string.
  EXPECT_TRUE(ValorConfig(*db, "TIPO_SEQUENCIA_ABATE").isNull());
  plant.insert("VORTA.CONFIG_VORTA", {{"TIPO_SEQUENCIA_ABATE", "E"}, {"BUSCAR_SEQ_RASTREABILIDADE", 1}});
  EXPECT_EQ(ValorConfig(*db, "TIPO_SEQUENCIA_ABATE"), Value("E"));
  // The lower-case column name still finds BUSCAR_SEQ_RASTREABILIDADE, so the column name is
  // matched without regard to case.
  EXPECT_EQ(ValorConfig(*db, "buscar_seq_rastreabilidade"), Value(1));
  // A column name carrying statement text is refused with DatabaseError, not run.
  EXPECT_THROW(ValorConfig(*db, "X FROM DUAL; --"), DatabaseError);
}

TEST_F(SharedHelpersTest, ProximoSequencialIncreasesAndNamesAMissingSequence) {
  // Spaces around the sequence name are ignored: this padded call and the trimmed one below draw
  // from the same sequence, one apart.
  const double first = ProximoSequencial(*db, " VORTA_PEC.SQ_REGISTRO_ABATE ");
  EXPECT_EQ(ProximoSequencial(*db, "VORTA_PEC.SQ_REGISTRO_ABATE"), first + 1);
  try {
    ProximoSequencial(*db, " VORTA_PEC.SQ_NAO_EXISTE ");
    FAIL();
  } catch (const DatabaseError& e) {
    // The message names the sequence with its surrounding spaces removed.
    EXPECT_STREQ(e.what(), "Sequence VORTA_PEC.SQ_NAO_EXISTE não existe!");
  }
  // A plant that cannot be written says so, instead of a sequence that "does not exist".
  if (plant.onServer()) return; // the server's sequences are its own, not rows of a plant file
  // A trigger that aborts every update of PCR1_SEQUENCES makes the increment fail, and the message
  // must carry the storage's own reason after the sequence name.
  plant.exec("CREATE TRIGGER VORTA_PEC.SO_LEITURA BEFORE UPDATE ON PCR1_SEQUENCES "
             "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
  try {
    ProximoSequencial(*db, "VORTA_PEC.SQ_REGISTRO_ABATE");
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Sequence VORTA_PEC.SQ_REGISTRO_ABATE não pôde ser incrementada: attempt to write a "
                           "readonly database");
  }
}

TEST_F(SharedHelpersTest, BuscaValorAddsTheConditionOnASecondLine) {
  // With an empty condition the statement ends at the key parameter :1. A condition is wrapped in
  // parentheses and appended on a new line after AND.
  EXPECT_EQ(BuscaValorSql("VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", ""),
            "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :1");
  EXPECT_EQ(BuscaValorSql("VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", "ATIVO = 1"),
            "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :1\nAND (ATIVO = 1)");
  plant.insert("VORTA_VEN.LAYOUT_EXP", {{"ID_LAYOUT_EXP", 5}, {"SQL", "select 1 from dual"}, {"ATIVO", 0}});
  // The row has ATIVO = 0, so the same key with condition ATIVO = 1 finds nothing, and key 6 has
  // no row at all; both give nullopt, not an empty string.
  EXPECT_EQ(BuscaValor(*db, "VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", Value(5.0)), "select 1 from dual");
  EXPECT_EQ(BuscaValor(*db, "VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", Value(5.0), "ATIVO = 1"), std::nullopt);
  EXPECT_EQ(BuscaValor(*db, "VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", Value(6.0)), std::nullopt);
}

TEST_F(SharedHelpersTest, ClausulaInTakesNumbersDatesAndTextPerConnection) {
  // Each value lands in the column of its type: the integer and the fraction in NUMERO, the date
  // in DATA and the text in CARACTER, as the expected rows below show.
  InsereClausulaIn(*db, 10, Value(7));
  InsereClausulaIn(*db, 10, Value(8.5));
  InsereClausulaIn(*db, 10, Value(DateTime::fromDate(2026, 12, 15)));
  InsereClausulaIn(*db, 10, Value("SB"));
  // Key 99 is a separate list. It survives LimpaClausulaIn of key 10 and is the single row counted
  // at the end.
  InsereClausulaIn(*db, 99, Value(1));
  try {
    // A null value has no column to go in, so it is refused with this message.
    InsereClausulaIn(*db, 10, Value());
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
  }
  // NULLS LAST on each column puts the numeric rows first, then the date row, then the text row.
  Query q(*db, "SELECT NUMERO, DATA, CARACTER FROM CLAUSULA_IN WHERE CHAVE = :CHAVE ORDER BY NUMERO NULLS LAST, DATA "
               "NULLS LAST, CARACTER");
  q.bindInteger("CHAVE", 10).open();
  std::vector<std::string> rows;
  for (; !q.eof(); q.next())
    rows.push_back(q.field(0).asText() + "|" + q.field(1).asText() + "|" + q.field(2).asText());
  // A date reads back as ISO text with seconds, and 8.5 keeps its fraction.
  EXPECT_EQ(rows, (std::vector<std::string>{"7||", "8.5||", "|2026-12-15 00:00:00|", "||SB"}));

  auto other = plant.connect(1);
  // A second connection to the same plant sees none of the five rows, so the table's rows belong
  // only to the connection that inserted them.
  EXPECT_EQ(Query(*other, "SELECT * FROM CLAUSULA_IN").recordCount(), 0) << "lists are private to a connection";
  LimpaClausulaIn(*db, 10);
  EXPECT_EQ(Query(*db, "SELECT * FROM CLAUSULA_IN").recordCount(), 1);
}

TEST(NomeEstacao, ClientNameWhenUsableElseTheComputerName) {
  struct Case {
    const char* client;
    bool validado;
    const char* expected;
  } cases[] = {
      {nullptr, false, "ABATE-PC"},
      {"", false, "ABATE-PC"},
      {"Console", false, "ABATE-PC"},
      {"MS Sans Serif", false, "ABATE-PC"},
      {"abc", false, "ABATE-PC"},
      {"  abcd  ", false, "ABCD"},
      {"estacao-curral1", false, "ESTACAO-CURRAL1"},  // 15 characters: used
      {"estacao-curral12", false, "ABATE-PC"},        // 16: too long, absent
      {"estacao-curral12", true, "ESTACAO-CURRAL12"}, // read at full length
      {"pc?remoto", false, "PC?REMOTO"},
      {"pc?remoto", true, "ABATE-PC"},
      {"pc\xC3\xBFremoto", true, "ABATE-PC"},
      {"estação-Œœšž", false, "ESTAÇÃO-ŒŒŠŽ"},
  };
  // nomeEstacaoDe trims and upper-cases a usable client name, otherwise it returns the upper-cased
  // computer name. For example, '  abcd  ' gives ABCD, while null, empty, 'abc', 'Console' and 'MS
  // Sans Serif' fall back to ABATE-PC. A 16-character name is used only when validado is true, and
  // a '?' is accepted only when it is false.
  for (const auto& c : cases)
    EXPECT_EQ(nomeEstacaoDe(c.client, "abate-pc", c.validado), c.expected) << (c.client ? c.client : "(unset)");
}

// Any character outside 0 to 9 counts, including a space and a minus sign; leading zeros do not.
TEST(ContemNaoNumerico, AnswersTrueAtTheFirstNonDigit) {
  EXPECT_FALSE(ContemNaoNumerico("000123"));
  EXPECT_TRUE(ContemNaoNumerico("12a45"));
  EXPECT_TRUE(ContemNaoNumerico("12 45"));
  EXPECT_TRUE(ContemNaoNumerico("-1"));
}
