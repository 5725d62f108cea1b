#pragma once

// A database of its own on the test server (PCR1_TEST_POSTGRES, set by
// scripts/with-private-postgres): made empty, or as a copy of another, when the object is made
// and dropped with every session on it when it goes. Server roles a test makes (logins) are
// the server's, not the database's: the object drops the ones it is told about.

#include <optional>
#include <string>
#include <vector>

namespace pcr1::testsupport {

class BancoServidorDeTeste {
public:
  // The test server's superuser address, or nothing when there is no test server.
  static std::optional<std::string> servidorDeTeste();
  // The same server reached over loopback TCP (where logins are asked for their password),
  // for database `banco`; nothing when the server has no loopback port (PCR1_TEST_PGPORT).
  static std::optional<std::string> enderecoTcp(const std::string& banco);

  explicit BancoServidorDeTeste(const std::string& servidor, const std::string& modelo = "");
  ~BancoServidorDeTeste();
  BancoServidorDeTeste(const BancoServidorDeTeste&) = delete;
  BancoServidorDeTeste& operator=(const BancoServidorDeTeste&) = delete;

  const std::string& nome() const { return nome_; }
  // Same socket, port and user as the server's address, this database.
  const std::string& endereco() const { return endereco_; }
  void removeAoFim(const std::string& papel) { papeis_.push_back(papel); }

private:
  std::string servidor_, nome_, endereco_;
  std::vector<std::string> papeis_;
};

} // namespace pcr1::testsupport
