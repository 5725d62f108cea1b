/*
 * Builds a small demo plant once per suite in a temporary directory and checks it through a
 * connection opened the way the station opens it, from the connection file and settings file the
 * demo wrote. SetUpTestSuite fills the shared root_, setup_ and db_ before any TEST_F runs, and
 * the tests only read the plant through db_. The seed test and the tool test write sibling
 * directories under root_, which TearDownTestSuite removes with the rest. The consistency test
 * states each plant rule as an SQL count that must be zero. The existing-plant test does not use
 * the fixture: it fills its own TestPlant and checks that a second fill is refused.
 */
#include "database/DatabaseError.h"
#include "database/Query.h"
#include "database/Settings.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

using namespace pcr1;
using namespace pcr1::database;
using namespace pcr1::database::plant;
namespace fs = std::filesystem;

namespace {

// Passed as the third argument of every setupDemo call here, so the plants compared in the seed
// test are all built with the same value.
constexpr int kFastHash = 1'000;

// Two random_device draws are joined into the name to keep concurrent runs apart.
// create_directories does not fail if the directory already exists. Nothing here removes the
// directory; the suite teardown does that.
fs::path freshTempDir() {
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("pcr1-demo-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

// Only the seed varies between callers. The tests rely on these values: 3 history days plus the
// demo day give slaughterDays 4, and 15/06/2026 with 3 past days lands on 11, 12 and 13/06 because
// the Sunday is skipped.
DemoOptions smallDemo(std::uint64_t seed) {
  DemoOptions o;
  o.documents = 200;
  o.historyDays = 3;
  o.date = DateTime::fromDate(2026, 6, 15);
  o.seed = seed;
  o.workstation = "Estacao de teste longa"; // stored upper case, cut to 15 characters
  return o;
}

// Sets an environment variable for the lifetime of the object and then restores the earlier value,
// or removes the variable if there was none.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(name)) previous_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (previous_)
      setenv(name_, previous_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  // Stores the pointer, not a copy, so the name passed in must outlive the object. The only caller
  // passes a string literal.
  const char* name_;
  std::optional<std::string> previous_;
};

std::string readFile(const fs::path& file) {
  // Binary mode keeps the CR bytes, which connectAsDemo checks line by line.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The connection text as the host reads it, with the settings file the demo wrote.
std::unique_ptr<Connection> connectAsDemo(const DemoSetup& setup) {
  std::map<std::string, std::string> text;
  std::istringstream lines(readFile(setup.connectionFile));
  for (std::string line; std::getline(lines, line);) {
    // Fails on any line that is empty or lacks a trailing CR, so a blank line in the connection
    // file also counts as an error.
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "every line ends with CR LF";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    // Splits at the first '=', so a value may itself contain '='. Lines without '=' are ignored,
    // and a repeated key keeps its last value. Keys that never appear read back below as empty
    // strings through operator[].
    if (eq != std::string::npos) text[line.substr(0, eq)] = line.substr(eq + 1);
  }
  // PCR1_CONFIG points at the demo's settings file only while this function runs. open() therefore
  // has to happen here, before the guard restores the old value on return.
  const ScopedEnv config("PCR1_CONFIG", setup.settingsFile.string());
  auto c = std::make_unique<Connection>();
  c->setDatabase(text["SERVER NAME"]);
  c->setUserName(text["USER NAME"]);
  c->setPassword(text["PASSWORD"]);
  c->setParam("DEFAULT COMPANY", text["DEFAULT COMPANY"]);
  c->open();
  return c;
}

std::int64_t scalar(Connection& c, const std::string& sql) {
  Query q(c, sql);
  q.open();
  // An empty result reads as 0, so a zero-expecting rule also passes if its statement returns no
  // row. The COUNT and SUM forms used here always return one row.
  return q.eof() ? 0 : q.field(0).asInteger();
}

unsigned permissions(const fs::path& p) {
  struct stat st {};
  // Keeps only the nine permission bits, for example 0600 for owner read/write. A file that cannot
  // be stat'ed gives 0 and so fails any permission check.
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777U) : 0U;
}

// Every row of every table except the logins, whose hashes are salted at random.
std::string dump(const fs::path& dir) {
  // Builds a text image used only for equality. It walks schemas in kSchemas order, tables by name
  // and rows by rowid, with each value followed by '|'. Given the same seed, two builds produce
  // equal text.
  std::string out;
  for (const auto schema : kSchemas) {
    SqliteFile db(schemaFile(dir, schema), SqliteFile::Mode::ReadOnly);
    for (const auto& t : db.rows("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                 "AND name NOT IN ('DB_USER', 'DB_ROLE') ORDER BY name")) {
      out += "#" + t[0].asText() + "\n";
      for (const auto& row : db.rows("SELECT * FROM \"" + t[0].asText() + "\" ORDER BY rowid")) {
        for (const auto& v : row) out += v.asText() + "|";
        out += "\n";
      }
    }
  }
  return out;
}

} // namespace

// The static members are shared by every TEST_F of this suite, so no test may change the plant in
// a way that a later test would see.
class DemoPlantTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    root_ = freshTempDir();
    setup_ = setupDemo(root_ / "plant", smallDemo(7), kFastHash);
    db_ = connectAsDemo(setup_);
  }
  static void TearDownTestSuite() {
    // The connection is dropped before the directory is removed, so the database files are no
    // longer in use when they are deleted.
    db_.reset();
    fs::remove_all(root_);
  }

  static inline fs::path root_;
  static inline DemoSetup setup_;
  static inline std::unique_ptr<Connection> db_;
};

TEST_F(DemoPlantTest, BuildsACompletePlantWithTheRequestedDocuments) {
  EXPECT_TRUE(setup_.created);
  // checkPlant returns its problems as strings; an empty vector means the plant passed every
  // check.
  EXPECT_EQ(checkPlant(root_ / "plant"), std::vector<std::string>{});
  const DemoResult& r = setup_.result;
  EXPECT_EQ(r.date, DateTime::fromDate(2026, 6, 15));
  EXPECT_EQ(r.workstation, "ESTACAO DE TEST");
  EXPECT_EQ(r.slaughterDays, 4);
  EXPECT_EQ(r.documents, 200);
  EXPECT_EQ(r.documentsToday, 50);
  EXPECT_EQ(scalar(*db_, "SELECT COUNT(*) FROM VORTA_PEC.DIA"), 200);
  EXPECT_EQ(scalar(*db_, "SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE"), r.registrations);
  EXPECT_GT(r.registrationsToday, 0);
  // Fewer registrations than heads penned on the demo day means part of the day is left for the
  // operator to register.
  EXPECT_LT(r.registrationsToday, scalar(*db_, "SELECT SUM(C.QUANTIDADE) FROM VORTA_PEC.LOTE_ABATE_CURRAL C JOIN "
                                               "VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE "
                                               "WHERE L.DATA = '2026-06-15 00:00:00'"));
  EXPECT_GT(r.preSlaughterAnomalies, 0);
  EXPECT_GT(r.penRegistrations, 0);
  // Past days sit before the demo day and skip Sundays (14/06/2026 is one).
  EXPECT_EQ(scalar(*db_, "SELECT COUNT(DISTINCT DATA) FROM VORTA_PEC.LOTE_ABATE WHERE DATA IN "
                         "('2026-06-11 00:00:00', '2026-06-12 00:00:00', '2026-06-13 00:00:00')"),
            3);
  // Sequences continue after the seeded keys (read, not taken: the plant is shared).
  const auto last = [](const char* name) {
    return scalar(*db_,
                  std::string("SELECT LAST_NUMBER FROM VORTA_PEC.PCR1_SEQUENCES WHERE SEQUENCE_NAME = '") + name + "'");
  };
  // LAST_NUMBER must equal the largest seeded key, so the next value taken from the sequence
  // cannot collide with a seeded row.
  EXPECT_EQ(last("SQ_REGISTRO_ABATE"), scalar(*db_, "SELECT MAX(ID_REGISTRO_ABATE) FROM VORTA_PEC.REGISTRO_ABATE"));
  EXPECT_EQ(last("SQ_HISTORICO_ANOMALIA"),
            scalar(*db_, "SELECT MAX(ID_HISTORICO_ANOMALIA) FROM VORTA_PEC.HISTORICO_ANOMALIA"));
}

// Each statement counts the rows that break one rule of a consistent plant.
TEST_F(DemoPlantTest, EveryLotAndDayIsConsistent) {
  // For each lot, totals pen heads by the sex of the species of the received item: male M, female
  // F, and all heads T. Several rules reuse this.
  const std::string pens =
      "WITH P AS (SELECT C.ID_LOTE_ABATE,"
      " SUM(CASE WHEN E.SEXO = 'M' THEN C.QUANTIDADE ELSE 0 END) M,"
      " SUM(CASE WHEN E.SEXO = 'F' THEN C.QUANTIDADE ELSE 0 END) F, SUM(C.QUANTIDADE) T"
      " FROM VORTA_PEC.LOTE_ABATE_CURRAL C"
      " JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO"
      " JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"
      " GROUP BY C.ID_LOTE_ABATE) ";
  // SUBSTR is 1-based. A 14-character number yields characters 8 to 13, and a 16-character number
  // yields characters 10 to 15, so the last character is left out in both cases.
  const std::string shortCode = "CASE LENGTH(D.NUMERO_DIA) WHEN 14 THEN SUBSTR(D.NUMERO_DIA, 8, 6) "
                                "ELSE SUBSTR(D.NUMERO_DIA, 10, 6) END";
  // Joins document, GTA, reception and purchase order so a rule can reach the order's slaughter
  // date (DATA_ABATE) and company.
  const std::string documentPath =
      " FROM VORTA_PEC.DIA D"
      " JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA"
      " JOIN VORTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO"
      " JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO";
  // Every statement counts violations and must return 0. IS NOT is used instead of <> so that a
  // NULL from a LEFT JOIN with no match counts as a mismatch. In the sequence rule, MAXIMA is a
  // running head total per day and company in lot order. For example, lots of 10 and 5 heads own
  // the blocks 1–10 and 11–15.
  const std::vector<std::pair<const char*, std::string>> rules = {
      {"every lot has pens, and their heads are male or female",
       pens + "SELECT COUNT(*) FROM VORTA_PEC.LOTE_ABATE L LEFT JOIN P ON P.ID_LOTE_ABATE = L.ID_LOTE_ABATE "
              "WHERE P.T IS NULL OR P.T <> P.M + P.F OR P.T = 0"},
      {"the GTAs of a lot's receptions declare its heads per sex",
       pens + ", G AS (SELECT DISTINCT C.ID_LOTE_ABATE, G.* FROM VORTA_PEC.LOTE_ABATE_CURRAL C"
              " JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO"
              " JOIN VORTA_PEC.GTA G ON G.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO),"
              " S AS (SELECT ID_LOTE_ABATE, SUM(FAIXA1_M + FAIXA2_M + FAIXA3_M + FAIXA4_M + FAIXA5_M) M,"
              " SUM(FAIXA1_F + FAIXA2_F + FAIXA3_F + FAIXA4_F + FAIXA5_F) F FROM G GROUP BY ID_LOTE_ABATE)"
              " SELECT COUNT(*) FROM P LEFT JOIN S ON S.ID_LOTE_ABATE = P.ID_LOTE_ABATE"
              " WHERE S.M IS NOT P.M OR S.F IS NOT P.F"},
      {"a lot's pens come from its own order, dated as the lot",
       "SELECT COUNT(*) FROM VORTA_PEC.LOTE_ABATE L"
       " JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
       " JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE"
       " JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO"
       " JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"
       " WHERE R.ID_ORDEM_COMPRA_GADO <> L.ID_ORDEM_COMPRA_GADO OR O.DATA_ABATE <> L.DATA"},
      {"each document reaches exactly one lot through GTA, reception, item and pen, the one its GTA names",
       "SELECT COUNT(*) FROM VORTA_PEC.DIA D JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA"
       " LEFT JOIN (SELECT I.ID_RECEBIMENTO_GADO, MIN(C.ID_LOTE_ABATE) LO, MAX(C.ID_LOTE_ABATE) HI"
       " FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I JOIN VORTA_PEC.LOTE_ABATE_CURRAL C"
       " ON C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO GROUP BY I.ID_RECEBIMENTO_GADO) X"
       " ON X.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO"
       " WHERE X.LO IS NOT G.ID_LOTE_ABATE OR X.HI IS NOT G.ID_LOTE_ABATE"
       " OR D.NUMERO_DIA NOT GLOB '[1-9]*' OR LENGTH(D.NUMERO_DIA) NOT BETWEEN 14 AND 16"},
      {"short codes are unique among a day's documents not yet slaughtered",
       "SELECT COUNT(*) FROM (SELECT O.DATA_ABATE, " + shortCode + documentPath +
           " WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)"
           " GROUP BY 1, 2 HAVING COUNT(*) > 1)"},
      {"documents of past days are all slaughtered",
       "SELECT COUNT(*)" + documentPath +
           " WHERE O.DATA_ABATE < '2026-06-15 00:00:00'"
           " AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)"},
      {"registrations belong to their lot's day and company, inside the lot's block of sequences",
       pens +
           ", B AS (SELECT L.ID_LOTE_ABATE, L.DATA, O.CODIGO_EMPRESA, P.T,"
           " SUM(P.T) OVER (PARTITION BY L.DATA, O.CODIGO_EMPRESA ORDER BY L.SEQUENCIA ROWS UNBOUNDED PRECEDING) MAXIMA"
           " FROM VORTA_PEC.LOTE_ABATE L JOIN P ON P.ID_LOTE_ABATE = L.ID_LOTE_ABATE"
           " JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)"
           " SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R LEFT JOIN B ON B.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
           " WHERE B.ID_LOTE_ABATE IS NULL OR R.DATA_ABATE <> B.DATA OR R.CODIGO_EMPRESA <> B.CODIGO_EMPRESA"
           " OR R.SEQUENCIA_ABATE NOT BETWEEN B.MAXIMA - B.T + 1 AND B.MAXIMA"},
      {"sequences are unique per day and company",
       "SELECT COUNT(*) FROM (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE GROUP BY DATA_ABATE, CODIGO_EMPRESA, "
       "SEQUENCIA_ABATE HAVING COUNT(*) > 1)"},
      {"a document is registered at most once, in its own lot",
       "SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R JOIN VORTA_PEC.GTA G ON G.ID_GTA = "
       "(SELECT ID_GTA FROM VORTA_PEC.DIA D WHERE D.ID_DIA = R.ID_DIA) WHERE G.ID_LOTE_ABATE <> R.ID_LOTE_ABATE "
       "OR (SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE X WHERE X.ID_DIA = R.ID_DIA) > 1"},
      {"pre-slaughter anomalies are flagged and disqualify for the destination in force",
       "SELECT COUNT(*) FROM (SELECT D.DESCLASSIFICADO FLAG, H.MOTIVO_DESCLASSIFICACAO MOTIVO, G.ID_LOTE_ABATE"
       " FROM VORTA_PEC.HISTORICO_ANOMALIA_DIA H JOIN VORTA_PEC.DIA D ON D.ID_DIA = H.ID_DIA"
       " JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA UNION ALL"
       " SELECT G.DESCLASSIFICADO, H.MOTIVO_DESCLASSIFICACAO, G.ID_LOTE_ABATE"
       " FROM VORTA_PEC.HISTORICO_ANOMALIA_GTA H JOIN VORTA_PEC.GTA G ON G.ID_GTA = H.ID_GTA) A"
       " JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = A.ID_LOTE_ABATE"
       " LEFT JOIN VORTA_PEC.DESTINO_ABATE_MOTIVO M ON M.ID_DESTINO_ABATE = IFNULL(L.ID_DESTINO_REBAIXADO, "
       "L.ID_DESTINO_ABATE) AND M.MOTIVO_DESCLASSIFICACAO = A.MOTIVO"
       " WHERE A.FLAG IS NOT 1 OR M.DESCLASSIFICA IS NOT 1"},
      {"flagged documents and GTAs have their anomaly rows",
       "SELECT (SELECT COUNT(*) FROM VORTA_PEC.DIA D WHERE D.DESCLASSIFICADO = 1 AND NOT EXISTS"
       " (SELECT 1 FROM VORTA_PEC.HISTORICO_ANOMALIA_DIA H WHERE H.ID_DIA = D.ID_DIA))"
       " + (SELECT COUNT(*) FROM VORTA_PEC.GTA G WHERE G.DESCLASSIFICADO = 1 AND NOT EXISTS"
       " (SELECT 1 FROM VORTA_PEC.HISTORICO_ANOMALIA_GTA H WHERE H.ID_GTA = G.ID_GTA))"},
      {"anomaly history belongs to existing registrations and active motives",
       "SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA H"
       " LEFT JOIN VORTA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE"
       " LEFT JOIN VORTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = H.MOTIVO_DESCLASSIFICACAO"
       " WHERE R.ID_REGISTRO_ABATE IS NULL OR IFNULL(M.ATIVO, 1) <> 1 OR H.PONTO_CONTROLE NOT IN ('CAL', 'CUR')"},
      {"document ages fall in bands allowed for the species' gender",
       "SELECT COUNT(*) FROM VORTA_PEC.DIA D"
       " JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA"
       " JOIN VORTA_PEC.IDADE F ON IFNULL(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN("
       "   (SELECT O.DATA_ABATE FROM VORTA_PEC.RECEBIMENTO_GADO RG JOIN VORTA_PEC.ORDEM_COMPRA_GADO O"
       "    ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO WHERE RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO),"
       "   D.DATA_NASCIMENTO))) BETWEEN F.MESES_INICIO AND F.MESES_FIM"
       " WHERE NOT EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO I"
       "  JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"
       "  WHERE I.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO AND E.SEXO = D.SEXO AND ("
       "   NOT EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE X WHERE X.ID_GENERO = E.ID_GENERO) OR"
       "   EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE X WHERE X.ID_GENERO = E.ID_GENERO AND X.ID_IDADE = "
       "F.ID_IDADE)))"},
      {"every destination has its three traceability acronyms",
       "SELECT COUNT(*) FROM VORTA_PEC.DESTINO_ABATE D WHERE (SELECT COUNT(DISTINCT V.SIGLA) FROM "
       "VORTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE V WHERE V.ID_DESTINO_PROCEDENCIA = D.ID_DESTINO_ABATE"
       " AND V.SIGLA IN ('NR', 'SB', 'SB-EX')) <> 3"},
  };
  // Each failure is reported with the rule's description.
  for (const auto& [rule, sql] : rules) EXPECT_EQ(scalar(*db_, sql), 0) << rule;

  // What the demo day offers the operator.
  const std::vector<std::pair<const char*, std::string>> present = {
      {"documents of 14 and 16 characters", "SELECT COUNT(DISTINCT LENGTH(NUMERO_DIA)) FROM VORTA_PEC.DIA"},
      {"lots classified by document and by GTA",
       "SELECT COUNT(DISTINCT M.DESCLASSIFICA) FROM VORTA_PEC.LOTE_ABATE L JOIN VORTA_PEC.DESTINO_ABATE_MOTIVO M"
       " ON M.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE AND M.MOTIVO_DESCLASSIFICACAO = 'B#D.I.A.'"},
      {"pen registrations that differ from the document in sex",
       "SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_CURRAL C JOIN VORTA_PEC.DIA D ON D.ID_DIA = C.ID_DIA"
       " WHERE C.SEXO <> D.SEXO"},
  };
  for (const auto& [what, sql] : present) EXPECT_GE(scalar(*db_, sql), 1) << what;
  // The length rule above limits numbers to 14–16 characters, so 3 distinct lengths means 14, 15
  // and 16 all occur.
  EXPECT_EQ(scalar(*db_, present[0].second), 3);
  // COUNT DISTINCT ignores NULL, so 2 means both DESCLASSIFICA values occur among the lots'
  // destinations for that motive.
  EXPECT_EQ(scalar(*db_, present[1].second), 2);
}

// Seed 7 matches the fixture's plant and seed 8 differs from it. The dumps leave out the login
// tables because their hashes are salted.
TEST_F(DemoPlantTest, TheSameSeedGivesTheSamePlant) {
  const fs::path same = root_ / "same", other = root_ / "other";
  setupDemo(same, smallDemo(7), kFastHash);
  setupDemo(other, smallDemo(8), kFastHash);
  const std::string reference = dump(root_ / "plant");
  // Comparing with == inside EXPECT_TRUE means a failure reports no dump text.
  EXPECT_TRUE(dump(same) == reference);
  EXPECT_FALSE(dump(other) == reference);
}

TEST_F(DemoPlantTest, WrittenFilesOpenTheStationConnectionAndTheLayoutsRun) {
  EXPECT_EQ(permissions(setup_.connectionFile), 0600U);
  EXPECT_EQ(permissions(setup_.settingsFile), 0600U);
  const Settings settings = Settings::loadFile(setup_.settingsFile);
  ASSERT_TRUE(settings.rolePassword.has_value());
  // A role password must exist, and it must be exactly 29 characters long.
  EXPECT_EQ(settings.rolePassword->size(), 29U);
  for (const auto port : kDemoPrinterPorts)
    EXPECT_EQ(settings.portMap.at(std::string(port)),
              (root_ / "plant" / "printer" / (std::string(port) + ".txt")).string());

  // The connection was opened with DEFAULT COMPANY taken from the connection file, and the
  // database must report company 1.
  EXPECT_EQ(scalar(*db_, "SELECT GET_EMPRESA()"), 1);
  // Two scale parameter rows are expected for the 15-character upper-case workstation name.
  EXPECT_EQ(scalar(*db_, "SELECT COUNT(*) FROM VORTA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'ESTACAO DE TEST' "
                         "AND TIPO_LEITOR = 'L' AND TERMINAL_SEM_PORTA_SERIAL = 1 AND ATIVA_LEITOR_2 = 0"),
            2);

  // Each layout's statement, bound as the station binds it, returns every column its template
  // or its positional fields name.
  Query reg(*db_, "SELECT ID_REGISTRO_ABATE, CRACHA FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :D "
                  "AND CODIGO_EMPRESA = 1 ORDER BY SEQUENCIA_ABATE DESC");
  // Descending sequence order puts the demo day's highest registration first, and openLayout binds
  // its values from that row.
  reg.bindDate("D", DateTime::fromDate(2026, 6, 15)).open();
  ASSERT_FALSE(reg.eof());
  // Fetches an active layout's SQL by id and binds each named parameter from reg's first row or
  // from fixed values. Any other parameter name fails the test. The query is returned open on the
  // heap so its fields stay readable after the lambda returns.
  const auto openLayout = [&](int id) {
    Query layout(*db_, "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID AND ATIVO = 1");
    layout.bindInteger("ID", id).open();
    auto data = std::make_unique<Query>(*db_, layout.field(0).asText());
    for (const auto& name : data->parameterNames()) {
      if (name == "ID_REGISTRO_ABATE")
        data->bindFloat(name, reg.field(0).asFloat());
      else if (name == "CRACHA")
        data->bindText(name, reg.field(1).asText());
      else if (name == "DATA_ABATE")
        data->bindDate(name, DateTime::fromDate(2026, 6, 15));
      else if (name == "EMPRESA")
        data->bindFloat(name, 1);
      else
        ADD_FAILURE() << "layout " << id << " uses :" << name;
    }
    data->open();
    EXPECT_FALSE(data->eof()) << "layout " << id;
    return data;
  };

  // Layout 1 is the template layout: NOVO_LAYOUT must be 1, and each of the three label templates
  // is checked below.
  auto zpl = openLayout(1);
  Query templates(*db_, "SELECT LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI, NOVO_LAYOUT "
                        "FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1");
  templates.open();
  EXPECT_EQ(templates.field(3).asInteger(), 1);
  // Every <<NAME>> placeholder in a template must name a column of the layout's query, and each
  // template needs at least 8 placeholders.
  for (int i = 0; i < 3; ++i) {
    const std::string text = templates.field(i).asText();
    const std::regex placeholder("<<([A-Z_0-9]+)>>");
    int found = 0;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), placeholder); m != std::sregex_iterator();
         ++m, ++found)
      EXPECT_TRUE(zpl->hasField((*m)[1].str())) << (*m)[1].str();
    EXPECT_GE(found, 8);
  }
  // The sequence reaches the label as 4 characters, and the slaughter date as day/month/year.
  EXPECT_EQ(zpl->field("SEQUENCIA").asText().size(), 4U);
  EXPECT_EQ(zpl->field("DATA_ABATE").asText(), "15/06/2026");

  // Layout 2 is positional. Each field of type 'V' names, in CONTEUDO, a column the query must
  // return, and there must be at least 5 such fields.
  auto positional = openLayout(2);
  Query fields(*db_,
               "SELECT C.CONTEUDO FROM VORTA_VEN.LAYOUT_EXP_CAMPO C JOIN VORTA_VEN.LAYOUT_EXP_REGISTRO R "
               "ON R.ID_LAYOUT_EXP_REGISTRO = C.ID_LAYOUT_EXP_REGISTRO WHERE R.ID_LAYOUT_EXP = 2 AND C.TIPO = 'V'");
  int variables = 0;
  for (fields.open(); !fields.eof(); fields.next(), ++variables)
    EXPECT_TRUE(positional->hasField(fields.field(0).asText())) << fields.field(0).asText();
  EXPECT_GE(variables, 5);
  // Declared types choose the positional formatting: number mask for the sequence, date mask.
  EXPECT_TRUE(isIntegerField(positional->fieldType(0))) << positional->fieldName(0);
  EXPECT_EQ(positional->fieldType(1), FieldType::DateTime) << positional->fieldName(1);
}

