/*
 * Picks the engine from the database text: a server address opens the server backend with the
 * credentials, anything else the embedded one.
 */
#include "database/Backend.h"

#include "database/postgres/EnderecoServidor.h"

namespace pcr1::database {

std::unique_ptr<ConnectionBackend> openBackend(const std::string& database, const Credenciais& credenciais,
                                               Session& session) {
  if (postgres::ehEnderecoServidor(database)) return openPostgresBackend(database, credenciais, session);
  return openSqliteBackend(database, session);
}

} // namespace pcr1::database
