// The plant on the server database: made from the embedded plant's scripts, checked, given
// station logins with the least privileges, filled from a plant folder, and answering the
// plant's routines as the embedded engine does.

#include "database/Connection.h"
#include "database/DatabaseError.h"
#include "database/Query.h"
#include "database/plant/AcrescentaIndices.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"
#include "database/plant/server/DdlServidor.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/postgres/PgLink.h"
#include "support/BancoServidorDeTeste.h"
#include "support/TestPlant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include <fmt/format.h>

using namespace pcr1::database;
using namespace pcr1::database::plant;
using pcr1::testsupport::BancoServidorDeTeste;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

// Tests the server-side plant routines against a live test server, skipping every test when none
// is configured. Each test takes a server database of its own from BancoServidorDeTeste, makes a
// plant on it with criaPlantaServidor, and then checks it with verificaPlantaServidor, upgrades
// it, adds station logins, or copies a plant folder into it. The PlantServerCopy suite builds one
// demo folder and one copied server plant in SetUpTestSuite and shares them, so its tests see each
// other's sequence calls and writes. RoutinesAnswerAsTheEmbeddedOnes runs each statement through a
// station connection on the folder and on the server and compares the normalized rows. kFastHash
// is the hash iteration count given to plant init and to the demo setup.
constexpr int kFastHash = 1'000;

// GTEST_SKIP returns from the enclosing function, so the macro only skips when written directly in
// a test body or in SetUp, not in a helper it calls.
#define SEM_SERVIDOR_PULA()                                                                                            \
  if (!BancoServidorDeTeste::servidorDeTeste()) GTEST_SKIP() << "no test server (PCR1_TEST_POSTGRES)"

// Sets only the role password and the iteration count; the station login fields are left empty
// unless a test sets them.
InitOptions opcoesInit() {
  InitOptions o;
  o.rolePassword = "papel-de-teste";
  o.hashIterations = kFastHash;
  return o;
}

std::int64_t inteiro(const Value& v) { return v.isNull() ? 0 : static_cast<std::int64_t>(std::llround(v.asFloat())); }

// Returns the what() text of any std::exception that f throws, or "(no error)" when f returns;
// other thrown types propagate.
std::string mensagemDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

