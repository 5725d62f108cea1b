#pragma once

// A plant kept on the server database is named by an address in SERVER NAME instead of a folder:
// postgresql://HOST[:PORT]/DATABASE, or postgresql:///DATABASE?host=/run/postgresql for the
// server's Unix socket. The address never carries the password: that is the login's PASSWORD.

#include <string>
#include <string_view>

namespace pcr1::database::postgres {

// Whether a SERVER NAME names a server database rather than a plant folder.
bool ehEnderecoServidor(std::string_view nome);

struct EnderecoServidor {
  std::string endereco; // as written, checked
  std::string host;     // empty or a folder for the Unix socket
  std::string banco;    // the database name
  bool local = false;   // socket or loopback: no certificate is asked for
};

// Reads and checks an address: a password inside it, or an address libpq cannot read, fails
// with a DatabaseError that never repeats the password.
EnderecoServidor analisaEndereco(std::string_view endereco);

} // namespace pcr1::database::postgres
