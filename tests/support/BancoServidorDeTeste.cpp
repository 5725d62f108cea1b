/*
 * Gives each test a PostgreSQL database of its own on the test server. The constructor names the
 * database, derives its address from the server's by swapping the path segment, and creates it
 * over a superuser link. It is made empty (UTF8 from template0) or as a copy of `modelo`. The
 * destructor drops it, forcing off any sessions, and then drops every role passed to removeAoFim.
 */
#include "support/BancoServidorDeTeste.h"

#include "database/DatabaseError.h"
#include "database/postgres/PgLink.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <random>

#include <fmt/format.h>

namespace pcr1::testsupport {

namespace {

// The address with another database: the part before '?' names it.
std::string comBanco(const std::string& endereco, const std::string& banco) {
  const auto barra = endereco.find('/', endereco.find("://") + 3);
  const auto interrogacao = endereco.find('?');
  if (barra == std::string::npos) throw database::DatabaseError("test server address without a database: " + endereco);
  return endereco.substr(0, barra + 1) + banco +
         (interrogacao == std::string::npos ? std::string() : endereco.substr(interrogacao));
}

// The process id, a per-process counter and 32 random bits keep names apart across parallel test
// processes and across objects in one process. Every part is lowercase or digits, so the name
// needs no quoting.
std::string nomeNovo() {
  static std::atomic<int> contador{0};
  std::random_device rd;
  return fmt::format("pcr1_t_{}_{}_{:08x}", ::getpid(), contador++, rd());
}

} // namespace

std::optional<std::string> BancoServidorDeTeste::servidorDeTeste() {
  const char* endereco = std::getenv("PCR1_TEST_POSTGRES");
  // An empty variable counts as unset.
  if (endereco == nullptr || *endereco == '\0') return std::nullopt;
  return std::string(endereco);
}

std::optional<std::string> BancoServidorDeTeste::enderecoTcp(const std::string& banco) {
  const char* porta = std::getenv("PCR1_TEST_PGPORT");
  if (porta == nullptr || *porta == '\0') return std::nullopt;
  return fmt::format("postgresql://127.0.0.1:{}/{}", porta, banco);
}

BancoServidorDeTeste::BancoServidorDeTeste(const std::string& servidor, const std::string& modelo)
    : servidor_(servidor), nome_(nomeNovo()), endereco_(comBanco(servidor, nome_)) {
  database::postgres::PgLink admin(servidor_, {});
  // PostgreSQL refuses to copy a template that has other sessions open on it, so `modelo` must be
  // idle here.
  admin.executa(modelo.empty() ? fmt::format("CREATE DATABASE {} ENCODING 'UTF8' TEMPLATE template0", nome_)
                               : fmt::format("CREATE DATABASE {} TEMPLATE {}", nome_, modelo));
}

BancoServidorDeTeste::~BancoServidorDeTeste() {
  // Failures are reported on stderr rather than thrown out of a destructor.
  try {
    database::postgres::PgLink admin(servidor_, {});
    admin.executa(fmt::format("DROP DATABASE IF EXISTS {} WITH (FORCE)", nome_));
    for (const auto& papel : papeis_) admin.executa(fmt::format("DROP ROLE IF EXISTS \"{}\"", papel));
  } catch (const std::exception& e) {
    std::cerr << "test database " << nome_ << " not dropped: " << e.what() << '\n';
  }
}

} // namespace pcr1::testsupport
