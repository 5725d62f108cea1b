#pragma once

// The plant on the server database: creating it, its logins, checking it and moving an
// embedded plant (a folder) onto it. The administrator's login comes from libpq's own means
// (the address's user, PGPASSWORD, ~/.pgpass or the socket's peer), never from arguments.

#include "database/plant/Plant.h"
#include "database/postgres/PgLink.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::plant {

// Makes the whole plant in the existing database the address names, in one transaction: the
// orafce extension (when the login may and it is missing), the seven schemas with every
// table, view, index and sequence, the routines of schema pcr1, the role VORTA_USER with its
// privileges and its row in VORTA.DB_ROLE, and a login when options name one. The database
// must use UTF-8. Fails, creating nothing, when the database already holds a plant.
void criaPlantaServidor(const std::string& endereco, const postgres::Login& admin, const InitOptions& options);

// The server role a plant login becomes: the checked name (loginName) in lower case, as the
// server folds an unquoted name. The station connects under this name.
std::string nomeDoLoginServidor(std::string_view usuario);

// Adds a station login, or gives an existing one a new password: a LOGIN role that does not
// inherit, member of VORTA_USER, allowed to connect to this plant's database and to read
// VORTA.DB_ROLE (the station checks the role password there before SET ROLE VORTA_USER). The
// password reaches the server only as a SCRAM verifier made here. A server role that is not a
// station login (a superuser, one that can create roles or databases, one outside VORTA_USER)
// is refused, never changed.
void defineUsuarioServidor(const std::string& endereco, const postgres::Login& admin, std::string_view usuario,
                           std::string_view senha);

// Every object the station relies on that the server plant lacks, one readable line each, as
// checkPlant gives them for a folder ("table VORTA_PEC.REGISTRO_ABATE", "function
// pcr1.SYSDATE", ...). Throws DatabaseError when the server cannot be reached.
std::vector<std::string> verificaPlantaServidor(const std::string& endereco, const postgres::Login& login);

struct LinhasCopiadas {
  std::string tabela; // SCHEMA.TABLE
  std::int64_t linhas = 0;
};

// Moves the embedded plant in `pasta` into the empty server plant at `endereco` (made by
// criaPlantaServidor) in one transaction: every table's rows, VORTA.DB_ROLE included (the
// stations keep their role password), VORTA.DB_USER left out (the server authenticates its own
// logins); every sequence set past both the folder's last number and the highest key copied.
// The rows of each table are counted on both sides; any difference, or a server plant that
// already holds data, fails leaving the server as it was. Returns the rows per table.
std::vector<LinhasCopiadas> copiaPlanta(const std::filesystem::path& pasta, const std::string& endereco,
                                        const postgres::Login& admin);

} // namespace pcr1::database::plant
