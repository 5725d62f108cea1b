#include "database/DatabaseError.h"
#include "database/PasswordHash.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "database/plant/AcrescentaIndices.h"
#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"
#include "database/plant/StoredRoutines.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include <fmt/format.h>

using namespace pcr1;
using namespace pcr1::database;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

std::vector<std::string> entriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs statements on one schema file directly, as a careless administrator would.
void damage(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  const std::string msg = err != nullptr ? err : "";
  sqlite3_free(err);
  sqlite3_close_v2(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

plant::InitOptions optionsWithRole(const std::string& rolePassword) {
  plant::InitOptions options;
  options.rolePassword = rolePassword;
  options.hashIterations = 1000;
  return options;
}

} // namespace

class PlantTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;

  // A copy of the fresh plant that a test may break.
  fs::path copyOfPlant() {
    const fs::path copy = plant.dir() / "copia";
    fs::create_directory(copy);
    for (const auto schema : plant::kSchemas)
      fs::copy_file(plant::schemaFile(plant.dir(), schema), plant::schemaFile(copy, schema));
    return copy;
  }
};

TEST_F(PlantTest, NewPlantHasEveryObjectInPrivateFiles) {
  PCR1_SO_NA_PASTA();
  EXPECT_EQ(plant::checkPlant(plant.dir()), std::vector<std::string>{});

  const fs::path dir = plant.dir() / "sub" / "nova";
  auto options = optionsWithRole("ROLE123");
  options.userName = "operador";
  options.password = "segredo";
  plant::createPlant(dir / "", options); // a trailing separator names the same new folder
  EXPECT_EQ(plant::checkPlant(dir), std::vector<std::string>{});
  EXPECT_EQ(modeOf(dir), 0700u);
  for (const auto schema : plant::kSchemas) EXPECT_EQ(modeOf(plant::schemaFile(dir, schema)), 0600u) << schema;
  EXPECT_EQ(entriesOf(dir).size(), plant::kSchemas.size()) << "no journal or stray file is left behind";

  plant::SqliteFile file(plant::schemaFile(dir, "VORTA"), plant::SqliteFile::Mode::ReadOnly);
  const auto role = file.rows("SELECT PASSWORD_HASH FROM DB_ROLE WHERE ROLE_NAME = 'VORTA_USER'");
  ASSERT_EQ(role.size(), 1u);
  EXPECT_TRUE(verifyPassword("ROLE123", role[0][0].asText()));
  EXPECT_EQ(role[0][0].asText().find("ROLE123"), std::string::npos);
  const auto user = file.rows("SELECT PASSWORD_HASH FROM DB_USER WHERE USER_NAME = 'OPERADOR'");
  ASSERT_EQ(user.size(), 1u);
  EXPECT_TRUE(verifyPassword("segredo", user[0][0].asText()));
  EXPECT_EQ(file.rows("PRAGMA user_version")[0][0], Value(1));
}

