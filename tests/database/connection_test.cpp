/*
 * Drives Connection, Query and Transaction against a TestPlant whose schemas live in separate
 * files, checking what a station sees. It covers opening a missing folder or schema file, result
 * column types, named parameters, transactions across two schema files, work deferred until a
 * transaction ends, and writes kept for later. Tests that call plant.onServer() end server
 * sessions through the plant's own connection and check recovery on the next action. Other tests
 * move, copy or replace plant files, some from a forked process, and then check what the station's
 * existing connection does next. One child process installs a SQLite file system that kills it in
 * the middle of a commit.
 */
#include "database/DatabaseError.h"
#include "database/EscritaPerdida.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

using namespace pcr1;
using namespace pcr1::database;

class ConnectionTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  // Initialized after plant, since members are built in declaration order; tests reset it when no
  // connection may stay open on the plant's files.
  std::unique_ptr<Connection> db = plant.connect(1);
};

TEST_F(ConnectionTest, MissingFolderOrSchemaFileFailsAndCreatesNothing) {
  PCR1_SO_NA_PASTA();
  Connection c;
  c.setUserName(plant.userName());
  c.setPassword(plant.password());
  c.setRolePassword(plant.rolePassword());
  // A folder that does not exist: open must throw and must leave no folder behind.
  c.setDatabase((plant.dir() / "nope").string());
  EXPECT_THROW(c.open(), DatabaseError);
  EXPECT_FALSE(std::filesystem::exists(plant.dir() / "nope"));

  // The fixture's connection is closed before the schema file is moved.
  db.reset();
  std::filesystem::rename(plant.dir() / "VORTA_FRO.db", plant.dir() / "moved");
  // The folder now exists but VORTA_FRO.db is missing: the error must name that schema file, the
  // connection must stay closed, and no empty file may be created in its place.
  c.setDatabase(plant.dir().string());
  try {
    c.open();
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("VORTA_FRO"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(c.isOpen());
  EXPECT_FALSE(std::filesystem::exists(plant.dir() / "VORTA_FRO.db"));
}

TEST_F(ConnectionTest, ResultColumnsAreTypedByTheirDeclaration) {
  plant.insert("VORTA_PEC.IDADE", {{"ID_IDADE", 1234567},
                                   {"CODIGO_IDADE", 3},
                                   {"DESCRICAO", "12 a 24 meses"},
                                   {"MESES_INICIO", 12},
                                   {"MESES_FIM", 24}});
  // Types follow the declarations: ID_IDADE is Int64 while CODIGO_IDADE is Int16, a computed
  // SYSDATE() is still DateTime, and the literal 1.5 is Float.
  Query q(*db, "SELECT ID_IDADE, CODIGO_IDADE, DESCRICAO, MESES_INICIO, SYSDATE() AGORA, 1.5 X FROM VORTA_PEC.IDADE");
  q.open();
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.fieldType(0), FieldType::Int64);
  EXPECT_EQ(q.fieldType(1), FieldType::Int16);
  EXPECT_EQ(q.fieldType(2), FieldType::Text);
  EXPECT_EQ(q.fieldType(4), FieldType::DateTime) << "a computed date is still a date";
  EXPECT_EQ(q.fieldType(5), FieldType::Float);
  // Lookup by name ignores case, so "id_idade" finds ID_IDADE; an unknown name throws with the
  // exact message checked below.
  EXPECT_EQ(q.field("id_idade"), Value(1234567));
  EXPECT_NO_THROW((void)q.field("AGORA").asDateTime());
  try {
    (void)q.field("NAO_EXISTE");
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'NAO_EXISTE' not found");
  }
}

TEST_F(ConnectionTest, ParametersBindByNameWithoutCaseAndRepeatedNamesGetSuffixes) {
  // :Valor and :VALOR are one parameter, listed under its first spelling; the repeated alias X1
  // becomes X1, X1_1 and X1_2 in column order.
  Query q(*db, "SELECT :Valor X1, :VALOR + 1 X1, :texto || 'b' X1, :NADA X2 FROM DUAL");
  EXPECT_EQ(q.parameterNames(), (std::vector<std::string>{"Valor", "texto", "NADA"}));
  // The bind calls return the query, so they chain; the single 41 feeds both :Valor (41) and
  // :VALOR + 1 (42).
  q.bindInteger("valor", 41).bindText("TEXTO", "a").bindNull("nada").open();
  EXPECT_EQ(q.fieldName(0), "X1");
  EXPECT_EQ(q.fieldName(1), "X1_1");
  EXPECT_EQ(q.fieldName(2), "X1_2");
  EXPECT_EQ(q.field("X1_1"), Value(42));
  EXPECT_EQ(q.field("X1_2"), Value("ab"));
  EXPECT_TRUE(q.field("X2").isNull());
}

TEST_F(ConnectionTest, DatesBoundAsDatesMatchStoredDates) {
  const DateTime day = DateTime::fromDate(2026, 12, 15);
  plant.insert("VORTA_PEC.LOTE_ABATE",
               {{"ID_LOTE_ABATE", 1}, {"ID_ORDEM_COMPRA_GADO", 1}, {"DATA", day}, {"SEQUENCIA", 1}});
  Query q(*db, "SELECT DATA FROM VORTA_PEC.LOTE_ABATE WHERE DATA = :DATA");
  // Bound with bindDate, the value matches the stored DATA and reads back as the same DateTime.
  q.bindDate("DATA", day).open();
  ASSERT_FALSE(q.eof());
  EXPECT_EQ(q.fieldType(0), FieldType::DateTime);
  EXPECT_EQ(q.field(0).asDateTime(), day);
}

TEST_F(ConnectionTest, TransactionsSpanSchemasAndRollBackWhenLeftOpen) {
  const auto count = [&] {
    return Query(*db, "SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE UNION ALL SELECT 1 FROM VORTA_VEN.LAYOUT_EXP")
        .recordCount();
  };
  const auto writeBoth = [&](int id) {
    Query(*db,
          "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, "
          "ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL) VALUES (:ID, '2026-12-15 00:00:00', 1, "
          "'SB', 1, :ID, 'NR', 0)")
        .bindInteger("ID", id)
        .execSql();
    Query(*db, "INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP) VALUES (:ID)").bindInteger("ID", id).execSql();
  };
  {
    // Left without commit, the Transaction rolls back when it goes out of scope; the two inserts,
    // one per schema file, must both vanish.
    Transaction t(*db);
    writeBoth(1);
    EXPECT_TRUE(db->inTransaction());
  }
  EXPECT_FALSE(db->inTransaction());
  EXPECT_EQ(count(), 0) << "an unfinished transaction is rolled back in both schema files";
  {
    Transaction t(*db);
    writeBoth(2);
    t.commit();
  }
  // A second connection counts both committed rows, one from each schema file.
  auto other = plant.connect(1);
  EXPECT_EQ(Query(*other, "SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE UNION ALL SELECT 1 FROM VORTA_VEN.LAYOUT_EXP")
                .recordCount(),
            2);
}

namespace {

// A file system on which the process dies (SIGKILL) just before SQLite deletes the second
// rollback journal of a commit: the instant that splits a commit over two schema files when
// nothing ties their journals together.
sqlite3_vfs* unixVfs = nullptr;
bool armado = false;
int journaisApagados = 0;

// Counts deletions of files ending in -journal only while armado is set; at the second one the
// process kills itself before that file is deleted, otherwise the call goes on to the default file
// system's xDelete.
int apagaOuMorre(sqlite3_vfs*, const char* name, int syncDir) {
  if (armado && std::string_view(name).ends_with("-journal") && ++journaisApagados == 2) ::raise(SIGKILL);
  return unixVfs->xDelete(unixVfs, name, syncDir);
}

// Copies the default file system, swaps in apagaOuMorre and registers the copy as the new default,
// so connections opened afterwards use it; the copy is static so it stays alive after this call
// returns.
void morreNoSegundoJournal() {
  unixVfs = sqlite3_vfs_find(nullptr);
  static sqlite3_vfs vfs = *unixVfs;
  vfs.zName = "pcr1-morre-no-commit";
  vfs.xDelete = apagaOuMorre;
  sqlite3_vfs_register(&vfs, 1);
}

} // namespace

TEST_F(ConnectionTest, AStationKilledInsideACommitOverTwoSchemaFilesKeepsAllOrNothing) {
  PCR1_SO_NA_PASTA();
  // The parent's connection is closed before fork, so no open SQLite connection is carried into
  // the child.
  db.reset();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    morreNoSegundoJournal();
    auto c = plant.connect(1);
    Transaction t(*c);
    Query(*c, "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, "
              "ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL) VALUES (7, '2026-12-15 00:00:00', 1, "
              "'SB', 1, 7, 'NR', 0)")
        .execSql();
    Query(*c, "INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP) VALUES (7)").execSql();
    // Armed only now, so the only journal deletions counted are the commit's own.
    armado = true;
    t.commit();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The check below means something only if the child died by SIGKILL at that instant; a clean
  // exit means the commit never deleted a second journal.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the commit did not reach its second journal";

  auto after = plant.connect(1);
  const auto rows = [&](const char* table) {
    return Query(*after, std::string("SELECT 1 FROM ") + table).recordCount();
  };
  // Reopening after the kill must leave both tables with the same count; since the super-journal
  // had already been deleted, the commit stands and row 7 is in both tables.
  EXPECT_EQ(rows("VORTA_PEC.REGISTRO_ABATE"), rows("VORTA_VEN.LAYOUT_EXP")) << "half a transaction was kept";
  EXPECT_EQ(rows("VORTA_PEC.REGISTRO_ABATE"), 1) << "the super-journal was gone: the commit had happened";
}

TEST_F(ConnectionTest, WorkAfterTheTransactionWaitsForItsEnd) {
  std::vector<std::string> done;
  // Outside a transaction the work runs at once; inside one it is held until the transaction ends,
  // and after a rollback it runs with no transaction open.
  db->afterTransaction([&](Connection&) { done.push_back("now"); });
  EXPECT_EQ(done, std::vector<std::string>{"now"});
  {
    Transaction t(*db);
    db->afterTransaction([&](Connection& c) { done.push_back(c.inTransaction() ? "inside" : "after rollback"); });
    EXPECT_EQ(done.size(), 1u);
  }
  EXPECT_EQ(done.back(), "after rollback");
}

TEST_F(ConnectionTest, SessionRoutinesAnswerForThisSession) {
  // USER is a reserved word on the server database: the station passes the session's user itself.
  Query q(*db, plant.onServer() ? "SELECT GET_EMPRESA() E, TO_CHAR(SYSDATE(), 'DD/MM/YYYY') D FROM DUAL"
                                : "SELECT USER() U, GET_EMPRESA() E, TO_CHAR(SYSDATE(), 'DD/MM/YYYY') D FROM DUAL");
  q.open();
  if (!plant.onServer()) {
    EXPECT_EQ(q.field("U"), Value(plant.userName()));
  }
  EXPECT_EQ(q.field("E"), Value(1));
  EXPECT_EQ(q.field("D").asText(), DateTime::now().toBr());
}

TEST_F(ConnectionTest, WritesSurvivingRollbackCostNoCommitOfTheirOwn) {
  int next = 100;
  const auto write = [&] {
    // Each call captures its own id (100, 101, 102), so repeated writes never collide on the key.
    db->writeSurvivingRollback([id = next++](Connection& c) {
      Query(c, "INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP) VALUES (:ID)").bindInteger("ID", id).execSql();
    });
  };
  const auto rows = [&] { return Query(*db, "SELECT 1 FROM VORTA_VEN.LAYOUT_EXP").recordCount(); };
  {
    Transaction t(*db);
    write();
    t.commit();
  }
  EXPECT_EQ(rows(), 1) << "written once, inside the committed transaction";
  {
    Transaction t(*db);
    // Rolled back here, yet the write is made again after the rollback, so the count rises to 2.
    write();
  }
  EXPECT_EQ(rows(), 2) << "written again after the rollback";
  write();
  EXPECT_EQ(rows(), 3) << "outside a transaction: at once";
}

// The server ends the station's session (a restart, an administrator): the statement running says
// so, a transaction cut that way is refused until the station rolls it back and leaves nothing,
// and the next action works on a new session with the company the station had.
TEST_F(ConnectionTest, ASessionTheServerEndsIsSaidUndoneAndMadeAgainOnTheNextAction) {
  if (!plant.onServer()) GTEST_SKIP() << "a server's session";
  auto encerra = [&] {
    // The backend pid of the station's session, which the plant's own connection then ends.
    const Value pid = Query(*db, "SELECT pg_backend_pid() P FROM DUAL").open().field(0);
    plant.query("SELECT pg_terminate_backend(?1::int)", {pid});
  };
  Query(*db, "SELECT SET_EMPRESA(2) FROM DUAL").open();
  // Two staging rows for key 10 that the new session must bring back along with company 2.
  InsereClausulaIn(*db, 10, Value(7));
  InsereClausulaIn(*db, 10, Value("SB"));
  encerra();
  try {
    Query(*db, "SELECT 1 FROM DUAL").open();
    FAIL() << "a statement on an ended session must fail";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("perdida"), std::string::npos) << e.what();
  }
  // The statement after the failure runs on a new session, which restores the company set before
  // and both staging rows.
  EXPECT_EQ(Query(*db, "SELECT GET_EMPRESA() E FROM DUAL").open().field(0), Value(2)) << "the company comes back";
  EXPECT_EQ(Query(*db, "SELECT COUNT(*) N FROM CLAUSULA_IN WHERE CHAVE = 10").open().field(0), Value(2))
      << "and the lists of the staging table";

  // Inside an explicit transaction the ended session is not silently replaced: every statement and
  // the commit throw until rollback, and neither 77 nor 78 is left afterwards.
  db->begin();
  Query(*db, "INSERT INTO VORTA_PEC.RACA (ID_RACA, DESCRICAO) VALUES (77, 'CORTADA')").execSql();
  encerra();
  EXPECT_THROW(Query(*db, "INSERT INTO VORTA_PEC.RACA (ID_RACA, DESCRICAO) VALUES (78, 'SOZINHA')").execSql(),
               DatabaseError);
  EXPECT_THROW(Query(*db, "SELECT 1 FROM DUAL").open(), DatabaseError) << "nothing runs before the rollback";
  EXPECT_THROW(db->commit(), DatabaseError);
  db->rollback();
  EXPECT_EQ(Query(*db, "SELECT COUNT(*) N FROM VORTA_PEC.RACA WHERE ID_RACA IN (77, 78)").open().field(0), Value(0));
  db->begin();
  Query(*db, "INSERT INTO VORTA_PEC.RACA (ID_RACA, DESCRICAO) VALUES (77, 'DE NOVO')").execSql();
  db->commit();
  EXPECT_EQ(plant.scalar("SELECT DESCRICAO FROM VORTA_PEC.RACA WHERE ID_RACA = 77"), Value("DE NOVO"));
}

