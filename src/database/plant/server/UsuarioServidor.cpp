/*
 * Creates or updates a server login role for one station user and admits it to the current plant
 * database only. The password becomes a SCRAM verifier on this side. nomeDoLoginServidor derives
 * the role name. poeLoginServidor refuses roles that carry extra powers, cannot log in, are not in
 * vorta_user or are admitted by another plant database; it then creates or alters the role and
 * grants connect, schema usage and DB_ROLE reads. defineUsuarioServidor runs poeLoginServidor
 * inside one TransacaoServidor, so a failure at any step rolls back every statement.
 */
#include "database/DatabaseError.h"
#include "database/plant/LoginName.h"
#include "database/plant/server/LoginServidor.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/plant/server/TransacaoServidor.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

using TextoLibpq = std::unique_ptr<char, decltype(&PQfreemem)>;

// Quotes text for the connection's encoding, as a double-quoted identifier or a single-quoted
// literal. The libpq buffer is copied into the returned string and then freed by TextoLibpq. A
// null result from libpq becomes a DatabaseError carrying libpq's message.
std::string escapado(pg_conn* conn, const std::string& texto, bool identificador) {
  TextoLibpq out(identificador ? PQescapeIdentifier(conn, texto.c_str(), texto.size())
                               : PQescapeLiteral(conn, texto.c_str(), texto.size()),
                 &PQfreemem);
  if (!out) throw DatabaseError(fmt::format("cannot quote for the server: {}", PQerrorMessage(conn)));
  return out.get();
}

} // namespace

// Lower-casing makes the quoted role created later the same name that the rolname lookups bind and
// that an unquoted reference folds to.
std::string nomeDoLoginServidor(std::string_view usuario) {
  std::string nome = loginName(usuario);
  std::transform(nome.begin(), nome.end(), nome.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return nome;
}

void poeLoginServidor(postgres::PgLink& link, std::string_view usuario, std::string_view senha) {
  const std::string nome = nomeDoLoginServidor(usuario);
  // The name is checked first, so a bad user name is reported before an empty password.
  if (senha.empty()) throw DatabaseError("the user's password must not be empty");
  pg_conn* conn = link.get();

  const Value parametro[] = {Value(nome)};
  // Yields one boolean row when the role exists: true if it has any extra power, cannot log in, or
  // is not a member of vorta_user. No row means the role is new.
  const auto existente =
      link.consulta("SELECT r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls "
                    "OR NOT r.rolcanlogin OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m "
                    "JOIN pg_catalog.pg_roles g ON g.oid = m.roleid WHERE m.member = r.oid AND g.rolname = "
                    "'vorta_user') FROM pg_catalog.pg_roles r WHERE r.rolname = $1",
                    parametro);
  // A true answer arrives as a non-zero integer. Such a role is refused untouched rather than
  // narrowed.
  if (!existente.empty() && existente[0][0].asInteger() != 0)
    throw DatabaseError(fmt::format("the server role {} exists and is not a station login; it was left as it is "
                                    "(choose another user name)",
                                    nome));

  // VORTA_USER belongs to the whole server, and so do logins: one that another plant database
  // admits is that plant's, and this plant never changes it nor lets it in.
  if (!existente.empty()) {
    // string_agg always returns one row, NULL when no other database explicitly grants CONNECT to
    // the role; hence the isNull test below.
    const auto outras = link.consulta(
        "SELECT pg_catalog.string_agg(d.datname, ', ' ORDER BY d.datname) FROM pg_catalog.pg_database d, "
        "pg_catalog.aclexplode(d.datacl) a JOIN pg_catalog.pg_roles r ON r.oid = a.grantee "
        "WHERE r.rolname = $1 AND a.privilege_type = 'CONNECT' AND d.datname <> pg_catalog.current_database()",
        parametro);
    if (!outras.empty() && !outras[0][0].isNull())
      throw DatabaseError(fmt::format("the server role {} is a login of another plant database ({}); it was left as "
                                      "it is (choose another user name for this plant)",
                                      nome, outras[0][0].asText()));
  }

  // The verifier is made here, so the password itself never travels nor lands in a log.
  const std::string senhaTexto(senha);
  // The role name is passed along with the plain password; only the resulting verifier string is
  // used from here on.
  TextoLibpq verificador(PQencryptPasswordConn(conn, senhaTexto.c_str(), nome.c_str(), "scram-sha-256"), &PQfreemem);
  if (!verificador)
    throw DatabaseError(fmt::format("cannot prepare the password for the server: {}", PQerrorMessage(conn)));

  // CREATE and ALTER ROLE take no bind parameters, so the name and verifier are quoted and spliced
  // into the statement text.
  const std::string papel = escapado(conn, nome, true);
  const std::string segredo = escapado(conn, verificador.get(), false);
  // An existing login is already a member of VORTA_USER (checked above).
  if (existente.empty())
    link.executa(
        fmt::format("CREATE ROLE {0} LOGIN NOINHERIT PASSWORD {1};\nGRANT VORTA_USER TO {0};", papel, segredo));
  else
    link.executa(fmt::format("ALTER ROLE {} LOGIN NOINHERIT PASSWORD {}", papel, segredo));
  // The database name is quoted as an identifier for GRANT CONNECT, because names may hold mixed
  // case or odd characters.
  const std::string banco =
      escapado(conn, link.consulta("SELECT pg_catalog.current_database()").at(0).at(0).asText(), true);
  // Runs for new and existing roles alike; granting a privilege the role already holds changes
  // nothing.
  link.executa(fmt::format("GRANT CONNECT ON DATABASE {1} TO {0};\n"
                           "GRANT USAGE ON SCHEMA VORTA TO {0};\n"
                           "GRANT SELECT ON VORTA.DB_ROLE TO {0};\n",
                           papel, banco));
}

// Both inputs are validated before any connection is opened, so bad input never reaches the
// server.
void defineUsuarioServidor(const std::string& endereco, const postgres::Login& admin, std::string_view usuario,
                           std::string_view senha) {
  (void)nomeDoLoginServidor(usuario);
  if (senha.empty()) throw DatabaseError("the user's password must not be empty");
  postgres::PgLink link(endereco, admin);
  // BEGIN is sent here and COMMIT only after every statement succeeds; an exception leaves the
  // destructor to send ROLLBACK.
  TransacaoServidor transacao(link);
  poeLoginServidor(link, usuario, senha);
  transacao.confirma();
}

} // namespace pcr1::database::plant