TEST_F(PlantTest, CheckReportsEveryMissingObjectOnce) {
  PCR1_SO_NA_PASTA();
  struct Case {
    const char* schema;
    const char* sql;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"VORTA_PEC", "DROP TABLE REGISTRO_ABATE", {"table VORTA_PEC.REGISTRO_ABATE"}},
      {"VORTA_PCP",
       "ALTER TABLE PARAMETRO_BALANCA DROP COLUMN PORTA_LEITOR",
       {"column VORTA_PCP.PARAMETRO_BALANCA.PORTA_LEITOR"}},
      {"VORTA_PEC", "DROP INDEX IX_DIA_CODIGO_CURTO", {"index VORTA_PEC.IX_DIA_CODIGO_CURTO"}},
      {"VORTA_PEC",
       "DELETE FROM PCR1_SEQUENCES WHERE SEQUENCE_NAME = 'SQ_REGISTRO_ABATE'",
       {"sequence VORTA_PEC.SQ_REGISTRO_ABATE"}},
      {"VORTA_MAT",
       "DROP TABLE PCR1_SEQUENCES",
       {"table VORTA_MAT.PCR1_SEQUENCES", "sequence VORTA_MAT.SQ_INTEGRACAO_LOG"}},
      {"VORTA_PEC",
       "DROP VIEW V_SIGLA_IDENT_RASTREABILIDADE; CREATE TABLE V_SIGLA_IDENT_RASTREABILIDADE (X NUMBER(1))",
       {"view VORTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE"}},
      {"VORTA", "DELETE FROM DB_ROLE", {"role VORTA_USER"}},
      {"VORTA_VEN",
       "DROP INDEX IX_LAYOUT_EXP_CAMPO_REGISTRO; CREATE INDEX IX_LAYOUT_EXP_CAMPO_REGISTRO ON LAYOUT_EXP (ATIVO)",
       {"index VORTA_VEN.IX_LAYOUT_EXP_CAMPO_REGISTRO"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const fs::path copy = copyOfPlant();
    damage(plant::schemaFile(copy, c.schema), c.sql);
    EXPECT_EQ(plant::checkPlant(copy), c.expected);
    fs::remove_all(copy);
  }
}

TEST_F(PlantTest, CheckReportsMissingFolderAndUnusableFiles) {
  PCR1_SO_NA_PASTA();
  EXPECT_EQ(plant::checkPlant(plant.dir() / "nada"),
            std::vector<std::string>{"folder " + (plant.dir() / "nada").string()});

  const fs::path copy = copyOfPlant();
  fs::remove(plant::schemaFile(copy, "VORTA_FRO"));
  std::ofstream(plant::schemaFile(copy, "VORTA_FIS")) << "not a database, just text long enough to have a header";
  const auto missing = plant::checkPlant(copy);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].rfind("file " + plant::schemaFile(copy, "VORTA_FIS").string() + " (unreadable: ", 0), 0u)
      << missing[0];
  EXPECT_EQ(missing[1], "file " + plant::schemaFile(copy, "VORTA_FRO").string());
}

// A plant made before an index existed gets it from upgrade, and only what it lacked.
TEST_F(PlantTest, UpgradeCreatesTheIndexesAnOlderPlantLacks) {
  PCR1_SO_NA_PASTA();
  const fs::path copy = copyOfPlant();
  {
    plant::SqliteFile pec(plant::schemaFile(copy, "VORTA_PEC"), plant::SqliteFile::Mode::ReadWrite);
    pec.exec("DROP INDEX IX_REGISTRO_ABATE_EMPRESA_ID; DROP INDEX IX_DIA_CODIGO_CURTO");
  }
  EXPECT_EQ(plant::checkPlant(copy).size(), 2u);
  EXPECT_EQ(plant::acrescentaIndices(copy), (std::vector<std::string>{"index VORTA_PEC.IX_REGISTRO_ABATE_EMPRESA_ID",
                                                                      "index VORTA_PEC.IX_DIA_CODIGO_CURTO"}));
  EXPECT_EQ(plant::checkPlant(copy), std::vector<std::string>{});
  EXPECT_EQ(plant::acrescentaIndices(copy), std::vector<std::string>{});
}