TEST_F(ConnectionTest, ATransactionTheServerLostNeverCommitsInANewSession) {
  if (!plant.onServer()) GTEST_SKIP() << "a session the server ends";
  const auto rows = [&] { return Query(*db, "SELECT 1 FROM VORTA_VEN.LAYOUT_EXP").recordCount(); };
  {
    Transaction t(*db);
    Query(*db, "INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP) VALUES (1)").execSql();
    // Ends every other session of this user in the current database, the station's included, but
    // not the one running this query.
    plant.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity\n"
                " WHERE datname = current_database() AND usename = lower(?1) AND pid <> pg_backend_pid()",
                {Value(plant.userName())});
    // A statement of the transaction fails and its caller carries on, as bookkeeping writes do.
    EXPECT_THROW(Query(*db, "SELECT 1 FROM VORTA_VEN.LAYOUT_EXP").open(), DatabaseError);
    try {
      t.commit();
      FAIL() << "the commit of a transaction the server undid must fail";
    } catch (const DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("perdida"), std::string::npos) << e.what();
    }
  }
  // The failed commit leaves the transaction closed and empty; the next insert opens a new session
  // and counts 1.
  EXPECT_EQ(rows(), 0) << "nothing of the lost transaction is kept";
  Query(*db, "INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP) VALUES (2)").execSql();
  EXPECT_EQ(rows(), 1) << "the next action works in a new session";
}

