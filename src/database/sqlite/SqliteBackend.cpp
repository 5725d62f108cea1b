// SQLite implementation of the engine seam: the plant's empty transaction file as the main
// database, every schema file of the plant folder attached under its schema's name.

#include "database/Backend.h"
#include "database/DatabaseError.h"
#include "database/ExcertoDaEntrada.h"
#include "database/PrazoConsulta.h"
#include "database/engine/PlantDialect.h"
#include "database/engine/Utf8Text.h"
#include "database/plant/Plant.h"
#include "database/postgres/ListaDeSelecao.h"
#include "database/sqlite/ArquivosDaPlanta.h"
#include "database/sqlite/CaseFunctionRegistration.h"
#include "database/sqlite/ColumnLimits.h"
#include "database/sqlite/DateArithmetic.h"
#include "database/sqlite/OracleFunctionRegistration.h"
#include "database/sqlite/PlantRoutineRegistration.h"
#include "database/sqlite/ResultColumnName.h"
#include "database/sqlite/SessionRoutines.h"
#include "database/sqlite/SpaceReserve.h"
#include "database/sqlite/SqliteColumnType.h"
#include "database/sqlite/SqliteFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>

namespace pcr1::database {

namespace {

// Longer than the longest a station holds the write lock: a confirmation waits for the
// traceability service for at most 12 s (see kPrazoCorrelacionamento) before it commits or rolls
// back, and another station must wait that out instead of failing.
constexpr int kBusyTimeoutMs = 20'000;
constexpr std::size_t kMaxIdleStatements = 256;
// Statement texts whose translation into SQLite's dialect is kept. A station uses a few hundred;
// a plant that makes texts on the fly (values written into them) only starts over now and then.
constexpr std::size_t kMaxTranslations = 4096;
// Page cache per schema file, in KiB (SQLite allocates it as pages are read). A year of
// registrations and millions of documents keep their index pages in memory this way.
constexpr int kCacheKiB = 65'536;

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The raw connection and its pool of idle prepared statements. Shared by the backend and the
// statements it made, so a statement finishing after the connection closed is still safe.
// What a prepared statement's text fixes: its columns' declared types and names, and its
// parameters. Kept with an idle statement, since working them out again on every reuse cost more
// than running the statement.
struct StatementShape {
  std::vector<std::string> names;
  std::vector<FieldType> declared;
  std::vector<std::string> columnNames;
};

struct IdleStatement {
  sqlite3_stmt* stmt;
  StatementShape shape;
};

struct Database {
  sqlite3* db = nullptr;
  std::multimap<std::string, IdleStatement> idle;
  std::size_t idleCount = 0;
  sqlite::SequencesTaken sequencesTaken;
  sqlite::ColumnLimits limits;
  std::unique_ptr<sqlite::RoutineStatements> routineStatements;
  std::unordered_map<std::string, std::string> translations;

  // The plant dialect's text in SQLite's: translated once per text on this connection.
  const std::string& translated(const std::string& sql) {
    if (auto it = translations.find(sql); it != translations.end()) return it->second;
    if (translations.size() >= kMaxTranslations) translations.clear();
    std::string text = sqlite::rewriteDateArithmetic(engine::translatePlantSql(sql, engine::TargetEngine::Embedded));
    return translations.emplace(sql, std::move(text)).first->second;
  }

  ~Database() {
    for (auto& [sql, kept] : idle) sqlite3_finalize(kept.stmt);
    routineStatements.reset();
    sqlite3_close_v2(db);
  }

  [[noreturn]] void fail(std::string_view context) const {
    throw DatabaseError(context.empty() ? std::string(sqlite3_errmsg(db))
                                        : fmt::format("{}: {}", context, sqlite3_errmsg(db)));
  }