// A plant made before the registrations' change count gets its table and triggers from upgrade,
// which then count another program's change to a registration.
TEST_F(PlantTest, UpgradeCreatesTheRegistrationsChangeCountAndItsTriggers) {
  PCR1_SO_NA_PASTA();
  const fs::path copy = copyOfPlant();
  {
    plant::SqliteFile pec(plant::schemaFile(copy, "VORTA_PEC"), plant::SqliteFile::Mode::ReadWrite);
    pec.exec("DROP TRIGGER PCR1_REGISTRATION_INSERTED; DROP TRIGGER PCR1_REGISTRATION_UPDATED;"
             " DROP TRIGGER PCR1_REGISTRATION_DELETED; DROP TABLE PCR1_REGISTRATION_CHANGES");
  }
  EXPECT_EQ(plant::checkPlant(copy), std::vector<std::string>{"table VORTA_PEC.PCR1_REGISTRATION_CHANGES"});
  EXPECT_EQ(plant::acrescentaIndices(copy), (std::vector<std::string>{"table VORTA_PEC.PCR1_REGISTRATION_CHANGES",
                                                                      "trigger VORTA_PEC.PCR1_REGISTRATION_INSERTED",
                                                                      "trigger VORTA_PEC.PCR1_REGISTRATION_UPDATED",
                                                                      "trigger VORTA_PEC.PCR1_REGISTRATION_DELETED"}));
  EXPECT_EQ(plant::checkPlant(copy), std::vector<std::string>{});
  EXPECT_EQ(plant::acrescentaIndices(copy), std::vector<std::string>{});
  plant::SqliteFile pec(plant::schemaFile(copy, "VORTA_PEC"), plant::SqliteFile::Mode::ReadWrite);
  pec.exec(
      "INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE,"
      " SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL) VALUES (2, '2024-03-15 00:00:00', 1, 'A', 1, 2, 'EX', 0),"
      " (1, '2024-03-15 00:00:00', 1, 'B', 1, 1, 'EX', 0), (3, '2024-03-15 00:00:00', 1, 'C', 1, 3, 'EX', 0);"
      " UPDATE REGISTRO_ABATE SET SEXO = 'F' WHERE ID_REGISTRO_ABATE = 2;"
      " UPDATE REGISTRO_ABATE SET CRACHA = '7' WHERE ID_REGISTRO_ABATE = 2;"
      " DELETE FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 3");
  // The insert below a newer registration, the update of a shown column twice (before and after),
  // the delete; neither the inserts in order nor the badge count.
  EXPECT_EQ(pec.rows("SELECT CHANGES FROM PCR1_REGISTRATION_CHANGES").at(0).at(0).asInteger(), 4);
}

// A day's sequence is unique in its company: an older plant gets the unique index in place of
// the plain one, unless two of its registrations already share a number, which upgrade names.
TEST_F(PlantTest, UpgradeMakesTheSequenceUniqueOrNamesTheDuplicatesThatPreventIt) {
  PCR1_SO_NA_PASTA();
  const fs::path copy = copyOfPlant();
  const auto insere = [&](int id, int sequencia) {
    plant::SqliteFile pec(plant::schemaFile(copy, "VORTA_PEC"), plant::SqliteFile::Mode::ReadWrite);
    pec.exec(fmt::format("INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, "
                         "ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL) "
                         "VALUES ({}, '2026-12-17 00:00:00.000', 1, 'B{}', 1, {}, 'OK', 0)",
                         id, id, sequencia));
  };
  insere(900001, 1724);
  EXPECT_THROW(insere(900002, 1724), std::exception) << "the same number twice in a day and company";
  {
    plant::SqliteFile pec(plant::schemaFile(copy, "VORTA_PEC"), plant::SqliteFile::Mode::ReadWrite);
    pec.exec("DROP INDEX UX_REGISTRO_ABATE_SEQUENCIA; CREATE INDEX IX_REGISTRO_ABATE_SEQ_EMPRESA ON REGISTRO_ABATE "
             "(DATA_ABATE, CODIGO_EMPRESA, SEQUENCIA_ABATE)");
  }
  insere(900002, 1724);
  try {
    plant::acrescentaIndices(copy);
    FAIL() << "upgrade must refuse while duplicates stand";
  } catch (const std::exception& e) {
    const std::string texto = e.what();
    EXPECT_NE(texto.find("UX_REGISTRO_ABATE_SEQUENCIA"), std::string::npos) << texto;
    EXPECT_NE(texto.find("1724, (2 rows)"), std::string::npos) << texto;
  }
  {
    plant::SqliteFile pec(plant::schemaFile(copy, "VORTA_PEC"), plant::SqliteFile::Mode::ReadWrite);
    pec.exec("UPDATE REGISTRO_ABATE SET SEQUENCIA_ABATE = 1725 WHERE ID_REGISTRO_ABATE = 900002");
  }
  EXPECT_EQ(plant::acrescentaIndices(copy),
            (std::vector<std::string>{"index VORTA_PEC.UX_REGISTRO_ABATE_SEQUENCIA",
                                      "index VORTA_PEC.IX_REGISTRO_ABATE_SEQ_EMPRESA dropped (replaced by "
                                      "UX_REGISTRO_ABATE_SEQUENCIA)"}));
  EXPECT_EQ(plant::checkPlant(copy), std::vector<std::string>{});
}

