/*
 * Opens an in-memory SQLite connection and attaches each schema's database file from one directory
 * under the schema's own name, so a single transaction can span every file. The constructor sets
 * each attached file to the rollback journal with a large page cache, and it closes the connection
 * again if any step throws. exec and scalar run one-off SQL. dropIndexes records and drops every
 * index that has stored SQL, and restoreIndexes replays those definitions with the schema named,
 * so the two are called as a pair around a bulk load. Insert prepares one parameterised INSERT
 * against the connection and keeps a reference to the DemoDatabase, which must outlive it.
 */
#include "database/plant/DemoDatabase.h"

#include "database/DatabaseError.h"
#include "database/plant/Plant.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace pcr1::database::plant::demo {

namespace {

// SQLite keeps retrying a locked file for up to 10 seconds before it reports the database as busy.
constexpr int kBusyTimeoutMs = 10'000;

// Builds a SQLite file URI from the absolute path. '%', '?' and '#' are percent-encoded because a
// URI would otherwise read them as an escape, a query or a fragment, so "a#b.db" becomes
// "file:/…/a%23b.db?mode=rw".
std::string uriFor(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#')
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      uri += c;
  }
  // mode=rw opens an existing file for reading and writing and fails when the file is absent, so a
  // file is never created here.
  return uri + "?mode=rw";
}

// Returns an ASCII upper-case copy of the same length. Each char is cast to unsigned char because
// std::toupper is undefined for negative values.
std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// The stored definition names the index without a schema; on a connection with every schema
// attached it must say which file it belongs to.
std::string qualifiedIndexSql(const std::string& sql, const std::string& schema, const std::string& name) {
  // The search runs on an upper-case copy so the match ignores case. Positions still line up with
  // sql because the copy keeps its length.
  const std::string u = upper(sql);
  const auto keyword = u.find("INDEX");
  if (keyword == std::string::npos) throw DatabaseError("unexpected index definition: " + sql);
  // The name is searched only after "INDEX" (5 characters), so "CREATE INDEX ix ON t(a)" with
  // schema S becomes "CREATE INDEX \"S\".\"ix\" ON t(a)".
  auto at = u.find(upper(name), keyword + 5);
  if (at == std::string::npos) throw DatabaseError("unexpected index definition: " + sql);
  auto end = at + name.size();
  // A quoted name such as "IX" or [IX] is widened by one character on each side, so the old quotes
  // are replaced rather than nested.
  if (at > 0 && (sql[at - 1] == '"' || sql[at - 1] == '[' || sql[at - 1] == '`')) {
    --at;
    ++end;
  }
  return sql.substr(0, at) + fmt::format("\"{}\".\"{}\"", schema, name) + sql.substr(end);
}

} // namespace

DemoDatabase::DemoDatabase(const std::filesystem::path& dir) {
  // The main database is an empty in-memory one, and the plant files arrive only through ATTACH.
  // SQLITE_OPEN_URI lets ATTACH accept the file: URI built by uriFor. The handle is closed even on
  // failure, because a failed open can still allocate one.
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open an in-memory database");
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  try {
    for (const auto schema : kSchemas) {
      const auto file = schemaFile(dir, schema);
      std::error_code ec;
      // Checking first gives a message that names the directory when a schema file is missing.
      // Passing ec stops the check from throwing its own filesystem error.
      if (!std::filesystem::is_regular_file(file, ec))
        throw DatabaseError(fmt::format("no plant database at {} ({} is missing)", dir.string(), file.string()));
      sqlite3_stmt* attach = nullptr;
      // The file goes in as a bound parameter, while the schema name has to be written into the
      // SQL because identifiers cannot be bound.
      const std::string sql = fmt::format("ATTACH DATABASE ?1 AS \"{}\"", schema);
      if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &attach, nullptr) != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(db_));
      const std::string uri = uriFor(file);
      sqlite3_bind_text(attach, 1, uri.c_str(), -1, SQLITE_TRANSIENT);
      const int rc = sqlite3_step(attach);
      // The statement is finalized before rc is checked, so a failing ATTACH does not leak it.
      sqlite3_finalize(attach);
      if (rc != SQLITE_DONE) throw DatabaseError(fmt::format("{}: {}", file.string(), sqlite3_errmsg(db_)));
      // A transaction over several files is atomic only with the rollback journal. A large page
      // cache keeps a big fill from spilling half-built pages to disk before the commit.
      exec(fmt::format("PRAGMA \"{}\".journal_mode = DELETE", schema));
      // A negative cache_size is a size in KiB: -1,048,576 is about 1 GiB for VORTA_PEC and
      // -65,536 is about 64 MiB for every other schema.
      exec(fmt::format("PRAGMA \"{}\".cache_size = {}", schema, schema == "VORTA_PEC" ? -1'048'576 : -65'536));
    }
    // Temporary tables and sort space, such as those CREATE INDEX uses, stay in memory instead of
    // going to temporary files.
    exec("PRAGMA temp_store = MEMORY");
  } catch (...) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

DemoDatabase::~DemoDatabase() { sqlite3_close_v2(db_); }

// Runs one or more statements and ignores any result rows. The message SQLite allocated is
// preferred over the connection's, and it is freed before the throw.
void DemoDatabase::exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    const std::string msg = err != nullptr ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw DatabaseError(msg);
  }
}

