// The server database's engine seam on a private server (scripts/with-private-postgres): named
// binds, the values and types that come back, transactions and the plant's write lock, and a
// session the server ends. Skipped where no server is given.

#include "database/Backend.h"
#include "database/DatabaseError.h"
#include "database/Settings.h"
#include "database/postgres/EnderecoServidor.h"
#include "database/postgres/ParametrosNomeados.h"
#include "database/postgres/PgLink.h"
#include "support/BancoServidorDeTeste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>

#include <fmt/format.h>

namespace pcr1::database {
namespace {

TEST(ParametrosNomeados, NumbersEveryNameOnceAndLeavesLiteralsCommentsAndCastsAlone) {
  struct Caso {
    const char* sql;
    const char* esperado;
    std::vector<std::string> nomes;
  };
  const Caso casos[] = {
      {"SELECT * FROM T WHERE A = :A AND B = :b AND C = :a",
       "SELECT * FROM T WHERE A = $1 AND B = $2 AND C = $1",
       {"A", "b"}},
      {"SELECT ':X', \":Y\" FROM T WHERE Z = :Z", "SELECT ':X', \":Y\" FROM T WHERE Z = $1", {"Z"}},
      {"SELECT 'it''s :no' || :SIM FROM DUAL", "SELECT 'it''s :no' || $1 FROM DUAL", {"SIM"}},
      {"SELECT x::numeric, :P -- :Q\n FROM T /* :R */", "SELECT x::numeric, $1 -- :Q\n FROM T /* :R */", {"P"}},
      {"SELECT TO_CHAR(D, 'HH24:MI:SS') FROM T WHERE ID=:ID_1",
       "SELECT TO_CHAR(D, 'HH24:MI:SS') FROM T WHERE ID=$1",
       {"ID_1"}},
      {"SELECT 'unterminated :X", "SELECT 'unterminated :X", {}},
  };
  for (const auto& c : casos) {
    const auto r = postgres::numeraParametros(c.sql);
    EXPECT_EQ(r.sql, c.esperado) << c.sql;
    EXPECT_EQ(r.nomes, c.nomes) << c.sql;
  }
}

std::optional<std::string> servidor() {
  const char* e = std::getenv("PCR1_TEST_POSTGRES");
  if (e == nullptr || *e == '\0') return std::nullopt;
  return std::string(e);
}

class PostgresBackend : public ::testing::Test {
protected:
  void SetUp() override {
    const auto s = servidor();
    if (!s) GTEST_SKIP() << "no private server (run under scripts/with-private-postgres)";
    endereco_ = *s;
  }
  std::unique_ptr<ConnectionBackend> abre(Session& sessao) { return openPostgresBackend(endereco_, {}, sessao); }

  std::vector<Value> linha(ConnectionBackend& b, const std::string& sql,
                           const std::vector<std::pair<std::string, Value>>& binds = {}) {
    auto st = b.prepare(sql);
    for (const auto& [n, v] : binds) st->bind(n, v);
    std::vector<Value> out;
    if (!st->step()) return out;
    for (int c = 0; c < st->columnCount(); ++c) out.push_back(st->column(c));
    return out;
  }