// A plant file replaced under a running station (a backup restored by rename, by another
// process) is opened again at the next action, with the session as the station had it; a
// transaction that met the replacement is refused by the engine and the next one works. A plant
// folder taken away fails each action with a clear message, and once a copy is back the station
// works on it without a restart.
TEST_F(ConnectionTest, APlantFileReplacedOrItsFolderRemovedIsOpenedAgainAtTheNextAction) {
  PCR1_SO_NA_PASTA();
  namespace fs = std::filesystem;
  const auto outroProcesso = [](const std::function<void()>& faz) {
    const pid_t filho = ::fork();
    if (filho == 0) {
      try {
        faz();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(filho, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const fs::path pec = plant.dir() / "VORTA_PEC.db";
  const auto restauraCopia = [&] {
    fs::copy_file(pec, plant.dir() / "copia.db");
    fs::rename(plant.dir() / "copia.db", pec);
  };
  const auto insere = [&](int id) {
    Query(*db, "INSERT INTO VORTA_PEC.RACA (ID_RACA, DESCRICAO) VALUES (:ID, 'X')").bindInteger("ID", id).execSql();
  };
  const auto racas = [&](Connection& c) {
    return Query(c, "SELECT COUNT(*) N FROM VORTA_PEC.RACA WHERE ID_RACA BETWEEN 80 AND 89").open().field(0);
  };

  // Session state set before the file is swapped: company 2 and one staging row for key 10.
  Query(*db, "SELECT SET_EMPRESA(2) FROM DUAL").open();
  InsereClausulaIn(*db, 10, Value(7));
  insere(80);
  // Another process copies VORTA_PEC.db and renames the copy over it, so the name now points at a
  // new file while the station still holds the old one open.
  ASSERT_TRUE(outroProcesso(restauraCopia));
  insere(81);
  EXPECT_EQ(Query(*db, "SELECT GET_EMPRESA() E FROM DUAL").open().field(0), Value(2)) << "the company comes back";
  EXPECT_EQ(Query(*db, "SELECT COUNT(*) N FROM CLAUSULA_IN WHERE CHAVE = 10").open().field(0), Value(1));
  // A fresh connection counts ids 80 and 81, so the write made after the swap went into the new
  // file.
  EXPECT_EQ(racas(*plant.connect(1)), Value(2)) << "both rows are in the file now in the folder";

  db->begin();
  insere(82);
  ASSERT_TRUE(outroProcesso(restauraCopia));
  try {
    insere(83);
    db->commit();
    FAIL() << "a commit into a file the folder no longer holds is a registration lost";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("VORTA_PEC.db da planta foi substituído ou removido durante a transação"),
              std::string::npos)
        << e.what();
  }
  // The transaction that met the swap is refused and then rolled back; the next write, 84, lands,
  // giving ids 80, 81 and 84.
  db->rollback();
  insere(84);
  EXPECT_EQ(racas(*plant.connect(1)), Value(3));

  // The whole plant folder is moved away: every action fails and names the folder until a copy is
  // put back, after which 86 is written on the same connection, making four rows.
  const fs::path longe = plant.dir().string() + ".longe";
  ASSERT_TRUE(outroProcesso([&] { fs::rename(plant.dir(), longe); }));
  try {
    insere(85);
    FAIL() << "a plant folder taken away must fail the action";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("a pasta " + plant.dir().string() + " não existe"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(racas(*db), DatabaseError) << "and every action after it, while the folder is away";
  ASSERT_TRUE(outroProcesso([&] { fs::copy(longe, plant.dir(), fs::copy_options::recursive); }));
  insere(86);
  EXPECT_EQ(racas(*db), Value(4));
  fs::remove_all(longe);
}

namespace pcr1::database {
namespace {

// A write the plant refuses now (here a table not there yet, as a full disk refuses) is kept and
// written after the connection's next transaction, said once, never repeated once written.
TEST(ConnectionKeptWrites, AWriteRefusedNowIsWrittenAfterTheNextTransaction) {
  PCR1_SO_NA_PASTA();
  testsupport::TestPlant plant;
  auto db = plant.connect(1);
  int tentativas = 0;
  EscritasPerdidas();
  // The insert fails because VORTA_FRO.GUARDADA does not exist yet, so writeWhenPossible returns
  // false, keeps the work and lists it once in EscritasPerdidas.
  const bool agora = db->writeWhenPossible([&](Connection& c) {
    ++tentativas;
    Query(c, "INSERT INTO VORTA_FRO.GUARDADA (X) VALUES (1)").execSql();
  });
  EXPECT_FALSE(agora);
  EXPECT_EQ(EscritasPerdidas().size(), 1u);
  plant.exec("CREATE TABLE VORTA_FRO.GUARDADA (X INTEGER)");
  // Committing an empty transaction is enough for the kept write to be tried again; the second
  // attempt succeeds, and a later transaction does not run it again.
  db->begin();
  db->commit();
  EXPECT_EQ(tentativas, 2);
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_FRO.GUARDADA").asInteger(), 1);
  db->begin();
  db->rollback();
  EXPECT_EQ(tentativas, 2);
  EXPECT_TRUE(EscritasPerdidas().empty());
}

} // namespace
} // namespace pcr1::database
