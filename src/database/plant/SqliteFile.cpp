/*
 * Opens and closes raw SQLite handles and runs statements on them, turning each failure into
 * DatabaseError; row queries go through the shared sqlite helper.
 */
#include "database/plant/SqliteFile.h"

#include "database/DatabaseError.h"
#include "database/sqlite/SqliteFunctions.h"

#include <sqlite3.h>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

// Maintenance waits for stations that hold the file instead of failing at once.
constexpr int kBusyTimeoutMs = 10'000;

} // namespace

SqliteFile::SqliteFile(const std::filesystem::path& file, Mode mode) {
  const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // Without SQLITE_OPEN_CREATE a missing file fails here. SQLite may return a handle even on
  // failure, so it is closed before throwing; a null handle means none could be allocated.
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string msg = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DatabaseError(fmt::format("{}: {}", file.string(), msg));
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteFile::SqliteFile() {
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open an in-memory database");
  }
}

SqliteFile::~SqliteFile() { sqlite3_close_v2(db_); }

void SqliteFile::exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // sqlite3_exec stops at the first failing statement, leaving earlier ones applied; its message
    // buffer is freed before the throw.
    const std::string msg = err != nullptr ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw DatabaseError(msg);
  }
}

std::vector<std::vector<Value>> SqliteFile::rows(const std::string& sql, std::span<const Value> params) {
  return sqlite::queryRows(db_, sql, params);
}

} // namespace pcr1::database::plant