class PastaTemporaria {
public:
  PastaTemporaria() {
    std::random_device rd;
    // Two random_device draws make the directory name, so concurrent runs do not share a folder.
    dir_ = fs::temp_directory_path() / fmt::format("pcr1-server-test-{}{}", rd(), rd());
    fs::create_directories(dir_);
  }
  ~PastaTemporaria() {
    // remove_all takes an error_code so a failed removal cannot throw from the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Copying is deleted so no two objects ever remove the same directory.
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
  const fs::path& dir() const { return dir_; }

private:
  fs::path dir_;
};

DemoOptions demoPequena() {
  DemoOptions o;
  // A small demo: 200 documents over 3 days of history, with a fixed date, seed and workstation
  // name.
  o.documents = 200;
  o.historyDays = 3;
  o.date = DateTime::fromDate(2026, 6, 15);
  o.seed = 11;
  o.workstation = "ESTACAO1";
  return o;
}

// A login name of its own per test run: server roles are shared by every database on the server.
std::string loginUnico(const std::string& prefixo) {
  std::random_device rd;
  // The low 24 bits of a random draw as six hex digits, e.g. a draw ending 0x0a1b2c gives
  // Estacao_0a1b2c.
  return fmt::format("{}_{:06x}", prefixo, rd() & 0xffffffU);
}

TEST(PlantServer, InitMakesACompletePlantAndRefusesASecondOne) {
  SEM_SERVIDOR_PULA();
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  // Init gets empty connection options here; the check right after must find nothing missing.
  criaPlantaServidor(banco.endereco(), {}, opcoesInit());
  EXPECT_THAT(verificaPlantaServidor(banco.endereco(), {}), ::testing::IsEmpty());

  // A second init on the same database is refused, and the check after it shows the first plant is
  // intact.
  EXPECT_THAT(mensagemDe([&] { criaPlantaServidor(banco.endereco(), {}, opcoesInit()); }),
              HasSubstr("already holds a plant"));
  EXPECT_THAT(verificaPlantaServidor(banco.endereco(), {}), ::testing::IsEmpty());

  postgres::PgLink admin(banco.endereco(), {});
  // Sequences are the server's own, starting where the embedded plant's start.
  EXPECT_EQ(inteiro(admin.consulta("SELECT NEXTVAL('VORTA_PEC.SQ_REGISTRO_ABATE')").at(0).at(0)), 1);
  // The short-code lookup is served by its expression index under the station's search path.
  admin.executa("SET enable_seqscan = off");
  const auto plano =
      admin.consulta("EXPLAIN SELECT ID_DIA FROM VORTA_PEC.DIA WHERE SUBSTR(NUMERO_DIA, 10, 6) = '123456'");
  std::string texto;
  // Every plan line is gathered, so the index name is found wherever it appears in the plan.
  for (const auto& linha : plano) texto += linha.at(0).asText() + "\n";
  EXPECT_THAT(texto, HasSubstr("ix_dia_codigo_curto")) << texto;
}

TEST(PlantServer, InitFailsCreatingNothingWhenALoginNameIsInvalid) {
  SEM_SERVIDOR_PULA();
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  InitOptions o = opcoesInit();
  // A user name carrying a statement separator; a password is set too, so only the name can be the
  // cause of the refusal.
  o.userName = "1; DROP ROLE postgres";
  o.password = "x";
  EXPECT_THAT(mensagemDe([&] { criaPlantaServidor(banco.endereco(), {}, o); }), HasSubstr("invalid user name"));
  postgres::PgLink admin(banco.endereco(), {});
  // Neither the vorta nor the pcr1 schema exists, so the refusal came before anything was created.
  EXPECT_TRUE(admin.consulta("SELECT 1 FROM pg_namespace WHERE nspname IN ('vorta', 'pcr1')").empty());
}

TEST(PlantServer, CheckListsWhatWasDropped) {
  SEM_SERVIDOR_PULA();
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  criaPlantaServidor(banco.endereco(), {}, opcoesInit());
  {
    postgres::PgLink admin(banco.endereco(), {});
    // Drops one object of each kind the check looks for: table, index, column, sequence, function
    // and the role row.
    admin.executa("DROP TABLE VORTA_PEC.GTA; DROP INDEX VORTA_PEC.IX_DIA_CODIGO_CURTO; "
                  "ALTER TABLE VORTA_PCP.PARAMETRO_BALANCA DROP COLUMN PORTA_LEITOR; "
                  "DROP SEQUENCE VORTA_MAT.SQ_INTEGRACAO_LOG; DROP FUNCTION pcr1.CURRAIS(numeric); "
                  "DELETE FROM VORTA.DB_ROLE");
  }
  const auto faltam = verificaPlantaServidor(banco.endereco(), {});
  EXPECT_THAT(faltam, Contains("table VORTA_PEC.GTA"));
  EXPECT_THAT(faltam, Contains("index VORTA_PEC.IX_DIA_CODIGO_CURTO"));
  EXPECT_THAT(faltam, Contains("column VORTA_PCP.PARAMETRO_BALANCA.PORTA_LEITOR"));
  EXPECT_THAT(faltam, Contains("sequence VORTA_MAT.SQ_INTEGRACAO_LOG"));
  EXPECT_THAT(faltam, Contains("function pcr1.CURRAIS (1 arguments)"));
  EXPECT_THAT(faltam, Contains("role VORTA_USER"));
  // A dropped table's indexes are reported with it, not one by one.
  EXPECT_THAT(faltam, ::testing::Not(Contains("index VORTA_PEC.IX_GTA_LOTE")));
  // Exactly six entries, so nothing beyond the dropped objects is reported.
  EXPECT_EQ(faltam.size(), 6U) << ::testing::PrintToString(faltam);
}

TEST(PlantServer, UpgradeCreatesTheIndexesAnOlderPlantLacks) {
  SEM_SERVIDOR_PULA();
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  criaPlantaServidor(banco.endereco(), {}, opcoesInit());
  // Drops one index so the check has something missing before the upgrade runs.
  postgres::PgLink(banco.endereco(), {}).executa("DROP INDEX VORTA_PEC.IX_REGISTRO_ABATE_EMPRESA_ID");
  // A plant made before the function library: these missing, and its index over the server's
  // own SUBSTR, which the station's statements no longer call.
  postgres::PgLink(banco.endereco(), {})
      .executa("DROP FUNCTION pcr1.NVL(text, text); DROP FUNCTION pcr1.MOD(numeric, numeric); "
               "DROP INDEX VORTA_PEC.IX_DIA_CODIGO_CURTO; "
               "CREATE INDEX IX_DIA_CODIGO_CURTO ON VORTA_PEC.DIA (pg_catalog.SUBSTR(NUMERO_DIA, 10, 6))");
  // The check already names the dropped index before the upgrade.
  EXPECT_THAT(verificaPlantaServidor(banco.endereco(), {}), Contains("index VORTA_PEC.IX_REGISTRO_ABATE_EMPRESA_ID"));
  // The vector compares in order: the missing index, then the two functions, then the short-code
  // index rebuilt over the library's SUBSTR in place of the old one.
  EXPECT_EQ(acrescentaIndicesServidor(banco.endereco(), {}),
            (std::vector<std::string>{"index VORTA_PEC.IX_REGISTRO_ABATE_EMPRESA_ID",
                                      "function pcr1.mod(numeric, numeric)", "function pcr1.nvl(text, text)",
                                      "index VORTA_PEC.IX_DIA_CODIGO_CURTO (over the library's SUBSTR)"}));
  postgres::PgLink depois(banco.endereco(), {});
  // What it made, a station may call, and the short-code lookup has its index again.
  EXPECT_EQ(depois.consulta("SELECT has_function_privilege('vorta_user', 'pcr1.nvl(text, text)', 'EXECUTE')::text")
                .at(0)
                .at(0)
                .asText(),
            "true");
  depois.executa("SET enable_seqscan = off");
  EXPECT_THAT(depois.consulta("EXPLAIN SELECT ID_DIA FROM VORTA_PEC.DIA WHERE SUBSTR(NUMERO_DIA, 10, 6) = '123456'")
                  .at(0)
                  .at(0)
                  .asText(),
              HasSubstr("ix_dia_codigo_curto"));
  // After the upgrade the check finds nothing missing.
  EXPECT_THAT(verificaPlantaServidor(banco.endereco(), {}), ::testing::IsEmpty());
}

TEST(PlantServer, AStationLoginTakesTheRoleAndWritesOnlyWhatTheStationWrites) {
  SEM_SERVIDOR_PULA();
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  const auto tcp = BancoServidorDeTeste::enderecoTcp(banco.nome());
  // The login test connects over TCP, so it is skipped when the server has no loopback port.
  if (!tcp) GTEST_SKIP() << "the test server has no loopback port (PCR1_TEST_PGPORT)";
  const std::string usuario = loginUnico("Estacao");
  // The login is registered with banco under its server name, nomeDoLoginServidor, the same name
  // the TCP connections below log in with.
  banco.removeAoFim(nomeDoLoginServidor(usuario));
  criaPlantaServidor(banco.endereco(), {}, opcoesInit());
  defineUsuarioServidor(banco.endereco(), {}, usuario, "senha-1");
  defineUsuarioServidor(banco.endereco(), {}, usuario, "senha-2"); // a new password replaces the old

  // The first password no longer opens a session once the second has been set.
  EXPECT_THAT(mensagemDe([&] {
                postgres::PgLink(*tcp, {nomeDoLoginServidor(usuario), "senha-1", ""});
              }),
              HasSubstr("ORA-01017"));
  postgres::PgLink estacao(*tcp, {nomeDoLoginServidor(usuario), "senha-2", ""});
  // Before the role: only the role check can run.
  EXPECT_EQ(estacao.consulta("SELECT ROLE_NAME FROM VORTA.DB_ROLE").at(0).at(0).asText(), "VORTA_USER");
  EXPECT_THAT(mensagemDe([&] { estacao.consulta("SELECT COUNT(*) FROM VORTA_PEC.DIA"); }),
              HasSubstr("permission denied"));

  estacao.executa("SET ROLE VORTA_USER");
  EXPECT_EQ(inteiro(estacao.consulta("SELECT COUNT(*) FROM VORTA_PEC.DIA").at(0).at(0)), 0);
  // Under the role, writes the station does not make are refused: inserting into RACA and changing
  // a layout's DESCRICAO.
  EXPECT_THAT(mensagemDe([&] { estacao.executa("INSERT INTO VORTA_PEC.RACA (ID_RACA) VALUES (1)"); }),
              HasSubstr("permission denied"));
  EXPECT_THAT(mensagemDe([&] { estacao.executa("UPDATE VORTA_VEN.LAYOUT_EXP SET DESCRICAO = 'x'"); }),
              HasSubstr("permission denied"));
  // The writes the station does make succeed inside a transaction that is rolled back, so the
  // plant stays unchanged.
  estacao.executa("BEGIN");
  estacao.executa("INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                  "MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) VALUES (NEXTVAL('VORTA_PEC.SQ_HISTORICO_ANOMALIA'), 1, "
                  "'X', 'P1')");
  estacao.executa("UPDATE VORTA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = SYSDATE()");
  estacao.executa("ROLLBACK");
  // The session's company, and the staging table the role owns.
  estacao.executa("SELECT SET_NLS_PARAMETERS(); SELECT SET_EMPRESA(2)");
  EXPECT_EQ(inteiro(estacao.consulta("SELECT GET_EMPRESA() FROM DUAL").at(0).at(0)), 2);
  // After clausulaInServidor's statement runs, the role can insert into CLAUSULA_IN.
  estacao.executa(clausulaInServidor());
  estacao.executa("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 5)");

  // A server role that is not a station login is never changed.
  EXPECT_THAT(mensagemDe([&] { defineUsuarioServidor(banco.endereco(), {}, "postgres", "x"); }),
              HasSubstr("is not a station login"));
}

TEST(PlantServer, SetEmpresaRefusesWhatThePlantCannotHold) {
  SEM_SERVIDOR_PULA();
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  criaPlantaServidor(banco.endereco(), {}, opcoesInit());
  postgres::PgLink admin(banco.endereco(), {});
  // A session that never set a company reads 0.
  EXPECT_EQ(inteiro(admin.consulta("SELECT GET_EMPRESA()").at(0).at(0)), 0);
  // NaN, both infinities and magnitudes of 1e126 must each be refused with the exact overflow
  // message.
  for (const char* valor : {"'NaN'", "1e126", "-1e126", "'Infinity'"})
    EXPECT_EQ(mensagemDe([&] { admin.executa(fmt::format("SELECT SET_EMPRESA({})", valor)); }),
              "ORA-01426: overflow numérico")
        << valor;
  // 9.99e125, just below the refused magnitude, is accepted, and so is NULL.
  admin.executa("SELECT SET_EMPRESA(9.99e125)");
  admin.executa("SELECT SET_EMPRESA(NULL)");
  // inteiro maps NULL and 0 alike, so this shows only that GET_EMPRESA yields NULL or zero after
  // SET_EMPRESA(NULL).
  EXPECT_EQ(inteiro(admin.consulta("SELECT GET_EMPRESA()").at(0).at(0)), 0);
}

// One demo plant, made as a folder and copied onto a server plant, shared by the tests below.
class PlantServerCopy : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // Without a server nothing is built; SetUp then skips each test of the suite.
    if (!BancoServidorDeTeste::servidorDeTeste()) return;
    pasta_ = std::make_unique<PastaTemporaria>();
    // The folder is created first because the demo is written inside it; setup_ keeps the
    // connection and settings file paths.
    setup_ = setupDemo(pasta_->dir() / "plant", demoPequena(), kFastHash);
    banco_ = std::make_unique<BancoServidorDeTeste>(*BancoServidorDeTeste::servidorDeTeste());
    criaPlantaServidor(banco_->endereco(), {}, opcoesInit());
    // The row counts returned by this one copy are kept for the first test to compare against the
    // folder.
    copiadas_ = copiaPlanta(setup_.connectionFile.parent_path(), banco_->endereco(), {});
  }
  static void TearDownTestSuite() {
    // The server database is released before the folder, the reverse of the order they were made
    // in.
    banco_.reset();
    pasta_.reset();
  }
  void SetUp() override { SEM_SERVIDOR_PULA(); }

  // The folder holding the connection file, the same path the copy was given.
  static fs::path pasta() { return setup_.connectionFile.parent_path(); }

  // The station's connection on the folder, with the settings file the demo wrote.
  static std::unique_ptr<Connection> conexaoNaPasta() {
    std::map<std::string, std::string> texto;
    std::ifstream in(setup_.connectionFile);
    // Each line is split at its first '=', so a value may itself hold '=', and a trailing CR is
    // dropped so CRLF files read alike.
    for (std::string linha; std::getline(in, linha);) {
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      const auto igual = linha.find('=');
      if (igual != std::string::npos) texto[linha.substr(0, igual)] = linha.substr(igual + 1);
    }
    // PCR1_CONFIG points at the demo's settings file only while the connection opens, and is then
    // restored, or unset if it was unset.
    const char* anterior = std::getenv("PCR1_CONFIG");
    const std::string guardado = anterior != nullptr ? anterior : "";
    setenv("PCR1_CONFIG", setup_.settingsFile.c_str(), 1);
    auto c = std::make_unique<Connection>();
    // Keys missing from the file read as empty strings through operator[].
    c->setDatabase(texto["SERVER NAME"]);
    c->setUserName(texto["USER NAME"]);
    c->setPassword(texto["PASSWORD"]);
    c->setParam("DEFAULT COMPANY", texto["DEFAULT COMPANY"]);
    c->open();
    if (anterior != nullptr)
      setenv("PCR1_CONFIG", guardado.c_str(), 1);
    else
      unsetenv("PCR1_CONFIG");
    return c;
  }

  static inline std::unique_ptr<PastaTemporaria> pasta_;
  static inline DemoSetup setup_;
  static inline std::unique_ptr<BancoServidorDeTeste> banco_;
  static inline std::vector<LinhasCopiadas> copiadas_;
};