  void exec(std::string_view sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err != nullptr ? err : sqlite3_errmsg(db);
      sqlite3_free(err);
      throw DatabaseError(msg);
    }
  }
};

class SqliteStatement final : public StatementBackend {
public:
  SqliteStatement(std::shared_ptr<Database> database, std::string sql)
      : database_(std::move(database)), sql_(std::move(sql)) {
    auto it = database_->idle.find(sql_);
    if (it != database_->idle.end()) {
      stmt_ = it->second.stmt;
      shape_ = std::move(it->second.shape);
      database_->idle.erase(it);
      --database_->idleCount;
      return;
    }
    {
      const char* tail = nullptr;
      const std::string& text = database_->translated(sql_);
      int rc = sqlite3_prepare_v3(database_->db, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                  &stmt_, &tail);
      // A statement the translation could not follow runs as written (SQLite's own + - and /),
      // and when that fails too, its message is about the text the user wrote.
      if (rc != SQLITE_OK && text != sql_)
        rc = sqlite3_prepare_v3(database_->db, sql_.c_str(), static_cast<int>(sql_.size()), SQLITE_PREPARE_PERSISTENT,
                                &stmt_, &tail);
      if (rc != SQLITE_OK) database_->fail("");
      if (stmt_ == nullptr) throw DatabaseError("Empty statement");
      if (tail != nullptr && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        sqlite3_finalize(stmt_);
        throw DatabaseError("Only one statement may be run at a time");
      }
    }
    // Declared types are fixed once prepared; reading them per row cost more than the lookup.
    const int columns = sqlite3_column_count(stmt_);
    shape_.declared.reserve(static_cast<std::size_t>(columns));
    shape_.columnNames.reserve(static_cast<std::size_t>(columns));
    // A column named by its expression is named by the expression as written, not as translated.
    const std::string& translated = database_->translated(sql_);
    std::vector<std::string> asTranslated, asWritten;
    if (translated != sql_) {
      asTranslated = postgres::itensDaListaDeSelecao(translated);
      asWritten = postgres::itensDaListaDeSelecao(sql_);
      if (asTranslated.size() != static_cast<std::size_t>(columns) || asWritten.size() != asTranslated.size())
        asTranslated.clear();
    }
    for (int c = 0; c < columns; ++c) {
      shape_.declared.push_back(sqlite::fieldTypeOfDeclaration(sqlite3_column_decltype(stmt_, c)));
      std::string name = sqlite3_column_name(stmt_, c);
      if (!asTranslated.empty() && name == asTranslated[static_cast<std::size_t>(c)])
        name = engine::utf8Upper(asWritten[static_cast<std::size_t>(c)]);
      shape_.columnNames.push_back(sqlite::resultColumnName(name, sql_));
    }
    const int n = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= n; ++i) {
      const char* raw = sqlite3_bind_parameter_name(stmt_, i);
      if (raw == nullptr) continue;
      const std::string_view name = std::string_view(raw).substr(1);
      const bool known = std::any_of(shape_.names.begin(), shape_.names.end(),
                                     [&](const std::string& x) { return equalsNoCase(x, name); });
      if (!known) shape_.names.emplace_back(name);
    }
  }

  ~SqliteStatement() override {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (database_->idleCount < kMaxIdleStatements) {
      database_->idle.emplace(std::move(sql_), IdleStatement{stmt_, std::move(shape_)});
      ++database_->idleCount;
    } else {
      sqlite3_finalize(stmt_);
    }
  }

  const std::vector<std::string>& parameterNames() const override { return shape_.names; }

  void bind(std::string_view name, const Value& v) override {
    const int n = sqlite3_bind_parameter_count(stmt_);
    bool found = false;
    for (int i = 1; i <= n; ++i) {
      const char* raw = sqlite3_bind_parameter_name(stmt_, i);
      if (raw == nullptr || !equalsNoCase(std::string_view(raw).substr(1), name)) continue;
      found = true;
      int rc = SQLITE_OK;
      switch (v.type()) {
      case Value::Type::Null: rc = sqlite3_bind_null(stmt_, i); break;
      case Value::Type::Integer: rc = sqlite3_bind_int64(stmt_, i, v.asInteger()); break;
      case Value::Type::Float: rc = sqlite3_bind_double(stmt_, i, v.asFloat()); break;
      case Value::Type::Text:
        // The plant's engine keeps no empty text: an empty value is NULL, as on the server.
        if (v.textIf()->empty()) {
          rc = sqlite3_bind_null(stmt_, i);
          break;
        }
        [[fallthrough]];
      case Value::Type::DateTime: {
        const std::string s = v.asText();
        rc = sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
      }
      }
      if (rc != SQLITE_OK) database_->fail("bind");
    }
    if (!found) throw DatabaseError(fmt::format("Parameter '{}' not found", name));
  }

  bool step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
      changes_ = sqlite3_changes64(database_->db);
      return false;
    }
    const std::string msg = sqlite3_errmsg(database_->db);
    sqlite3_reset(stmt_);
    throw DatabaseError(msg);
  }

  int columnCount() const override { return sqlite3_column_count(stmt_); }
  std::string columnName(int c) const override { return shape_.columnNames.at(static_cast<std::size_t>(c)); }

  FieldType columnType(int c) const override {
    const FieldType declared = shape_.declared.at(static_cast<std::size_t>(c));
    if (declared != FieldType::Unknown) return declared;
    switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER: return FieldType::Int64;
    case SQLITE_FLOAT: return FieldType::Float;
    case SQLITE_TEXT:
      // Dates travel as their storage text; a computed one (TRUNC, NVL, ADD_MONTHS of a date,
      // date arithmetic, a date parameter read back) is still a date. TO_CHAR marks its text.
      return sqlite::isDateText(sqlite3_column_value(stmt_, c)) ? FieldType::DateTime : FieldType::Text;
    default: return FieldType::Unknown;
    }
  }

  Value column(int c) const override {
    return sqlite::valueForField(sqlite::fromSqlite(sqlite3_column_value(stmt_, c)), columnType(c));
  }

  std::int64_t changes() const override { return changes_; }

