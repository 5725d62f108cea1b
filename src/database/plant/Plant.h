#pragma once

// The stand-in plant database: a folder with one SQLite file per schema. Creating, checking
// and filling it with demo data; the connection (Connection.h) only ever opens what exists.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::plant {

inline constexpr std::array<std::string_view, 7> kSchemas = {"VORTA",     "VORTA_PEC", "VORTA_VEN", "VORTA_PCP",
                                                             "VORTA_MAT", "VORTA_FIS", "VORTA_FRO"};

// DIR/<SCHEMA>.db
std::filesystem::path schemaFile(const std::filesystem::path& dir, std::string_view schema);

// DIR/pcr1-transacoes.db: the connection's main database. It stays empty; being a real file
// beside the schema files lets SQLite tie a commit over several of them with a super-journal,
// so a station killed mid-commit leaves all of the transaction or none of it. The connection
// creates it when it is missing.
std::filesystem::path transactionFile(const std::filesystem::path& dir);

struct InitOptions {
  std::string rolePassword;                      // hashed into VORTA.DB_ROLE for VORTA_USER
  std::optional<std::string> userName, password; // a login user, when both are given
  int hashIterations = 60'000;                   // tests pass a small number to stay fast
};

// Creates DIR (if needed) and every schema file with all tables, views, indexes, sequences
// and security rows. Fails, creating nothing, when any schema file already exists.
void createPlant(const std::filesystem::path& dir, const InitOptions& options);

// Adds or replaces a login user (name stored in upper case).
void setUser(const std::filesystem::path& dir, std::string_view userName, std::string_view password,
             int hashIterations = 60'000);

// Every object the module relies on that is missing, one readable line each ("table
// VORTA_PEC.REGISTRO_ABATE", "column VORTA_PCP.PARAMETRO_BALANCA.PORTA_LEITOR", ...).
std::vector<std::string> checkPlant(const std::filesystem::path& dir);

// The per-connection list staging table (a TEMP table: each session keeps its own lists),
// run by the connection right after it opens.
const char* clausulaInDdl();

} // namespace pcr1::database::plant