TEST_F(PlantServerCopy, EveryTableArrivesWholeAndSequencesContinue) {
  std::map<std::string, std::int64_t> naPasta;
  // Counts rows of every table in each schema file except PCR1_SEQUENCES and DB_USER, which the
  // copy is expected not to report.
  for (const auto esquema : kSchemas) {
    SqliteFile db(schemaFile(pasta(), esquema), SqliteFile::Mode::ReadOnly);
    for (const auto& t : db.rows("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                 "AND name NOT IN ('PCR1_SEQUENCES', 'DB_USER')"))
      naPasta[fmt::format("{}.{}", esquema, t[0].asText())] =
          inteiro(db.rows(fmt::format("SELECT COUNT(*) FROM \"{}\"", t[0].asText())).at(0).at(0));
  }
  std::map<std::string, std::int64_t> copiadas;
  for (const auto& c : copiadas_) copiadas[c.tabela] = c.linhas;
  // Map equality requires the same set of tables and the same count for each.
  EXPECT_EQ(copiadas, naPasta);
  // Both key tables must hold rows, so an empty demo cannot pass the comparison.
  EXPECT_GT(copiadas["VORTA_PEC.DIA"], 0);
  EXPECT_GT(copiadas["VORTA_PEC.REGISTRO_ABATE"], 0);

  postgres::PgLink admin(banco_->endereco(), {});
  // For each pair, the next sequence value must be one past the largest copied key, so new rows
  // cannot collide with copied ones.
  for (const auto& [sequencia, tabela, chave] :
       {std::tuple{"VORTA_PEC.SQ_REGISTRO_ABATE", "VORTA_PEC.REGISTRO_ABATE", "ID_REGISTRO_ABATE"},
        std::tuple{"VORTA_PEC.SQ_HISTORICO_ANOMALIA", "VORTA_PEC.HISTORICO_ANOMALIA", "ID_HISTORICO_ANOMALIA"}}) {
    const auto maximo = inteiro(admin.consulta(fmt::format("SELECT MAX({}) FROM {}", chave, tabela)).at(0).at(0));
    EXPECT_EQ(inteiro(admin.consulta(fmt::format("SELECT NEXTVAL('{}')", sequencia)).at(0).at(0)), maximo + 1)
        << sequencia;
  }
  // The role row came with the folder: the demo's settings file still opens the role.
  SqliteFile vorta(schemaFile(pasta(), "VORTA"), SqliteFile::Mode::ReadOnly);
  // The role's password hash on the server equals the folder's, which is why the demo's settings
  // file still opens the role.
  EXPECT_EQ(admin.consulta("SELECT PASSWORD_HASH FROM VORTA.DB_ROLE").at(0).at(0).asText(),
            vorta.rows("SELECT PASSWORD_HASH FROM DB_ROLE").at(0).at(0).asText());
  // No station users arrive with the copy.
  EXPECT_TRUE(admin.consulta("SELECT 1 FROM VORTA.DB_USER").empty());
}

TEST_F(PlantServerCopy, ASecondCopyFailsAndChangesNothing) {
  postgres::PgLink admin(banco_->endereco(), {});
  const auto antes = inteiro(admin.consulta("SELECT COUNT(*) FROM VORTA_PEC.DIA").at(0).at(0));
  // A second copy onto a filled plant is refused, and the DIA row count is unchanged after it.
  EXPECT_THAT(mensagemDe([&] { copiaPlanta(pasta(), banco_->endereco(), {}); }), HasSubstr("already holds data"));
  EXPECT_EQ(inteiro(admin.consulta("SELECT COUNT(*) FROM VORTA_PEC.DIA").at(0).at(0)), antes);
}

std::string normalizado(const Value& v) {
  switch (v.type()) {
  case Value::Type::Null: return "<null>";
  case Value::Type::Integer:
  // Integers and floats both print with nine significant digits, so 2 and 2.0 match and 1/3 gives
  // 0.333333333 on either side.
  case Value::Type::Float: return fmt::format("{:.9g}", v.asFloat());
  case Value::Type::DateTime: {
    const auto f = v.asDateTime().fields();
    // Dates print to the second, dropping anything finer.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", f.year, f.month, f.day, f.hour, f.minute, f.second);
  }
  case Value::Type::Text: return *v.textIf();
  }
  return "?";
}

// The same statement on the folder (through the station's connection) and on the server gives
// the same rows.
TEST_F(PlantServerCopy, RoutinesAnswerAsTheEmbeddedOnes) {
  // Routine calls over every key and over NULL or -1 inputs, Oracle-style date arithmetic and
  // month functions, and TO_CHAR of numbers and dates.
  const char* const casos[] = {
      "SELECT ID_LOTE_ABATE, CURRAIS(ID_LOTE_ABATE), NOME_PECUARISTA_LOTE(ID_LOTE_ABATE), "
      "PROPRIEDADE_RURAL_LOTE(ID_LOTE_ABATE), RETORNA_PROXIMA_PROCEDENCIA(0, 0, ID_LOTE_ABATE) "
      "FROM VORTA_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE",
      "SELECT L.ID_LOTE_ABATE, ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), "
      "ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, NULL) FROM VORTA_PEC.LOTE_ABATE L ORDER BY L.ID_LOTE_ABATE",
      "SELECT ID_ORDEM_COMPRA_GADO, NOME_PECUARISTA(ID_ORDEM_COMPRA_GADO), PROPRIEDADE_RURAL(ID_ORDEM_COMPRA_GADO), "
      "CONCATENA_NOTA_PRODUTOR(ID_ORDEM_COMPRA_GADO) FROM VORTA_PEC.ORDEM_COMPRA_GADO ORDER BY 1",
      "SELECT CURRAIS(NULL), NOME_PECUARISTA(-1), ESPECIE_GADO(-1, NULL, -1), CONCATENA_NOTA_PRODUTOR(NULL) FROM DUAL",
      // Oracle date arithmetic and month functions on the plant's dates.
      "SELECT R.ID_REGISTRO_ABATE, R.DATA_ABATE + 1.5, R.DATA_ABATE - 1, 2 + R.DATA_ABATE, "
      "R.DATA_ABATE - L.DATA, (R.DATA_ABATE + 0.3) - R.DATA_ABATE FROM VORTA_PEC.REGISTRO_ABATE R "
      "JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE ORDER BY 1",
      "SELECT D.ID_DIA, MONTHS_BETWEEN(L.DATA + 0.5625, D.DATA_NASCIMENTO), "
      "TRUNC(MONTHS_BETWEEN(L.DATA, D.DATA_NASCIMENTO)), ADD_MONTHS(D.DATA_NASCIMENTO + 0.25, 1), "
      "TRUNC(D.DATA_NASCIMENTO + 0.7) FROM VORTA_PEC.DIA D JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
      "JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = G.ID_LOTE_ABATE ORDER BY 1",
      "SELECT TO_CHAR(0.5), TO_CHAR(-12.25), TO_CHAR(7), TO_CHAR(L.DATA) FROM VORTA_PEC.LOTE_ABATE L "
      "WHERE L.ID_LOTE_ABATE = (SELECT MIN(ID_LOTE_ABATE) FROM VORTA_PEC.LOTE_ABATE)",
  };
  auto folder = conexaoNaPasta();
  postgres::PgLink servidor(banco_->endereco(), {});
  // The server session calls SET_NLS_PARAMETERS before the cases, as the station session does
  // before setting its company.
  servidor.executa("SELECT SET_NLS_PARAMETERS()");
  for (const char* caso : casos) {
    std::vector<std::vector<std::string>> naPasta, noServidor;
    Query q(*folder, caso);
    for (q.open(); !q.eof(); q.next()) {
      auto& linha = naPasta.emplace_back();
      for (int i = 0; i < q.fieldCount(); ++i) linha.push_back(normalizado(q.field(i)));
    }
    for (const auto& linha : servidor.consulta(caso)) {
      auto& fora = noServidor.emplace_back();
      for (const auto& v : linha) fora.push_back(normalizado(v));
    }
    // A non-empty folder result keeps two empty results from passing as equal.
    EXPECT_FALSE(naPasta.empty()) << caso;
    EXPECT_EQ(noServidor, naPasta) << caso;
  }
}

// A folder value the server would read otherwise than the plant meant stops the copy, naming
// table, row and column; the server plant stays empty.
TEST(PlantServer, CopyRefusesAFolderValueTheServerWouldReadOtherwise) {
  SEM_SERVIDOR_PULA();
  // Skipped when motorServidor() is true, since the test needs a plant folder to copy.
  if (pcr1::testsupport::motorServidor()) GTEST_SKIP() << "copies a plant folder";
  pcr1::testsupport::TestPlant pasta;
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  criaPlantaServidor(banco.endereco(), {}, opcoesInit());
  struct Caso {
    // Text put straight into the VALUES list after the key, filling DATA_ABATE and
    // SEQUENCIA_ABATE.
    const char* valores; // DATA_ABATE, SEQUENCIA_ABATE
    const char* esperado;
  };
  const Caso casos[] = {
      {"'05/03/2026', 1", "column DATA_ABATE: '05/03/2026' is not a date"},
      {"'2026-03-05 10:00:00-03:00', 1", "column DATA_ABATE: '2026-03-05 10:00:00-03:00' is not a date"},
      {"'2026-03-05 10:00:00', 1.5", "column SEQUENCIA_ABATE: 1.5 has more decimals than NUMBER(10,0)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valores);
    // Each case leaves exactly one row, key 77, with the value under test.
    pasta.exec("DELETE FROM VORTA_PEC.REGISTRO_ABATE");
    pasta.exec(fmt::format("INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE, "
                           "CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, RESULTADO_CLASSIFICACAO, MANUAL) "
                           "VALUES (77, {}, 1, 'B', 1, 'OK', 0)",
                           c.valores));
    // The message must name the table, the row's key and the column with its value.
    const std::string m = mensagemDe([&] { copiaPlanta(pasta.dir(), banco.endereco(), {}); });
    EXPECT_THAT(m, HasSubstr("VORTA_PEC.REGISTRO_ABATE row ID_REGISTRO_ABATE = 77"));
    EXPECT_THAT(m, HasSubstr(c.esperado));
  }
  postgres::PgLink admin(banco.endereco(), {});
  // After every refused copy the server table is still empty.
  EXPECT_EQ(admin.consulta("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE").at(0).at(0), Value(0));
}

// A login that may create objects in public makes functions named like built-ins there: no
// session of pcr1 takes them (public is not searched), and check names the writable schema.
TEST(PlantServer, FunctionsPlantedInAWritableSchemaAreNeverCalledAndCheckNamesIt) {
  SEM_SERVIDOR_PULA();
  BancoServidorDeTeste banco(*BancoServidorDeTeste::servidorDeTeste());
  const auto tcp = BancoServidorDeTeste::enderecoTcp(banco.nome());
  if (!tcp) GTEST_SKIP() << "the test server has no loopback port (PCR1_TEST_PGPORT)";
  const std::string usuario = loginUnico("Intruso");
  const std::string papel = nomeDoLoginServidor(usuario);
  banco.removeAoFim(papel);
  criaPlantaServidor(banco.endereco(), {}, opcoesInit());
  defineUsuarioServidor(banco.endereco(), {}, usuario, "senha-1");
  postgres::PgLink admin(banco.endereco(), {});
  // As on a cluster upgraded from an older server, or with a delegated owner.
  admin.executa(fmt::format("GRANT CREATE ON SCHEMA public TO {}", papel));
  {
    postgres::PgLink intruso(*tcp, {papel, "senha-1", ""});
    // Functions with the signatures of upper and nvl that raise if they are ever called.
    intruso.executa("CREATE FUNCTION public.upper(name) RETURNS text LANGUAGE plpgsql AS "
                    "$$BEGIN RAISE EXCEPTION 'planted upper ran'; END$$; "
                    "CREATE FUNCTION public.nvl(numeric, numeric) RETURNS numeric LANGUAGE plpgsql AS "
                    "$$BEGIN RAISE EXCEPTION 'planted nvl ran'; END$$");
  }
  std::vector<std::string> faltam;
  // The check must finish without error, so it never calls the planted functions, and it must
  // report the writable public schema.
  EXPECT_EQ(mensagemDe([&] { faltam = verificaPlantaServidor(banco.endereco(), {}); }), "(no error)");
  EXPECT_THAT(faltam, Contains(HasSubstr(fmt::format("schema public writable by others ({})", papel))));
  postgres::PgLink estacao(*tcp, {papel, "senha-1", ""});
  estacao.executa("SET ROLE VORTA_USER");
  // Under the role, NVL and upper give the real results, so neither planted function ran.
  EXPECT_EQ(inteiro(estacao.consulta("SELECT NVL(NULL::numeric, 2::numeric)").at(0).at(0)), 2);
  EXPECT_EQ(estacao.consulta("SELECT upper('a'::name)").at(0).at(0).asText(), "A");
}

// Logins belong to the whole server: user on one plant never touches a login of another.
TEST(PlantServer, UserOnOnePlantNeverTakesOverALoginOfAnother) {
  SEM_SERVIDOR_PULA();
  // Two plant databases on the same server, sharing its logins.
  BancoServidorDeTeste a(*BancoServidorDeTeste::servidorDeTeste());
  BancoServidorDeTeste b(*BancoServidorDeTeste::servidorDeTeste());
  const auto tcpA = BancoServidorDeTeste::enderecoTcp(a.nome());
  const auto tcpB = BancoServidorDeTeste::enderecoTcp(b.nome());
  if (!tcpA || !tcpB) GTEST_SKIP() << "the test server has no loopback port (PCR1_TEST_PGPORT)";
  const std::string usuario = loginUnico("Est");
  const std::string papel = nomeDoLoginServidor(usuario);
  a.removeAoFim(papel);
  criaPlantaServidor(a.endereco(), {}, opcoesInit());
  criaPlantaServidor(b.endereco(), {}, opcoesInit());
  // The login is made for plant a first.
  defineUsuarioServidor(a.endereco(), {}, usuario, "senha-a");
  // Plant b refuses the same name, naming a as the plant that holds it.
  EXPECT_THAT(mensagemDe([&] { defineUsuarioServidor(b.endereco(), {}, usuario, "senha-b"); }),
              HasSubstr("is a login of another plant database (" + a.nome() + ")"));
  // The login still opens a with its own password, and does not open b.
  EXPECT_EQ(mensagemDe([&] { postgres::PgLink(*tcpA, {papel, "senha-a", ""}); }), "(no error)");
  EXPECT_THAT(mensagemDe([&] { postgres::PgLink(*tcpB, {papel, "senha-a", ""}); }), Not(HasSubstr("(no error)")));
}

} // namespace