private:
  std::shared_ptr<Database> database_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
  StatementShape shape_;
  std::int64_t changes_ = 0;
};

class SqliteConnection final : public ConnectionBackend {
public:
  SqliteConnection(std::shared_ptr<Database> database, std::unique_ptr<sqlite::ArquivosDaPlanta> arquivos,
                   std::unique_ptr<sqlite::SpaceReserve> reserva)
      : database_(std::move(database)), arquivos_(std::move(arquivos)), reserva_(std::move(reserva)) {}

  std::unique_ptr<StatementBackend> prepare(std::string_view sql) override {
    return std::make_unique<SqliteStatement>(database_, std::string(sql));
  }
  void execute(std::string_view sql) override { database_->exec(sql); }
  void begin() override {
    selada_ = false;
    database_->sequencesTaken.clear();
    database_->exec("BEGIN IMMEDIATE");
  }
  // The transaction's pages go to the schema files now, each file's rollback journal written and
  // synced first, so a full disk fails here, before anyone is told, instead of at COMMIT. What
  // COMMIT still writes (the super-journal, each journal's last records) comes out of the
  // reserve, given back just before it.
  bool sealForCommit() override {
    if (!inTransaction()) return false;
    const int rc = sqlite3_db_cacheflush(database_->db);
    if (rc != SQLITE_OK)
      throw DatabaseError(
          fmt::format("Não foi possível gravar a transação na pasta da planta: {}", sqlite3_errstr(rc)));
    if (!reserva_->take())
      throw DatabaseError(fmt::format("Não há espaço em disco na pasta da planta para concluir a gravação (são "
                                      "necessários {} KiB livres além da transação): database or disk is full",
                                      (reserva_->bytes() + 1023) / 1024));
    selada_ = true;
    return true;
  }
  void commit() override {
    // SQLite commits into the file it holds open even when another took its place: the
    // transaction would be lost while reported done. It is undone and said instead.
    if (const std::string arquivo = arquivos_->substituido(); !arquivo.empty()) {
      rollback();
      throw DatabaseError(fmt::format("O arquivo {} da planta foi substituído ou removido durante a transação: nada "
                                      "foi gravado. Repita a operação.",
                                      ExcertoDaEntrada(arquivo)));
    }
    if (selada_) reserva_->release();
    selada_ = false;
    try {
      database_->exec("COMMIT");
    } catch (...) {
      reserva_->take();
      throw;
    }
    reserva_->take();
    database_->sequencesTaken.clear();
  }
  void rollback() override {
    selada_ = false;
    if (inTransaction()) database_->exec("ROLLBACK");
    sqlite::restoreSequences(database_->db, database_->sequencesTaken);
  }
  bool inTransaction() const override { return sqlite3_get_autocommit(database_->db) == 0; }

  // A plant file replaced or removed under the open connection: SQLite keeps reading the old
  // file and refuses every write to it ("attempt to write a readonly database"), so the
  // connection is made again, on the files now in the folder, before the next statement. A
  // transaction that met the replacement is refused at its commit (below); a removed folder fails
  // the reopening with its own message until it is back.
  bool perdida() const override { return !inTransaction() && arquivos_->mudou(); }

private:
  std::shared_ptr<Database> database_;
  std::unique_ptr<sqlite::ArquivosDaPlanta> arquivos_;
  std::unique_ptr<sqlite::SpaceReserve> reserva_;
  bool selada_ = false;
};

// Whether SQLite's handle for `schema` is still the file at its path.
bool aindaNoLugar(Database& database, const char* schema) {
  int movido = 0;
  return sqlite3_file_control(database.db, schema, SQLITE_FCNTL_HAS_MOVED, &movido) == SQLITE_OK && movido == 0;
}