  std::string endereco_;
};

TEST_F(PostgresBackend, ValuesComeBackAsThePlantEngineGivesThem) {
  Session sessao;
  auto b = abre(sessao);
  b->execute("CREATE TEMP TABLE T (ID NUMERIC(10) NOT NULL, VALOR NUMERIC(12,3), NOME VARCHAR(30), "
             "DATA TIMESTAMP(3), LIVRE NUMERIC)");
  {
    auto ins = b->prepare("INSERT INTO T (ID, VALOR, NOME, DATA, LIVRE) VALUES (:ID, :VALOR, :NOME, :DATA, :LIVRE)");
    ins->bind("id", Value(7));
    ins->bind("VALOR", Value(12.5));
    ins->bind("NOME", Value(""));
    ins->bind("DATA", Value(DateTime::fromFields({2024, 3, 15, 10, 20, 31, 250})));
    ins->bind("LIVRE", Value(42));
    EXPECT_FALSE(ins->step());
    EXPECT_EQ(ins->changes(), 1);
  }
  auto st = b->prepare("SELECT ID, VALOR, NOME, DATA, LIVRE, LIVRE + 0.5 AS METADE, ID AS \"Quoted\", "
                       "'' AS VAZIO FROM T WHERE ID = :ID AND NOME IS NULL");
  st->bind("ID", Value(7));
  ASSERT_TRUE(st->step());
  EXPECT_EQ(st->columnName(0), "ID");
  EXPECT_EQ(st->columnName(6), "Quoted");
  EXPECT_EQ(st->columnType(0), FieldType::Int64);
  EXPECT_EQ(st->columnType(1), FieldType::Float);
  EXPECT_EQ(st->columnType(2), FieldType::Text);
  EXPECT_EQ(st->columnType(3), FieldType::DateTime);
  EXPECT_EQ(st->column(0), Value(7));
  EXPECT_EQ(st->column(1), Value(12.5));
  EXPECT_TRUE(st->column(2).isNull()) << "an empty text is stored as a null";
  EXPECT_EQ(st->column(3), Value(DateTime::fromFields({2024, 3, 15, 10, 20, 31, 250})));
  EXPECT_EQ(st->column(4).type(), Value::Type::Integer) << "undeclared scale: a whole value is an integer";
  EXPECT_EQ(st->column(5).type(), Value::Type::Float);
  EXPECT_TRUE(st->column(7).isNull()) << "an empty text read back is a null";
  EXPECT_FALSE(st->step());
}

TEST_F(PostgresBackend, AStatementReusedWithOtherTypesIsPreparedForThem) {
  Session sessao;
  auto b = abre(sessao);
  for (const Value& v : {Value(1), Value(), Value(2.5), Value("x"), Value(DateTime::fromDate(2024, 1, 2))}) {
    const auto r = linha(*b, "SELECT COALESCE(:V::text, 'nulo') AS R", {{"V", v}});
    ASSERT_EQ(r.size(), 1U);
    EXPECT_EQ(r[0].asText(), v.isNull()                          ? "nulo"
                             : v.type() == Value::Type::DateTime ? "2024-01-02 00:00:00"
                                                                 : v.asText());
  }
  EXPECT_THROW(b->prepare("SELECT :A")->bind("B", Value(1)), DatabaseError);
}

TEST_F(PostgresBackend, ATransactionWithAFailedStatementNeverCommits) {
  Session sessao;
  auto b = abre(sessao);
  b->execute("CREATE TEMP TABLE U (ID NUMERIC(2) PRIMARY KEY)");
  b->begin();
  EXPECT_TRUE(b->inTransaction());
  linha(*b, "INSERT INTO U VALUES (1)");
  EXPECT_THROW(linha(*b, "INSERT INTO U VALUES (1)"), DatabaseError);
  EXPECT_THROW(b->commit(), DatabaseError);
  EXPECT_FALSE(b->inTransaction());
  EXPECT_EQ(linha(*b, "SELECT COUNT(*) FROM U")[0], Value(0));

  b->begin();
  try {
    linha(*b, "INSERT INTO U VALUES (100)");
    FAIL() << "a value beyond the column's precision must fail";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("ORA-01438"), std::string::npos) << e.what();
  }
  b->rollback();
}

TEST_F(PostgresBackend, WritersWaitForEachOtherAtTheStartOfATransaction) {
  Session s1, s2, s3;
  auto a = abre(s1);
  auto b = abre(s2);
  auto observador = abre(s3);
  a->begin();
  auto segundo = std::async(std::launch::async, [&] {
    b->begin();
    b->commit();
  });
  // The second writer is seen waiting for the plant's lock while the first holds it.
  bool esperando = false;
  for (int i = 0; i < 200 && !esperando; ++i) {
    esperando =
        linha(*observador, "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted")[0] == Value(1);
    if (!esperando) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(esperando);
  a->commit();
  segundo.get();
}

TEST_F(PostgresBackend, ASessionEndedByTheServerIsSeenAsLost) {
  Session s1, s2;
  auto a = abre(s1);
  auto admin = abre(s2);
  const Value pid = linha(*a, "SELECT pg_backend_pid()")[0];
  EXPECT_FALSE(a->perdida());
  linha(*admin, "SELECT pg_terminate_backend(:PID::int)", {{"PID", pid}});
  try {
    linha(*a, "SELECT 1");
    FAIL() << "a statement on an ended session must fail";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("perdida"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(a->perdida());
  EXPECT_FALSE(a->inTransaction());
  EXPECT_NO_THROW(a->rollback());
}

// A database whose default is repeatable read: the lock statement must not take the snapshot the
// writer's later statements use, or it would not see what the previous holder committed.
TEST_F(PostgresBackend, AWriterSeesWhatThePreviousLockHolderCommittedWhateverTheDefaultIsolation) {
  testsupport::BancoServidorDeTeste banco(endereco_);
  {
    Session s;
    auto admin = openPostgresBackend(banco.endereco(), {}, s);
    admin->execute(
        fmt::format("ALTER DATABASE \"{}\" SET default_transaction_isolation = 'repeatable read'", banco.nome()));
    admin->execute("CREATE TABLE public.SEQ (N NUMERIC(10) PRIMARY KEY)");
  }
  Session s1, s2;
  auto a = openPostgresBackend(banco.endereco(), {}, s1);
  auto b = openPostgresBackend(banco.endereco(), {}, s2);
  a->begin();
  linha(*a, "INSERT INTO public.SEQ SELECT COALESCE(MAX(N), 0) + 1 FROM public.SEQ");
  auto segundo = std::async(std::launch::async, [&] {
    b->begin();
    const Value proximo = linha(*b, "SELECT COALESCE(MAX(N), 0) + 1 FROM public.SEQ")[0];
    b->commit();
    return proximo;
  });
  // The second writer is waiting for the lock (its snapshot would be taken by now) before the first commits.
  Session s3;
  auto observador = openPostgresBackend(banco.endereco(), {}, s3);
  bool esperando = false;
  for (int i = 0; i < 200 && !esperando; ++i) {
    esperando =
        linha(*observador, "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted")[0] == Value(1);
    if (!esperando) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(esperando);
  a->commit();
  EXPECT_EQ(segundo.get(), Value(2));
}

// Every wait is bounded by the station's own session settings, and told in Portuguese.
TEST_F(PostgresBackend, AStuckStatementAndALockHeldTooLongFailWithTheModulesMessage) {
  Credenciais curtas;
  curtas.sessao.statementTimeoutMs = 150;
  curtas.sessao.lockTimeoutMs = 100;
  Session s1, s2;
  auto a = abre(s1);
  auto b = openPostgresBackend(endereco_, curtas, s2);
  const auto falha = [](auto&& f) {
    try {
      f();
    } catch (const DatabaseError& e) {
      return std::string(e.what());
    }
    return std::string("(no failure)");
  };
  EXPECT_EQ(falha([&] { linha(*b, "SELECT pg_sleep(5)"); }).rfind("Tempo esgotado: o servidor de banco de dados", 0),
            0U);
  a->begin();
  EXPECT_EQ(falha([&] { b->begin(); }).rfind("Tempo esgotado aguardando outra estação", 0), 0U);
  EXPECT_FALSE(b->inTransaction());
  a->commit();
  // The settings hold after the station takes on its role, and in the station's zone.
  EXPECT_EQ(linha(*b, "SELECT current_setting('statement_timeout') || ' ' || current_setting('lock_timeout')")[0],
            Value("150ms 100ms"));
}

TEST_F(PostgresBackend, ASessionRunsInTheStationsTimeZoneOrThePlantsOwn) {
  Credenciais recife;
  recife.sessao.timeZone = "America/Recife";
  Session s1, s2;
  auto b = openPostgresBackend(endereco_, recife, s1);
  EXPECT_EQ(linha(*b, "SELECT current_setting('TimeZone')")[0], Value("America/Recife"));
  // The station's own zone: what TZ names (this process's, for the test).
  const char* antes = std::getenv("TZ");
  const std::string guardado = antes != nullptr ? antes : "";
  setenv("TZ", ":Asia/Tokyo", 1);
  auto c = abre(s2);
  if (antes != nullptr)
    setenv("TZ", guardado.c_str(), 1);
  else
    unsetenv("TZ");
  EXPECT_EQ(linha(*c, "SELECT current_setting('TimeZone')")[0], Value("Asia/Tokyo"));
  recife.sessao.timeZone = "UTC -c search_path=public";
  EXPECT_THROW(openPostgresBackend(endereco_, recife, s2), DatabaseError);
}

} // namespace
} // namespace pcr1::database

namespace pcr1::database {
namespace {

// [server] of pcr1.conf: defaults, the values given, and a value that is not one refused with
// the file's line (a zone that would add a server option among them).
TEST(SessaoServidor, ServerSettingsAreReadWithTheirDefaults) {
  EXPECT_EQ(Settings{}.servidor.statementTimeoutMs, 30'000);
  EXPECT_EQ(Settings{}.servidor.lockTimeoutMs, 20'000);
  EXPECT_EQ(Settings{}.servidor.idleInTransactionTimeoutMs, 15'000);
  const auto arquivo = std::filesystem::temp_directory_path() / ("pcr1-server-" + std::to_string(::getpid()) + ".conf");
  std::ofstream(arquivo) << "[server]\nstatement_timeout = 0\nlock_timeout = 500\ntcp_user_timeout = 7000\n"
                            "time_zone = America/Sao_Paulo\n";
  const Settings s = Settings::loadFile(arquivo);
  EXPECT_EQ(s.servidor.statementTimeoutMs, 0);
  EXPECT_EQ(s.servidor.lockTimeoutMs, 500);
  EXPECT_EQ(s.servidor.idleInTransactionTimeoutMs, 15'000);
  EXPECT_EQ(s.servidor.tcpUserTimeoutMs, 7000);
  EXPECT_EQ(s.servidor.timeZone, "America/Sao_Paulo");
  for (const char* ruim : {"lock_timeout = -1", "statement_timeout = 5s", "time_zone = UTC -c search_path=public"}) {
    std::ofstream(arquivo, std::ios::trunc) << "[server]\n" << ruim << "\n# " << ruim << "\n";
    EXPECT_THROW(Settings::loadFile(arquivo), std::runtime_error) << ruim;
  }
  std::filesystem::remove(arquivo);
}

TEST(EnderecoServidor, TellsLocalServersFromRemoteOnesAndKeepsPasswordsOut) {
  struct Caso {
    const char* endereco;
    bool local;
  };
  const Caso casos[] = {
      {"postgresql:///planta?host=/run/postgresql", true},
      {"postgresql://localhost/planta", false}, // a name: the resolver could send it anywhere
      {"postgresql://127.plant-db.example.com/planta", false},
      {"postgresql://127.0.0.1.nip.io/planta", false},
      {"postgresql:///planta?service=planta", false},                        // the host is in a file not read here
      {"postgresql://127.0.0.1/planta?host=banco.frigorifico.local", false}, // the query names the host
      {"postgresql://127.9.9.9/planta", true},
      {"postgresql://127.0.0.1:5433/planta", true},
      {"postgresql://[::1]/planta", true},
      {"postgresql://banco.frigorifico.local/planta", false},
      {"postgresql://localhost,banco.frigorifico.local/planta", false},
      {"postgres://banco2.frigorifico.local:5432/planta?sslmode=disable", false},
  };
  for (const auto& c : casos) {
    EXPECT_TRUE(postgres::ehEnderecoServidor(c.endereco)) << c.endereco;
    EXPECT_EQ(postgres::analisaEndereco(c.endereco).local, c.local) << c.endereco;
  }
  EXPECT_FALSE(postgres::ehEnderecoServidor("/var/lib/pcr1/planta"));
  // An address without a host takes the environment's.
  const char* antes = std::getenv("PGHOST");
  const std::string guardado = antes != nullptr ? antes : "";
  setenv("PGHOST", "banco.frigorifico.local", 1);
  EXPECT_FALSE(postgres::analisaEndereco("postgresql:///planta").local);
  setenv("PGHOST", "/run/postgresql", 1);
  EXPECT_TRUE(postgres::analisaEndereco("postgresql:///planta").local);
  if (antes != nullptr)
    setenv("PGHOST", guardado.c_str(), 1);
  else
    unsetenv("PGHOST");
  for (const char* ruim :
       {"postgresql://estacao:segredo@localhost/planta", "postgresql://localhost/planta?password=segredo",
        "postgresql://localhost/", "postgresql://localhost/planta?nao_existe=1",
        "postgresql://admin:segredo@localhost/planta?nao_existe=1",
        "postgresql://localhost/planta?password=segredo&x=1"}) {
    try {
      postgres::analisaEndereco(ruim);
      ADD_FAILURE() << ruim;
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
    }
  }
}

} // namespace
} // namespace pcr1::database
