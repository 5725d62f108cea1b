/*
 * Fingerprints every table of a plant, so maps taken before and after a run show which tables
 * changed. The folder form opens each .db file read-only, lists its tables from sqlite_master and
 * hashes every row column by column. The server form lists the vorta schemas' base tables from the
 * catalogue and lets the server digest each one. Keys are "stem.table" or "SCHEMA.TABLE". The two
 * forms compute hashes differently, so their values compare only with values from the same form.
 */
#include "PlantSnapshot.h"

#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace pcr1::soak {

namespace {

// Closes the handle on every path out of snapshot, including the throws.
struct Db {
  sqlite3* db = nullptr;
  ~Db() { sqlite3_close(db); }
};

struct Stmt {
  sqlite3_stmt* st = nullptr;
  ~Stmt() { sqlite3_finalize(st); }
};

// Throws with the database's own message when the SQL fails to prepare.
Stmt prepare(sqlite3* db, const std::string& sql) {
  Stmt s;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s.st, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("snapshot: ") + sqlite3_errmsg(db));
  return s;
}

} // namespace

PlantSnapshot snapshot(const std::filesystem::path& dir) {
  PlantSnapshot out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".db") continue;
    Db db;
    if (sqlite3_open_v2(entry.path().c_str(), &db.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      throw std::runtime_error("snapshot: cannot open " + entry.path().string());
    // Waits up to 30 seconds on a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db.db, 30'000);
    std::vector<std::string> tables;
    {
      Stmt t = prepare(db.db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
      while (sqlite3_step(t.st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(t.st, 0)));
    }
    for (const auto& table : tables) {
      std::string quoted = "\"";
      // Double quotes inside a name are doubled, so a"b becomes "a""b" and the name stays one
      // identifier.
      for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      quoted += '"';
      Stmt rows = prepare(db.db, "SELECT * FROM " + quoted);
      std::size_t h = 0;
      // Folds each value into h with shifts and xor, so the order of columns and rows changes the
      // result.
      const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
      while (sqlite3_step(rows.st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(rows.st); ++c) {
          // Each column is hashed as its raw stored bytes. A null pointer hashes as a fixed marker
          // instead.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(rows.st, c));
          const int n = sqlite3_column_bytes(rows.st, c);
          mix(std::hash<std::string_view>{}(text ? std::string_view(text, static_cast<std::size_t>(n)) : "\x01null"));
        }
        // Mixed in after each row, so the same values grouped into rows differently give a
        // different hash.
        mix(0xabcdef);
      }
      // A table with no rows keeps hash 0.
      out[entry.path().stem().string() + "." + table] = h;
    }
  }
  return out;
}

PlantSnapshot snapshot(database::postgres::PgLink& servidor) {
  PlantSnapshot out;
  // The names come from the catalogue, quoted by the server itself.
  const auto tabelas =
      servidor.consulta("SELECT upper(table_schema) || '.' || upper(table_name), quote_ident(table_schema) || '.' || "
                        "quote_ident(table_name)\n"
                        "  FROM information_schema.tables\n"
                        " WHERE table_type = 'BASE TABLE' AND table_schema LIKE 'vorta%' ORDER BY 1");
  for (const auto& t : tabelas) {
    // Each row's digest is sorted before aggregating, so the server's row order does not matter.
    // An empty table gives count 0 and an empty digest.
    const auto linhas = servidor.consulta(
        "SELECT count(*), coalesce(md5(string_agg(md5(t::text), '' ORDER BY md5(t::text))), '') FROM " +
        t.at(1).asText() + " t");
    // Row count and digest are joined with ":" and hashed into one number.
    out[t.at(0).asText()] = std::hash<std::string>{}(linhas.at(0).at(0).asText() + ":" + linhas.at(0).at(1).asText());
  }
  return out;
}

} // namespace pcr1::soak
