/*
 * Builds and fills per-test plant databases on one of two engines, chosen by PCR1_TEST_ENGINE. On
 * the embedded engine, a template plant is created once per process. Each TestPlant copies its
 * schema files into its own temporary folder and opens them lazily through db(). On the server,
 * every TestPlant works against a model database made once under a server-wide advisory lock, with
 * the model's secrets read back from a table. exec, query and scalar send SQL to whichever engine
 * is active. The row builders (insert, nextId, addCompany, addLot and the rest) sit on top of
 * query, so they work unchanged on both engines.
 */
#include "support/TestPlant.h"

#include "database/PasswordHash.h"
#include "database/plant/Plant.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/postgres/PgLink.h"
#include "database/sqlite/PlantRoutineRegistration.h"
#include "database/sqlite/SqliteFunctions.h"
#include "support/BancoServidorDeTeste.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

namespace pcr1::testsupport {

namespace fs = std::filesystem;
using database::Value;

namespace {

// One iteration count shared by the embedded template and the server model, so both hash the login
// password the same way.
constexpr int kHashIterations = 1000;

// Test code names tables and columns; still, nothing but a plain name goes into the text.
bool isName(std::string_view s, bool qualified) {
  // An empty name is rejected before the scan, because the front() and back() checks below need at
  // least one character.
  if (s.empty()) return false;
  int dots = 0;
  for (const char c : s) {
    if (c == '.')
      ++dots;
    else if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_')
      return false;
  }
  // A qualified name needs exactly one dot, at neither end: "VORTA_PEC.GTA" passes, while ".GTA",
  // "A." and "A.B.C" fail. An unqualified name needs no dot at all.
  return dots == (qualified ? 1 : 0) && s.front() != '.' && s.back() != '.';
}

void requireName(std::string_view s, bool qualified) {
  // Throws instead of returning, so insert and nextId never format a rejected name into SQL.
  if (!isName(s, qualified)) throw std::invalid_argument(fmt::format("not a plain name: '{}'", s));
}

bool sameName(const std::string& a, const std::string& b) {
  // The two-range std::equal returns false when the lengths differ, and otherwise compares letters
  // case-insensitively, so "codigo_empresa" matches "CODIGO_EMPRESA".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

// Defaults first, then every override replacing the default of the same column.
Row merged(Row defaults, const Row& overrides) {
  // Each override is matched by case-insensitive name. A match keeps the default's position and
  // spelling and takes the new value, and an unmatched column is appended: defaults {A=0,B=0} with
  // overrides {b=1,C=2} give {A=0,B=1,C=2}.
  for (const auto& [column, value] : overrides) {
    auto it = std::find_if(defaults.begin(), defaults.end(),
                           [&column = column](const auto& p) { return sameName(p.first, column); });
    if (it != defaults.end())
      it->second = value;
    else
      defaults.emplace_back(column, value);
  }
  return defaults;
}

// Keeps only the calendar date in ISO form and drops any time of day.
std::string storageDay(const database::DateTime& d) { return d.date().toIso(); }

} // namespace

namespace {

// Building a plant runs the whole DDL over seven files; tests copy one built per process.
struct TemplatePlant {
  // Folder holding the plant; its parent is the mkdtemp folder, and the destructor removes that
  // parent as a whole.
  fs::path dir;
  // Random secrets made once per process; every embedded TestPlant copied from this template takes
  // them as its own password and role password.
  std::string password = database::randomSecret(16);
  std::string rolePassword = database::randomSecret(29);