// Uses its own TestPlant instead of the fixture's plant. Its settings carry the plant's own role
// password.
TEST(DemoPlantExistingTest, AnEmptyPlantIsFilledWithItsOwnRolePasswordAndOnlyOnce) {
  PCR1_SO_NA_PASTA();
  testsupport::TestPlant plant;
  writePlantSettings(plant.dir(), plant.rolePassword(), false);
  DemoOptions options = smallDemo(3);
  options.documents = 20;
  // No history days, so all 20 documents fall on the demo day.
  options.historyDays = 0;
  const DemoSetup setup = setupDemo(plant.dir(), options, kFastHash);
  // created is false because the plant directory already existed before setupDemo ran.
  EXPECT_FALSE(setup.created);
  auto c = connectAsDemo(setup);
  EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM VORTA_PEC.DIA"), 20);
  // A second fill of an already filled plant must throw, and the count check that follows proves
  // it added no rows.
  EXPECT_THROW(setupDemo(plant.dir(), options, kFastHash), DatabaseError);
  EXPECT_EQ(scalar(*c, "SELECT COUNT(*) FROM VORTA_PEC.DIA"), 20);
}

TEST_F(DemoPlantTest, ToolRejectsBadArgumentsAndReportsMissingObjects) {
  // The environment variable takes precedence over the build-time directory. Without a built tool
  // the test is skipped, not failed.
  const char* bin = std::getenv("PCR1_BIN_DIR") != nullptr ? std::getenv("PCR1_BIN_DIR") : PCR1_BUILD_BIN_DIR;
  const fs::path tool = bin != nullptr ? fs::path(bin) / "pcr1-plantdb" : fs::path();
  if (tool.empty() || !fs::exists(tool)) GTEST_SKIP() << "pcr1-plantdb not built";
  const std::string fresh = (root_ / "fresh").string(), plantDir = (root_ / "plant").string();
  // Each entry pairs the arguments with the expected exit status: 0 for help and for checking the
  // built plant, 1 for checking a plant that does not exist, and 2 for usage errors.
  const std::vector<std::pair<std::string, int>> cases = {
      {"--help", 0},
      {"", 2},
      {"frobnicate " + fresh, 2},
      {"demo", 2},
      {"demo " + fresh + " --documents -5", 2},
      {"demo " + fresh + " --documents", 2},
      {"demo " + fresh + " --date 31/02/2026", 2},
      {"demo " + fresh + " --bogus 1", 2},
      {"user " + fresh + " --user X", 2},
      {"check " + fresh, 1},
      {"check " + plantDir, 0},
  };
  for (const auto& [args, status] : cases) {
    // Output is discarded, and only the exit status is checked.
    const int rc = std::system((tool.string() + " " + args + " >/dev/null 2>&1").c_str());
    // A process ended by a signal has no exit status to compare, so the test stops there.
    ASSERT_TRUE(WIFEXITED(rc)) << args;
    EXPECT_EQ(WEXITSTATUS(rc), status) << args;
  }
  // No case, not even a rejected demo or user command, may create the fresh directory.
  EXPECT_FALSE(fs::exists(fresh)) << "a refused command creates nothing";
}
