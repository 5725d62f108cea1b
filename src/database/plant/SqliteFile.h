#pragma once

// A raw SQLite handle on one schema file (or a scratch in-memory database), for the plant's
// own maintenance: creating, checking and adding logins. Stations never use it.

#include "database/Value.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace pcr1::database::plant {

class SqliteFile {
public:
  enum class Mode { ReadOnly, ReadWrite };

  // Opens an existing file; never creates one. Throws DatabaseError naming the file.
  SqliteFile(const std::filesystem::path& file, Mode mode);
  // A private in-memory database.
  SqliteFile();
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  sqlite3* handle() const { return db_; }
  // One or more statements without parameters.
  void exec(const std::string& sql);
  std::vector<std::vector<Value>> rows(const std::string& sql, std::span<const Value> params = {});

private:
  sqlite3* db_ = nullptr;
};

} // namespace pcr1::database::plant