  TemplatePlant() {
    std::string pattern = (fs::temp_directory_path() / "pcr1-template-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX inside pattern's buffer, so pattern then names the folder it
    // created.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = fs::path(pattern) / "plant";
    database::plant::InitOptions options;
    options.rolePassword = rolePassword;
    options.userName = "TESTE";
    options.password = password;
    options.hashIterations = kHashIterations;
    database::plant::createPlant(dir, options);
  }
  ~TemplatePlant() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor that runs
    // at process exit.
    fs::remove_all(dir.parent_path(), ec);
  }
};

const TemplatePlant& templatePlant() {
  // Function-local static, built on first use only; only embedded-engine plants call it, so a
  // server run never builds it.
  static const TemplatePlant instance;
  return instance;
}

// On the server every test process copies one model database, made by the first process that
// needs it (the others wait on a lock of the server) and kept for the server's life. Its secrets
// are kept beside it, on the private server only the test run can reach.
constexpr const char* kModelo = "pcr1_modelo_teste";
// Every process uses the same key, so they all contend for one server-wide advisory lock while the
// model is checked or built.
constexpr long long kTravaDoModelo = 0x7063'7231'7465;

struct ModeloServidor {
  std::string password, rolePassword;
};

const ModeloServidor& modeloServidor() {
  // Runs once per process and yields the model's secrets, whether this process built the model or
  // found it already built.
  static const ModeloServidor modelo = [] {
    const auto servidor = BancoServidorDeTeste::servidorDeTeste();
    if (!servidor)
      throw std::runtime_error("PCR1_TEST_ENGINE=postgres needs PCR1_TEST_POSTGRES (scripts/with-private-postgres)");
    database::postgres::PgLink admin(*servidor, {});
    // Blocks until no other process holds the lock, so only one process at a time can find the
    // secrets table empty and build the model.
    admin.executa(fmt::format("SELECT pg_advisory_lock({})", kTravaDoModelo));
    admin.executa(
        "CREATE TABLE IF NOT EXISTS public.pcr1_segredos_de_teste (senha text NOT NULL, papel text NOT NULL)");
    auto linhas = admin.consulta("SELECT senha, papel FROM public.pcr1_segredos_de_teste");
    // An empty table means the model does not exist yet. Secrets are stored only after the model
    // is built and granted, so finding a row means the model is ready.
    if (linhas.empty()) {
      ModeloServidor novo{database::randomSecret(16), database::randomSecret(29)};
      admin.executa(fmt::format("CREATE DATABASE {} ENCODING 'UTF8' TEMPLATE template0", kModelo));
      database::plant::InitOptions options;
      options.rolePassword = novo.rolePassword;
      options.userName = "TESTE";
      options.password = novo.password;
      options.hashIterations = kHashIterations;
      std::string endereco = *servidor;
      const auto barra = endereco.find('/', std::string("postgresql://").size());
      const auto fim = endereco.find('?', barra);
      endereco.replace(barra + 1, (fim == std::string::npos ? endereco.size() : fim) - barra - 1, kModelo);
      database::plant::criaPlantaServidor(endereco, {}, options);
      // Tests set their rows up through the station's connection as well as through exec(); the
      // least privileges of a real plant are checked by the server plant's own tests.
      database::postgres::PgLink modelo(endereco, {});
      const std::string esquemas = "vorta, vorta_pec, vorta_ven, vorta_pcp, vorta_mat, vorta_fis, vorta_fro";
      // The grant covers tables that already exist, and the default privileges cover tables
      // created later, in every listed schema.
      modelo.executa("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + esquemas + " TO vorta_user");
      modelo.executa("ALTER DEFAULT PRIVILEGES IN SCHEMA " + esquemas +
                     " GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO vorta_user");
      const Value segredos[] = {Value(novo.password), Value(novo.rolePassword)};
      admin.consulta("INSERT INTO public.pcr1_segredos_de_teste (senha, papel) VALUES ($1, $2)", segredos);
      // Re-read so the return below takes the secrets from the table the same way on both paths.
      linhas = admin.consulta("SELECT senha, papel FROM public.pcr1_segredos_de_teste");
    }
    // Released only after the secrets row exists, so a process that was waiting then finds the
    // finished model.
    admin.executa(fmt::format("SELECT pg_advisory_unlock({})", kTravaDoModelo));
    // Only the first row is read.
    return ModeloServidor{linhas.at(0).at(0).asText(), linhas.at(0).at(1).asText()};
  }();
  return modelo;
}

// ?1..?n (the embedded engine's numbered parameters) as the server writes them.
std::string paraOServidor(const std::string& sql) {
  // Copies the text, leaving '...' and "..." literals unchanged. Outside them, "?N" becomes "$N"
  // and each bare "?" takes the next number of its own count: "A = ?2 AND B = ? AND C = '?'"
  // becomes "A = $2 AND B = $1 AND C = '?'".
  std::string out;
  out.reserve(sql.size());
  char aspas = 0;
  int anonimos = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (aspas != 0) {
      // A literal closes only on the character that opened it, so a double quote inside '...'
      // stays plain text.
      if (c == aspas) aspas = 0;
    } else if (c == '\'' || c == '"') {
      aspas = c;
    } else if (c == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])) != 0) {
      // Only the '?' is replaced; the digits after it are copied unchanged on the following
      // iterations.
      out += '$';
      continue;
    } else if (c == '?') {
      out += '$' + std::to_string(++anonimos);
      continue;
    }
    out += c;
  }
  return out;
}

} // namespace

