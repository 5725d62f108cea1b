#pragma once

// The demo generator's raw access to a plant: every schema file attached to one connection, so
// one transaction covers them all, and inserts prepared once and run per row.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pcr1::database::plant::demo {

struct Null {};
inline constexpr Null null{};

class DemoDatabase {
public:
  // Attaches DIR/<SCHEMA>.db of every schema under the schema's name; never creates a file.
  explicit DemoDatabase(const std::filesystem::path& dir);
  ~DemoDatabase();
  DemoDatabase(const DemoDatabase&) = delete;
  DemoDatabase& operator=(const DemoDatabase&) = delete;

  sqlite3* handle() const { return db_; }
  void exec(const std::string& sql);
  std::int64_t scalar(const std::string& sql);

  // Bulk loading: the plant's own indexes are dropped while the rows go in and built again
  // from their stored definitions afterwards (sorting once beats millions of random inserts).
  void dropIndexes();
  void restoreIndexes();

private:
  struct SavedIndex {
    std::string schema, name, sql;
  };
  sqlite3* db_ = nullptr;
  std::vector<SavedIndex> dropped_;
};

// "INSERT INTO table (columns) VALUES (?, ...)", prepared once; each call binds one row in
// column order and runs it.
class Insert {
public:
  Insert(DemoDatabase& db, std::string_view table, std::initializer_list<std::string_view> columns);
  ~Insert();
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  template <class... T> void operator()(const T&... values) {
    checkArity(sizeof...(T));
    int i = 0;
    (bind(++i, values), ...);
    run();
  }

private:
  void checkArity(std::size_t n) const;
  void run();
  void bind(int i, Null);
  void bind(int i, int v) { bind(i, static_cast<long long>(v)); }
  void bind(int i, long v) { bind(i, static_cast<long long>(v)); }
  void bind(int i, long long v);
  void bind(int i, double v);
  void bind(int i, std::string_view v);
  void bind(int i, const std::string& v) { bind(i, std::string_view(v)); }
  void bind(int i, const char* v) {
    if (v == nullptr)
      bind(i, null);
    else
      bind(i, std::string_view(v));
  }
  template <class T> void bind(int i, const std::optional<T>& v) {
    if (v)
      bind(i, *v);
    else
      bind(i, null);
  }

  DemoDatabase& db_;
  std::string table_;
  sqlite3_stmt* stmt_ = nullptr;
  std::size_t columns_ = 0;
};

} // namespace pcr1::database::plant::demo
