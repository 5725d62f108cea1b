#include "database/plant/Plant.h"
#include "database/plant/server/DdlServidor.h"

#include <fmt/format.h>

namespace pcr1::database::plant {

// VORTA_USER holds what a station may do: read the whole plant, write the few tables the
// station writes, take sequence numbers, call the plant's routines and keep its staging table.
// The role is the server's (shared by every database on it), so each plant database is closed
// to everyone but its own logins: a login of another plant can take the role but cannot
// connect here.
std::string privilegiosServidor() {
  std::string script = R"SQL(
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'vorta_user') THEN
    CREATE ROLE VORTA_USER NOLOGIN;
  END IF;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
  NULL; -- another plant on this server made it at the same moment
END
$$;
DO $$
BEGIN
  EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
  EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO VORTA_USER', current_database());
END
$$;
-- No session of the plant searches a schema others can write into: an object made there under
-- a built-in's name would be taken in its place.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
REVOKE ALL ON SCHEMA pcr1 FROM PUBLIC;
GRANT USAGE ON SCHEMA pcr1 TO VORTA_USER;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA pcr1 FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA pcr1 TO VORTA_USER;
)SQL";
  for (const auto esquema : kSchemas)
    script += fmt::format("GRANT USAGE ON SCHEMA {0} TO VORTA_USER;\n"
                          "GRANT SELECT ON ALL TABLES IN SCHEMA {0} TO VORTA_USER;\n"
                          "GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA {0} TO VORTA_USER;\n",
                          esquema);
  for (const auto& escrita : kEscritasDaEstacao)
    script += fmt::format("GRANT {} ON {} TO VORTA_USER;\n", escrita.privilegios, escrita.tabela);
  return script;
}

} // namespace pcr1::database::plant