// True only for the exact value "postgres"; an unset variable or any other value selects the
// embedded engine.
bool motorServidor() {
  const char* motor = std::getenv("PCR1_TEST_ENGINE");
  return motor != nullptr && std::string_view(motor) == "postgres";
}

TestPlant::TestPlant() {
  std::string pattern = (fs::temp_directory_path() / "pcr1-plant-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // The folder is made on both engines; on the server it stays empty but still gives dir() a
  // private place, such as the one a fixture writes its settings file into.
  dir_ = pattern;
  if (motorServidor()) {
    try {
      const ModeloServidor& modelo = modeloServidor();
      password_ = modelo.password;
      rolePassword_ = modelo.rolePassword;
      // modeloServidor() has already thrown if servidorDeTeste() was empty, so this dereference
      // comes after a successful check.
      banco_ = std::make_unique<BancoServidorDeTeste>(*BancoServidorDeTeste::servidorDeTeste(), kModelo);
    } catch (...) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
      throw;
    }
    return;
  }
  const TemplatePlant& model = templatePlant();
  password_ = model.password;
  rolePassword_ = model.rolePassword;
  try {
    // Copying every schema file of the template gives each test the same freshly built plant
    // without running the DDL again.
    for (const auto schema : database::plant::kSchemas)
      fs::copy_file(database::plant::schemaFile(model.dir, schema), database::plant::schemaFile(dir_, schema));
  } catch (...) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    throw;
  }
}

TestPlant::~TestPlant() {
  // The sqlite handle is closed before the folder holding its attached files is removed. pg_ is
  // reset before banco_, so the superuser link closes before banco_ is destroyed.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  pg_.reset();
  banco_.reset();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string TestPlant::database() const { return banco_ ? banco_->endereco() : dir_.string(); }

std::string TestPlant::connectionText(std::optional<int> company) const {
  // The role password is not part of this text, unlike in connect().
  std::string text = "SERVER NAME=" + database() + "\r\nUSER NAME=" + userName_ + "\r\nPASSWORD=" + password_;
  if (company) text += "\r\nDEFAULT COMPANY=" + std::to_string(*company);
  return text;
}

// Uses the password and role password the template or model was created with, and calls open()
// before returning.
std::unique_ptr<database::Connection> TestPlant::connect(int company) const {
  auto connection = std::make_unique<database::Connection>();
  connection->setDatabase(database());
  connection->setUserName(userName_);
  connection->setPassword(password_);
  connection->setRolePassword(rolePassword_);
  connection->setParam("DEFAULT COMPANY", std::to_string(company));
  connection->open();
  return connection;
}

void TestPlant::closeDb() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  // Reset to null so the next db() call opens and attaches the files again.
  db_ = nullptr;
}

