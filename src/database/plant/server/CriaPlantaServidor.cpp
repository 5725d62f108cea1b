/*
 * Creates the server plant after checking the options and the target database. Inputs are
 * validated and the role password is hashed before any connection is made. The encoding is checked
 * on the new link. The remaining checks, the orafce extension, the plant script, the VORTA.DB_ROLE
 * row and the optional login then run inside one TransacaoServidor, which is confirmed last.
 */
#include "database/DatabaseError.h"
#include "database/PasswordHash.h"
#include "database/plant/server/DdlServidor.h"
#include "database/plant/server/LoginServidor.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/plant/server/TransacaoServidor.h"

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

// Reads the current database's name and encoding in one row; any encoding other than UTF8 stops
// creation with a message naming both.
void exigeUtf8(postgres::PgLink& link) {
  const auto linhas = link.consulta("SELECT current_database(), pg_catalog.pg_encoding_to_char(encoding) "
                                    "FROM pg_catalog.pg_database WHERE datname = current_database()");
  const std::string codificacao = linhas.at(0).at(1).asText();
  if (codificacao != "UTF8")
    throw DatabaseError(fmt::format("the database {} uses the encoding {}; the plant needs UTF8 (create it with "
                                    "ENCODING 'UTF8'); nothing was created",
                                    linhas.at(0).at(0).asText(), codificacao));
}

// If any one of the eight schema names already exists, creation stops; the message names the first
// by upper-cased name, so with both vorta and pcr1 present it says PCR1.
void exigeBancoSemPlanta(postgres::PgLink& link) {
  const auto linhas = link.consulta("SELECT upper(nspname) FROM pg_catalog.pg_namespace WHERE nspname IN "
                                    "('vorta', 'vorta_pec', 'vorta_ven', 'vorta_pcp', 'vorta_mat', 'vorta_fis', "
                                    "'vorta_fro', 'pcr1') ORDER BY 1");
  if (!linhas.empty())
    throw DatabaseError(fmt::format("the database already holds a plant (schema {} exists); nothing was created",
                                    linhas.front().front().asText()));
}

// The extension is the server administrator's to install (it is not a trusted one); a login
// that may install it does so here.
void exigeOrafce(postgres::PgLink& link) {
  // Does nothing when the extension is already installed; otherwise a failed CREATE EXTENSION is
  // rethrown with the server's text and advice.
  if (!link.consulta("SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'orafce'").empty()) return;
  try {
    link.executa("CREATE EXTENSION orafce");
  } catch (const DatabaseError& e) {
    throw DatabaseError(fmt::format("the database lacks the extension orafce and this login cannot add it ({}): as "
                                    "a superuser, run CREATE EXTENSION orafce in it; nothing was created",
                                    e.what()));
  }
}

} // namespace

void criaPlantaServidor(const std::string& endereco, const postgres::Login& admin, const InitOptions& options) {
  if (options.rolePassword.empty()) throw DatabaseError("the role password must not be empty");
  if (options.userName.has_value() != options.password.has_value())
    throw DatabaseError("a login user needs both a name and a password");
  if (options.password && options.password->empty()) throw DatabaseError("the user's password must not be empty");
  // The result is discarded: the call is there so the user name is checked before connecting.
  if (options.userName) (void)nomeDoLoginServidor(*options.userName);
  const std::string hashPapel = hashPassword(options.rolePassword, options.hashIterations);

  postgres::PgLink link(endereco, admin);
  // Checked before the transaction opens; every step from here to the commit runs inside it.
  exigeUtf8(link);
  TransacaoServidor transacao(link);
  exigeBancoSemPlanta(link);
  exigeOrafce(link);
  link.executa(scriptPlantaServidor());
  const Value papel[] = {Value("VORTA_USER"), Value(hashPapel)};
  link.consulta("INSERT INTO VORTA.DB_ROLE (ROLE_NAME, PASSWORD_HASH) VALUES ($1, $2)", papel);
  if (options.userName) poeLoginServidor(link, *options.userName, *options.password);
  transacao.confirma();
}

} // namespace pcr1::database::plant