// What a COMMIT over the plant's files writes once every dirty page was flushed, rounded up to
// whole blocks: the super-journal (each journal's name), and for every schema file its first
// page's journal record (the change counter), a new journal header, and the super-journal's name
// appended at the next sector. The main database stays empty and keeps no journal.
std::uintmax_t bytesAfterFlush(Database& database) {
  constexpr std::uintmax_t kBlock = 4096, kSector = 4096;
  const auto blocks = [&](std::uintmax_t n) { return (n + kBlock - 1) / kBlock * kBlock; };
  std::uintmax_t names = std::strlen(sqlite3_db_filename(database.db, "main")) + sizeof("-journal");
  std::uintmax_t journals = 0;
  for (const auto schema : plant::kSchemas) {
    const std::string nome(schema);
    const std::uintmax_t name = std::strlen(sqlite3_db_filename(database.db, nome.c_str())) + sizeof("-journal");
    names += name;
    std::uintmax_t pageSize = 65'536;
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = fmt::format("PRAGMA \"{}\".page_size", schema);
    if (sqlite3_prepare_v2(database.db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      pageSize = static_cast<std::uintmax_t>(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    journals += blocks(pageSize + 8) + kBlock + kSector + blocks(name + 20);
  }
  return blocks(names) + kBlock + journals;
}

std::string uriFor(const std::filesystem::path& file, const char* mode = "rw") {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#')
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      uri += c;
  }
  return uri + "?mode=" + mode;
}

} // namespace

std::unique_ptr<ConnectionBackend> openSqliteBackend(const std::string& databaseName, Session& session) {
  namespace fs = std::filesystem;
  const fs::path dir(databaseName);
  std::error_code ec;
  if (databaseName.empty()) throw DatabaseError("Banco de dados não informado (SERVER NAME vazio).");
  if (!fs::is_directory(dir, ec))
    throw DatabaseError(
        fmt::format("Banco de dados da planta não encontrado: a pasta {} não existe.", ExcertoDaEntrada(databaseName)));
  for (const auto schema : plant::kSchemas) {
    if (!fs::is_regular_file(plant::schemaFile(dir, schema), ec))
      throw DatabaseError(fmt::format("Banco de dados da planta incompleto: falta o arquivo do esquema {} ({}).",
                                      schema, ExcertoDaEntrada(plant::schemaFile(dir, schema).string())));
  }

  // Watched from before the first file is opened, so no replacement goes unseen.
  auto arquivos = std::make_unique<sqlite::ArquivosDaPlanta>(dir);
  auto database = std::make_shared<Database>();
  // The main database must be a file: with an in-memory one SQLite commits each schema file on
  // its own, and a station killed between two of them keeps half a transaction.
  const std::string main = uriFor(plant::transactionFile(dir), "rwc");
  if (sqlite3_open_v2(main.c_str(), &database->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    database->fail("Não foi possível abrir o banco de dados");
  arquivos->anota(plant::transactionFile(dir), aindaNoLugar(*database, "main"));
  sqlite3_extended_result_codes(database->db, 1);
  sqlite3_busy_timeout(database->db, kBusyTimeoutMs);
  // A statement run under a deadline (PrazoConsulta) is interrupted once it has passed.
  sqlite3_progress_handler(
      database->db, 10'000, [](void*) { return PrazoConsulta::esgotado() ? 1 : 0; }, nullptr);

  for (const auto schema : plant::kSchemas) {
    sqlite3_stmt* attach = nullptr;
    const std::string sql = fmt::format("ATTACH DATABASE ?1 AS \"{}\"", schema);
    if (sqlite3_prepare_v2(database->db, sql.c_str(), -1, &attach, nullptr) != SQLITE_OK) database->fail("ATTACH");
    const std::string uri = uriFor(plant::schemaFile(dir, schema));
    sqlite3_bind_text(attach, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (rc != SQLITE_DONE) database->fail(fmt::format("Não foi possível abrir o esquema {}", schema));
    arquivos->anota(plant::schemaFile(dir, schema), aindaNoLugar(*database, std::string(schema).c_str()));
    // The rollback journal keeps each schema file's commit atomic and durable; the super-journal
    // beside the main database ties the files of one commit together.
    database->exec(fmt::format("PRAGMA \"{}\".journal_mode = DELETE", schema));
    database->exec(fmt::format("PRAGMA \"{}\".cache_size = -{}", schema, kCacheKiB));
  }
  // The plant's LIKE tells letter case apart, as the server database's does.
  database->exec("PRAGMA case_sensitive_like = ON");
  database->exec(plant::clausulaInDdl());
  database->exec("CREATE TEMP VIEW DUAL AS SELECT 'X' AS DUMMY");

  sqlite::registerOracleFunctions(database->db, &session);
  sqlite::registerCaseFunctions(database->db);
  database->routineStatements = std::make_unique<sqlite::RoutineStatements>(database->db);
  sqlite::registerSessionRoutines(database->db, &session, &database->sequencesTaken, database->routineStatements.get());
  sqlite::registerPlantRoutines(database->db, database->routineStatements.get());
  sqlite::registerDateArithmetic(database->db);
  sqlite::installColumnLimits(database->db, database->limits, plant::kSchemas);
  auto reserva = std::make_unique<sqlite::SpaceReserve>(dir, bytesAfterFlush(*database));
  return std::make_unique<SqliteConnection>(std::move(database), std::move(arquivos), std::move(reserva));
}

} // namespace pcr1::database