sqlite3* TestPlant::db() {
  if (banco_) throw std::logic_error("db() is the embedded engine's; this plant is on the server");
  if (db_ != nullptr) return db_;
  // The main database is a private in-memory one; the plant's data lives only in the schema files
  // attached below.
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can leave a handle allocated even when it fails, so that handle is closed
    // before throwing.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the test plant");
  }
  // Waits up to 10 seconds for locks that other connections on the same files hold, such as those
  // from connect(), instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 10'000);
  for (const auto schema : database::plant::kSchemas) {
    const Value file[] = {Value(database::plant::schemaFile(dir_, schema).string())};
    // The file path is bound as a parameter; the schema name is formatted in and comes from
    // kSchemas.
    database::sqlite::queryRows(db_, fmt::format("ATTACH DATABASE ?1 AS {}", schema), file);
  }
  // Registered after the attaches and on this handle, so SQL run through exec() and query() can
  // call the plant routines.
  database::sqlite::registerPlantRoutines(db_);
  return db_;
}

void TestPlant::exec(const std::string& sql) {
  if (banco_) {
    // The superuser link opens on first use and is then reused. exec passes its SQL untranslated,
    // so only query() rewrites the ?N placeholders.
    if (!pg_) pg_ = std::make_unique<database::postgres::PgLink>(banco_->endereco(), database::postgres::Login{});
    pg_->executa(sql);
    return;
  }
  char* err = nullptr;
  // sqlite3_exec runs every statement in the text in turn.
  if (sqlite3_exec(db(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // Falls back to the handle's message when sqlite3_exec gave none.
    const std::string msg = err != nullptr ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw std::runtime_error(msg + " in: " + sql);
  }
}

std::vector<std::vector<Value>> TestPlant::query(const std::string& sql, const std::vector<Value>& params) {
  if (banco_) {
    if (!pg_) pg_ = std::make_unique<database::postgres::PgLink>(banco_->endereco(), database::postgres::Login{});
    // Placeholders are rewritten to $N before the server sees the SQL.
    return pg_->consulta(paraOServidor(sql), params);
  }
  return database::sqlite::queryRows(db(), sql, params);
}

Value TestPlant::scalar(const std::string& sql, const std::vector<Value>& params) {
  const auto rows = query(sql, params);
  // Returns a null Value both when there is no row and when the first row has no columns.
  return rows.empty() || rows[0].empty() ? Value() : rows[0][0];
}

void TestPlant::insert(const std::string& table, const Row& row) {
  // The table must be SCHEMA.TABLE and every column a bare name; both are checked before any SQL
  // is built.
  requireName(table, true);
  std::string columns, marks;
  std::vector<Value> values;
  for (const auto& [column, value] : row) {
    requireName(column, false);
    if (!values.empty()) {
      columns += ", ";
      marks += ", ";
    }
    columns += column;
    // Marks follow the column order, so columns A and B give "?1, ?2", which query() turns into
    // $1, $2 on the server.
    marks += "?" + std::to_string(values.size() + 1);
    // On the embedded engine a DateTime is stored as its ISO text; on the server the Value is
    // passed as it is.
    values.push_back(value.type() == Value::Type::DateTime && !banco_ ? Value(value.asDateTime().toIso()) : value);
  }
  query(fmt::format("INSERT INTO {} ({}) VALUES ({})", table, columns, marks), values);
}

std::int64_t TestPlant::nextId(const std::string& table, const std::string& column) {
  requireName(table, true);
  requireName(column, false);
  // COALESCE turns the MAX of an empty table into 0, so the first id is 1; with ids 1 and 7
  // present, it gives 8.
  return scalar(fmt::format("SELECT COALESCE(MAX({}), 0) + 1 FROM {}", column, table)).asInteger();
}

void TestPlant::addCompany(int codigoEmpresa, const Row& parametros) {
  // The company row goes in first, then its parameters row with the same code.
  insert("VORTA_FIS.EMPRESA", {{"CODIGO_EMPRESA", codigoEmpresa}, {"CGC", "12.345.678/0001-90"}});
  insert("VORTA_PEC.PARAMETROS", merged({{"CODIGO_EMPRESA", codigoEmpresa},
                                         {"UTILIZA_SEQ_ESCALA_ABATE", 0},
                                         {"PERMITE_ALTERAR_SEQ_ABATE", 0},
                                         {"PONTO_LEITURA_CRACHA_RASTREAB", 2},
                                         {"METODO_IDENTIFICA_ANIMAL_ABATE", "C"},
                                         {"MODO_DESCLASSIFICACAO_RASTREAB", 1},
                                         {"LIMPA_BRINCO_PRIMEIRO_PONTO", 0},
                                         {"OBRIGA_RACA_PRIMEIRO_PONTO", 0},
                                         {"INFORMA_GENERO_PRIMEIRO_PONTO", 0},
                                         {"TOLERANCIA_MES", 0},
                                         {"UTILIZA_TOLERANCIA_DESCL_IDADE", 0},
                                         {"INFORMAR_VEICULO_PONTO1", 0},
                                         {"EXIBIR_QUADRO_PONTO1", 0},
                                         {"NAO_ALTERA_CLASSIF_PONTO_ANT", 0},
                                         {"IMPRIMIR_ETIQUETA_COURO_P1", 0},
                                         {"CADASTRAR_GTA_LOTE_ABATE", 0},
                                         {"ABATE_GENERO_NAO_NEGOCIADO", 1}},
                                        parametros));
}

void TestPlant::setConfig(const Row& columns) {
  // Every row is deleted first, so the table holds a single row after the insert.
  exec("DELETE FROM VORTA.CONFIG_VORTA");
  insert("VORTA.CONFIG_VORTA",
         merged({{"BUSCAR_SEQ_RASTREABILIDADE", 0}, {"TIPO_SEQUENCIA_ABATE", "E"}, {"CODIGO_PAIS_EMPRESA", "1058"}},
                columns));
}

void TestPlant::addWorkstation(const std::string& estacao, int codigoEmpresa, const Row& columns) {
  insert("VORTA_PCP.PARAMETRO_BALANCA", merged({{"ESTACAO", estacao},
                                                {"CODIGO_EMPRESA", codigoEmpresa},
                                                {"TIPO_LEITOR", "L"},
                                                {"TERMINAL_SEM_PORTA_SERIAL", 1},
                                                {"ATIVA_LEITOR_2", 0},
                                                {"RESOLUCAO_IMPRESSORA_ZEBRA", "1"}},
                                               columns));
}

std::int64_t TestPlant::addSpecies(const std::string& descricao, const std::string& sexo) {
  const std::int64_t id = nextId("VORTA_PEC.ESPECIE_GADO", "ID_ESPECIE_GADO");
  insert(
      "VORTA_PEC.ESPECIE_GADO",
      {{"ID_ESPECIE_GADO", Value(static_cast<long long>(id))}, {"DESCRICAO", descricao}, {"SEXO", sexo}, {"ATIVO", 1}});
  return id;
}

std::int64_t TestPlant::speciesOfSex(const std::string& sexo) {
  const Value found =
      scalar("SELECT MIN(ID_ESPECIE_GADO) FROM VORTA_PEC.ESPECIE_GADO WHERE SEXO = ?1 AND ATIVO = 1", {Value(sexo)});
  // MIN picks the lowest active id of that sex; a null result means none exists, so one is added.
  if (!found.isNull()) return found.asInteger();
  // Any sex other than "F" gets the description "BOI".
  return addSpecies(sexo == "F" ? "VACA" : "BOI", sexo);
}

LotIds TestPlant::addLot(const LotOptions& options) {
  auto id = [](std::int64_t v) { return Value(static_cast<long long>(v)); };
  const std::string day = storageDay(options.date);
  LotIds ids;
  // An explicit speciesId wins; otherwise the lot uses an active species of the requested sex,
  // created if needed.
  ids.species = options.speciesId ? *options.speciesId : speciesOfSex(options.sex);

  // Rows go in parent first: order, lot, reception, item, pen, GTA, then the DIA documents. Each
  // id comes from nextId just before its own insert and is passed on to the child rows.
  ids.order = nextId("VORTA_PEC.ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_GADO");
  insert("VORTA_PEC.ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", id(ids.order)},
                                         {"CODIGO_EMPRESA", options.company},
                                         {"DATA_ABATE", day},
                                         {"IMPRIMIR_ETIQUETA_COURO", 0}});

  ids.lot = nextId("VORTA_PEC.LOTE_ABATE", "ID_LOTE_ABATE");
  // NUMERO_LOTE repeats the lot id; ID_DESTINO_ABATE stays null unless destinationId is set.
  insert("VORTA_PEC.LOTE_ABATE", {{"ID_LOTE_ABATE", id(ids.lot)},
                                  {"ID_ORDEM_COMPRA_GADO", id(ids.order)},
                                  {"DATA", day},
                                  {"SEQUENCIA", options.sequence},
                                  {"NUMERO_LOTE", id(ids.lot)},
                                  {"RASTREADO", 1},
                                  {"ID_DESTINO_ABATE", options.destinationId ? id(*options.destinationId) : Value()}});

  ids.reception = nextId("VORTA_PEC.RECEBIMENTO_GADO", "ID_RECEBIMENTO_GADO");
  insert("VORTA_PEC.RECEBIMENTO_GADO",
         {{"ID_RECEBIMENTO_GADO", id(ids.reception)}, {"ID_ORDEM_COMPRA_GADO", id(ids.order)}});

  ids.item = nextId("VORTA_PEC.ITEM_RECEBIMENTO_GADO", "ID_ITEM_RECEBIMENTO_GADO");
  insert("VORTA_PEC.ITEM_RECEBIMENTO_GADO", {{"ID_ITEM_RECEBIMENTO_GADO", id(ids.item)},
                                             {"ID_RECEBIMENTO_GADO", id(ids.reception)},
                                             {"ID_ESPECIE_GADO", id(ids.species)}});

  ids.pen = nextId("VORTA_PEC.LOTE_ABATE_CURRAL", "ID_LOTE_ABATE_CURRAL");
  insert("VORTA_PEC.LOTE_ABATE_CURRAL", {{"ID_LOTE_ABATE_CURRAL", id(ids.pen)},
                                         {"ID_LOTE_ABATE", id(ids.lot)},
                                         {"ID_ITEM_RECEBIMENTO_GADO", id(ids.item)},
                                         {"QUANTIDADE", options.heads},
                                         {"CURRAL", options.pen}});

  ids.gta = nextId("VORTA_PEC.GTA", "ID_GTA");
  // Any sex but "F" counts as male, so the heads go into FAIXA1_M; for "F" they go into FAIXA1_F
  // and the other column is 0.
  const bool male = options.sex != "F";
  insert("VORTA_PEC.GTA", {{"ID_GTA", id(ids.gta)},
                           {"ID_RECEBIMENTO_GADO", id(ids.reception)},
                           {"ID_LOTE_ABATE", id(ids.lot)},
                           {"DESCLASSIFICADO", 0},
                           {"FAIXA1_M", male ? options.heads : 0},
                           {"FAIXA1_F", male ? 0 : options.heads}});

  // documentCounter_ belongs to this TestPlant and is never reset, so numbers keep growing across
  // calls: two documents give "105000000000001" and "105000000000002", and the next lot starts at
  // "105000000000003".
  for (int i = 0; i < options.documents; ++i) {
    // 15 characters; characters 10 to 15 (the short code) stay unique within the plant.
    const std::string numero = fmt::format("10500000{:07d}", ++documentCounter_);
    const std::int64_t idDia = nextId("VORTA_PEC.DIA", "ID_DIA");
    insert("VORTA_PEC.DIA", {{"ID_DIA", id(idDia)},
                             {"ID_GTA", id(ids.gta)},
                             {"NUMERO_DIA", numero},
                             {"SEXO", options.sex},
                             {"IDADE_MESES", 24},
                             {"DESCLASSIFICADO", 0}});
    // Ids and numbers are pushed together, so the two vectors stay index-aligned.
    ids.documents.push_back(idDia);
    ids.numbers.push_back(numero);
  }
  return ids;
}

} // namespace pcr1::testsupport