// Returns the first column of the first row, or 0 when the query yields no row, and leaves any
// later rows unread. The statement is finalized before any error is thrown.
std::int64_t DemoDatabase::scalar(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db_));
  const int rc = sqlite3_step(stmt);
  const std::int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DatabaseError(sqlite3_errmsg(db_));
  return v;
}

// Indexes whose sql is NULL are the automatic ones behind UNIQUE and PRIMARY KEY, which cannot be
// dropped. The names are collected first and dropped only after finalize, so sqlite_schema is not
// changed while it is being read.
void DemoDatabase::dropIndexes() {
  for (const auto schema : kSchemas) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql =
        fmt::format("SELECT name, sql FROM \"{}\".sqlite_schema WHERE type = 'index' AND sql IS NOT NULL", schema);
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db_));
    std::vector<SavedIndex> found;
    while (sqlite3_step(stmt) == SQLITE_ROW)
      found.push_back({std::string(schema), reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))});
    sqlite3_finalize(stmt);
    for (auto& index : found) {
      exec(fmt::format("DROP INDEX \"{}\".\"{}\"", index.schema, index.name));
      dropped_.push_back(std::move(index));
    }
  }
}

// Recreates the indexes in the order they were dropped, each qualified with its schema. A failing
// CREATE throws before the clear, so dropped_ still holds every entry.
void DemoDatabase::restoreIndexes() {
  for (const auto& index : dropped_) exec(qualifiedIndexSql(index.sql, index.schema, index.name));
  dropped_.clear();
}

// With columns {"A", "B"} this prepares "INSERT INTO T (A, B) VALUES (?, ?)". Table and column
// names go in unquoted, exactly as given.
Insert::Insert(DemoDatabase& db, std::string_view table, std::initializer_list<std::string_view> columns)
    : db_(db), table_(table), columns_(columns.size()) {
  std::string names, marks;
  for (const auto column : columns) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += column;
    marks += '?';
  }
  const std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", table, names, marks);
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
  if (sqlite3_prepare_v3(db_.handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
    throw DatabaseError(fmt::format("{}: {}", table, sqlite3_errmsg(db_.handle())));
}

Insert::~Insert() { sqlite3_finalize(stmt_); }

// Checks the count before anything is bound, so a row with the wrong number of values is never
// run.
void Insert::checkArity(std::size_t n) const {
  if (n != columns_) throw DatabaseError(fmt::format("{}: {} values for {} columns", table_, n, columns_));
}

// The message is copied before sqlite3_reset, which can change the connection's error state.
// Resetting on both paths leaves the statement ready for the next row, and the next call rebinds
// every value.
void Insert::run() {
  const int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_DONE) {
    const std::string msg = sqlite3_errmsg(db_.handle());
    sqlite3_reset(stmt_);
    throw DatabaseError(fmt::format("{}: {}", table_, msg));
  }
  sqlite3_reset(stmt_);
}

void Insert::bind(int i, Null) { sqlite3_bind_null(stmt_, i); }
void Insert::bind(int i, long long v) { sqlite3_bind_int64(stmt_, i, v); }
void Insert::bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
// Every value is bound again before the row runs, and the caller's text outlives the run.
void Insert::bind(int i, std::string_view v) {
  sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

} // namespace pcr1::database::plant::demo