TEST_F(PlantTest, CreatePlantRefusesAnyExistingSchemaFileAndCreatesNothing) {
  PCR1_SO_NA_PASTA();
  const fs::path dir = plant.dir() / "parcial";
  fs::create_directory(dir);
  std::ofstream(plant::schemaFile(dir, "VORTA_FRO")) << "";
  EXPECT_THROW(plant::createPlant(dir, optionsWithRole("R")), DatabaseError);
  EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"VORTA_FRO.db"});

  EXPECT_THROW(plant::createPlant(plant.dir(), optionsWithRole("OUTRO")), DatabaseError);
  EXPECT_EQ(plant::checkPlant(plant.dir()), std::vector<std::string>{});
  EXPECT_NO_THROW(plant.connect(1)) << "the existing plant keeps its role password";

  const fs::path none = plant.dir() / "sem-papel";
  EXPECT_THROW(plant::createPlant(none, optionsWithRole("")), DatabaseError);
  EXPECT_FALSE(fs::exists(none));
}

TEST_F(PlantTest, SetUserAddsOrReplacesUpperCaseLogins) {
  PCR1_SO_NA_PASTA();
  plant::setUser(plant.dir(), "operador", "primeira", 1000);
  plant::setUser(plant.dir(), "Operador", "segunda", 1000);
  const auto rows = plant.query("SELECT USER_NAME, PASSWORD_HASH FROM VORTA.DB_USER WHERE USER_NAME <> 'TESTE'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], Value("OPERADOR"));
  EXPECT_TRUE(verifyPassword("segunda", rows[0][1].asText()));
  EXPECT_FALSE(verifyPassword("primeira", rows[0][1].asText()));

  for (const char* bad : {"", "1abc", "a b", "x'; DROP TABLE DB_USER; --"})
    EXPECT_THROW(plant::setUser(plant.dir(), bad, "p", 1000), DatabaseError) << bad;
  EXPECT_THROW(plant::setUser(plant.dir() / "nada", "OUTRO", "p", 1000), DatabaseError);
}

TEST_F(PlantTest, RoutinesGiveTheLotsDisplayTexts) {
  plant.insert("VORTA_VEN.ENTIDADE", {{"ID_ENTIDADE", 1}, {"NOME", "JOAO DA SILVA"}});
  plant.insert("VORTA_PEC.PROPRIEDADE_RURAL",
               {{"ID_PROPRIEDADE_RURAL", 1}, {"DESCRICAO", "FAZENDA BOA VISTA"}, {"CIDADE", "CAMPO GRANDE"}});
  plant.insert("VORTA_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 2}, {"DESCRICAO", "SITIO NOVO"}});

  const auto a = plant.addLot({.pen = "C01"});
  const auto b = plant.addLot({.sequence = 2, .pen = ""});
  plant.exec(
      fmt::format("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET ID_ENTIDADE_PROPRIETARIO = 1, ID_PROPRIEDADE_RURAL = 1 "
                  "WHERE ID_ORDEM_COMPRA_GADO = {}",
                  a.order));
  plant.exec(fmt::format(
      "UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET ID_PROPRIEDADE_RURAL = 2 WHERE ID_ORDEM_COMPRA_GADO = {}", b.order));
  plant.exec(fmt::format("UPDATE VORTA_PEC.LOTE_ABATE SET ID_DESTINO_REBAIXADO = 7 WHERE ID_LOTE_ABATE = {}", b.lot));
  // Lot a also holds females of the same reception in a second pen, and more males in the first.
  const std::int64_t vaca = plant.addSpecies("VACA", "F");
  plant.insert("VORTA_PEC.ITEM_RECEBIMENTO_GADO",
               {{"ID_ITEM_RECEBIMENTO_GADO", 100}, {"ID_RECEBIMENTO_GADO", a.reception}, {"ID_ESPECIE_GADO", vaca}});
  plant.insert("VORTA_PEC.LOTE_ABATE_CURRAL", {{"ID_LOTE_ABATE_CURRAL", 100},
                                               {"ID_LOTE_ABATE", a.lot},
                                               {"ID_ITEM_RECEBIMENTO_GADO", 100},
                                               {"QUANTIDADE", 5},
                                               {"CURRAL", "C02"}});
  plant.insert("VORTA_PEC.LOTE_ABATE_CURRAL", {{"ID_LOTE_ABATE_CURRAL", 101},
                                               {"ID_LOTE_ABATE", a.lot},
                                               {"ID_ITEM_RECEBIMENTO_GADO", a.item},
                                               {"QUANTIDADE", 3},
                                               {"CURRAL", "C01"}});
  plant.insert(
      "VORTA_PEC.NOTA_FISCAL_PRODUTOR",
      {{"ID_NOTA_FISCAL_PRODUTOR", 2}, {"ID_ORDEM_COMPRA_GADO", a.order}, {"NUMERO_NOTA_FISCAL_PRODUTOR", "1002"}});
  plant.insert(
      "VORTA_PEC.NOTA_FISCAL_PRODUTOR",
      {{"ID_NOTA_FISCAL_PRODUTOR", 1}, {"ID_ORDEM_COMPRA_GADO", a.order}, {"NUMERO_NOTA_FISCAL_PRODUTOR", "1001"}});

  struct Case {
    std::string sql;
    Value expected;
  };
  const Case cases[] = {
      {fmt::format("CURRAIS({})", a.lot), Value("C01, C02")},
      {fmt::format("CURRAIS({})", b.lot), Value()},
      {"CURRAIS(NULL)", Value()},
      {fmt::format("NOME_PECUARISTA_LOTE({}.0)", a.lot), Value("JOAO DA SILVA")},
      {fmt::format("NOME_PECUARISTA_LOTE({})", b.lot), Value()},
      {fmt::format("NOME_PECUARISTA({})", a.order), Value("JOAO DA SILVA")},
      {fmt::format("NOME_PECUARISTA({})", b.order), Value()},
      {fmt::format("PROPRIEDADE_RURAL_LOTE({})", a.lot), Value("CAMPO GRANDE")},
      {fmt::format("PROPRIEDADE_RURAL_LOTE({})", b.lot), Value()},
      {fmt::format("PROPRIEDADE_RURAL({})", a.order), Value("CAMPO GRANDE")},
      {fmt::format("PROPRIEDADE_RURAL({})", b.order), Value("SITIO NOVO")},
      {fmt::format("ESPECIE_GADO({}, NULL, {})", a.order, a.lot), Value("BOI, VACA")},
      {fmt::format("ESPECIE_GADO({}, NULL, NULL)", b.order), Value("BOI")},
      {fmt::format("RETORNA_PROXIMA_PROCEDENCIA(0, 0, {})", a.lot), Value()},
      {fmt::format("RETORNA_PROXIMA_PROCEDENCIA(0, 0, {})", b.lot), Value(7)},
      {fmt::format("CONCATENA_NOTA_PRODUTOR({})", a.order), Value("1001, 1002")},
      {fmt::format("CONCATENA_NOTA_PRODUTOR({})", b.order), Value()},
  };
  for (const auto& c : cases) EXPECT_EQ(plant.scalar("SELECT " + c.sql), c.expected) << c.sql;

  // The station's connection has them too, with float binds as the module sends them.
  auto db = plant.connect(1);
  Query q(*db, "SELECT CURRAIS(:LOTE) CURRAL FROM DUAL");
  q.bindFloat("LOTE", static_cast<double>(a.lot)).open();
  EXPECT_EQ(q.field("CURRAL"), Value("C01, C02"));
}

class StoredRoutinesTest : public PlantTest {
protected:
  std::unique_ptr<Connection> db = plant.connect(1);

  void log(const std::string& situacao) {
    plant::InserirLogEcoTrace(*db, 3, "15/03/2024  10:20:30", "Lote 57-2 - Sequêncial 15", 3, situacao, "{\"a\":1}",
                              Value(), "Timeout");
  }
  void registerAnimal() {
    Query(*db, "INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, "
               "ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL) "
               "VALUES (1, '2024-03-15 00:00:00', 1, 'AB', 1, 1, 'NE', 0)")
        .execSql();
  }
  std::int64_t count(const std::string& table) { return plant.scalar("SELECT COUNT(*) FROM " + table).asInteger(); }
};

TEST_F(StoredRoutinesTest, LogRowOutlivesTheRolledBackRegistration) {
  db->session().clock = [] { return DateTime::fromFields({2024, 3, 15, 10, 20, 31}); };
  db->begin();
  registerAnimal();
  log("Falha na Execução");
  EXPECT_TRUE(db->inTransaction()) << "the caller's transaction is never ended by the log";
  EXPECT_EQ(count("VORTA_MAT.INTEGRACAO_LOG"), 0);
  db->rollback();

  EXPECT_EQ(count("VORTA_PEC.REGISTRO_ABATE"), 0);
  const auto rows =
      plant.query("SELECT ID, ID_INTEGRACAO_RECURSO, DATAHORA, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, "
                  "JSON_RETORNO, MENSAGEM_RETORNO, DATA_REGISTRO FROM VORTA_MAT.INTEGRACAO_LOG");
  ASSERT_EQ(rows.size(), 1u);
  // Identifier 1 went with the rolled-back attempt: a sequence never hands a number out twice.
  const std::vector<Value> expected = {
      2,       3,         "15/03/2024  10:20:30", "Lote 57-2 - Sequêncial 15", 3, "Falha na Execução", "{\"a\":1}",
      Value(), "Timeout", "2024-03-15 10:20:31"};
  EXPECT_EQ(rows[0], expected);
}

TEST_F(StoredRoutinesTest, LogRowIsWrittenAfterCommitOrAtOnceOutsideATransaction) {
  db->begin();
  registerAnimal();
  log("Executada");
  EXPECT_EQ(count("VORTA_PEC.REGISTRO_ABATE"), 0) << "nothing committed early";
  db->commit();
  EXPECT_EQ(count("VORTA_PEC.REGISTRO_ABATE"), 1);
  EXPECT_EQ(count("VORTA_MAT.INTEGRACAO_LOG"), 1);

  log("Executada");
  EXPECT_EQ(count("VORTA_MAT.INTEGRACAO_LOG"), 2);
  EXPECT_EQ(plant.scalar("SELECT MAX(ID) FROM VORTA_MAT.INTEGRACAO_LOG"), Value(2));
}

TEST_F(StoredRoutinesTest, SetarDataUtilizacaoStampsOnlyThatLayoutWithTheSessionClock) {
  plant.insert("VORTA_VEN.LAYOUT_EXP", {{"ID_LAYOUT_EXP", 5}, {"ATIVO", 1}});
  plant.insert("VORTA_VEN.LAYOUT_EXP", {{"ID_LAYOUT_EXP", 6}, {"ATIVO", 1}});
  db->session().clock = [] { return DateTime::fromFields({2024, 3, 15, 8, 0, 0}); };
  plant::SetarDataUtilizacao(*db, 5.0);
  EXPECT_EQ(plant.scalar("SELECT DATA_UTILIZACAO FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 5"),
            Value("2024-03-15 08:00:00"));
  EXPECT_EQ(plant.scalar("SELECT DATA_UTILIZACAO FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 6"), Value());
}

TEST_F(StoredRoutinesTest, SequencesNeverHandOutANumberTwiceAcrossRollbacks) {
  const auto next = [&] { return ProximoSequencial(*db, "VORTA_PEC.SQ_REGISTRO_ABATE"); };
  db->begin();
  EXPECT_EQ(next(), 1);
  EXPECT_EQ(next(), 2);
  db->rollback();
  EXPECT_EQ(next(), 3) << "outside a transaction";
  db->begin();
  EXPECT_EQ(next(), 4);
  db->commit();
  EXPECT_EQ(next(), 5);
}
