/*
 * Reports what a plant folder lacks compared with the schema scripts. checkPlant walks kSchemas.
 * For each file that exists, checkSchema builds the expected model by running that schema's script
 * into a fresh SqliteFile, then opens the plant file read-only. It compares tables, views,
 * indexes, columns, PCR1_SEQUENCES rows and, for VORTA, the VORTA_USER role. Every gap is appended
 * as one line, such as "table VORTA_PEC.X", to a single shared list, so an empty result means
 * nothing was found missing. Names are compared upper-cased throughout.
 */
#include "database/DatabaseError.h"
#include "database/plant/Ddl.h"
#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace fs = std::filesystem;

namespace {

// Upper-cases ASCII letters only. The cast to unsigned char keeps std::toupper defined for bytes
// above 127.
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The columns are filled only for tables and views. For an index, the table field names the table
// it belongs to.
struct SchemaObject {
  std::string type; // "table", "view" or "index"
  std::string name;
  std::string table; // the table an index belongs to
  std::vector<std::string> columns;
};

struct SchemaModel {
  std::vector<SchemaObject> objects; // in creation order
  std::vector<std::string> sequences;
};

// Returns an upper-cased set of names. A DatabaseError raised here is reported by checkSchema as
// an unusable object.
std::set<std::string> columnNames(SqliteFile& db, const std::string& object) {
  const Value name[] = {Value(object)};
  std::set<std::string> names;
  for (const auto& row : db.rows("SELECT name FROM pragma_table_info(?1)", name))
    names.insert(upper(row.at(0).asText()));
  return names;
}

// What a schema file must hold, read back from the same script that creates it, so the check
// can never drift from the definitions.
SchemaModel expectedModel(std::string_view schema) {
  SqliteFile model;
  model.exec(schemaDdl(schema));
  SchemaModel out;
  // Ordering by rowid keeps creation order, so each table precedes its indexes. checkSchema relies
  // on this when it skips the indexes of a table already reported missing.
  for (const auto& row : model.rows("SELECT type, name, tbl_name FROM sqlite_schema "
                                    "WHERE type IN ('table', 'view', 'index') AND name NOT LIKE 'sqlite_%' "
                                    "ORDER BY rowid")) {
    SchemaObject object{row[0].asText(), row[1].asText(), row[2].asText(), {}};
    if (object.type != "index") {
      const Value name[] = {Value(object.name)};
      for (const auto& col : model.rows("SELECT name FROM pragma_table_info(?1)", name))
        object.columns.push_back(col.at(0).asText());
    }
    // Sequence names are read from the rows the script inserts into the model's PCR1_SEQUENCES.
    if (upper(object.name) == "PCR1_SEQUENCES")
      for (const auto& seq : model.rows("SELECT SEQUENCE_NAME FROM PCR1_SEQUENCES ORDER BY rowid"))
        out.sequences.push_back(seq.at(0).asText());
    out.objects.push_back(std::move(object));
  }
  return out;
}

struct Present {
  std::string type, table;
};

void checkSchema(const fs::path& file, std::string_view schema, std::vector<std::string>& missing) {
  const SchemaModel expected = expectedModel(schema);
  SqliteFile db(file, SqliteFile::Mode::ReadOnly);

  // Every entry of sqlite_schema is mapped by upper-cased name, triggers included. A same-named
  // object of another type therefore fails the type comparison below.
  std::map<std::string, Present> present;
  for (const auto& row : db.rows("SELECT type, name, tbl_name FROM sqlite_schema"))
    present[upper(row[1].asText())] = Present{row[0].asText(), upper(row[2].asText())};

  std::set<std::string> missingTables;
  for (const auto& object : expected.objects) {
    const std::string qualified = fmt::format("{}.{}", schema, object.name);
    const auto it = present.find(upper(object.name));
    if (object.type == "index") {
      if (missingTables.count(upper(object.table)) != 0) continue; // reported with its table
      // An index counts only if it exists, is an index and belongs to the expected table.
      if (it == present.end() || it->second.type != "index" || it->second.table != upper(object.table))
        missing.push_back("index " + qualified);
      continue;
    }
    // A missing object, or one of the wrong type (a view where a table is expected), is one line.
    // Its name is added to missingTables so its indexes add no further lines.
    if (it == present.end() || it->second.type != object.type) {
      missing.push_back(fmt::format("{} {}", object.type, qualified));
      missingTables.insert(upper(object.name));
      continue;
    }
    std::set<std::string> have;
    try {
      have = columnNames(db, object.name);
    } catch (const DatabaseError& e) {
      missing.push_back(fmt::format("{} {} (unusable: {})", object.type, qualified, e.what()));
      continue;
    }
    // Only missing columns are reported, and extra columns in the plant file are ignored.
    for (const auto& column : object.columns)
      if (have.count(upper(column)) == 0) missing.push_back(fmt::format("column {}.{}", qualified, column));
  }

  if (!expected.sequences.empty()) {
    std::set<std::string> have;
    // When PCR1_SEQUENCES itself is missing or unreadable, `have` stays empty, so every expected
    // sequence is listed.
    if (missingTables.count("PCR1_SEQUENCES") == 0) {
      try {
        for (const auto& row : db.rows("SELECT SEQUENCE_NAME FROM PCR1_SEQUENCES"))
          have.insert(upper(row.at(0).asText()));
      } catch (const DatabaseError&) {
        // A damaged sequence table: every sequence counts as missing.
      }
    }
    for (const auto& sequence : expected.sequences)
      if (have.count(upper(sequence)) == 0) missing.push_back(fmt::format("sequence {}.{}", schema, sequence));
  }

  // Any error while reading DB_ROLE leaves found false, so the role is reported missing.
  if (schema == "VORTA" && missingTables.count("DB_ROLE") == 0) {
    bool found = false;
    try {
      found = !db.rows("SELECT 1 FROM DB_ROLE WHERE ROLE_NAME = 'VORTA_USER'").empty();
    } catch (const DatabaseError&) {
    }
    if (!found) missing.push_back("role VORTA_USER");
  }
}

} // namespace

// A missing folder gives a single line. Otherwise each schema file is checked on its own: a
// missing or unreadable file adds one line and the loop goes on to the next schema.
std::vector<std::string> checkPlant(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return {"folder " + dir.string()};
  std::vector<std::string> missing;
  for (const auto schema : kSchemas) {
    const fs::path file = schemaFile(dir, schema);
    if (!fs::is_regular_file(file, ec)) {
      missing.push_back("file " + file.string());
      continue;
    }
    try {
      checkSchema(file, schema, missing);
    } catch (const DatabaseError& e) {
      missing.push_back(fmt::format("file {} (unreadable: {})", file.string(), e.what()));
    }
  }
  return missing;
}

} // namespace pcr1::database::plant
