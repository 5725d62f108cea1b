#pragma once

// One connection to the plant's server database, owned: closed when the object goes. The
// connection options (TLS, time-outs, search path, client encoding) are the module's, whoever
// opens it: the station's backend, pcr1-plantdb and the tests.

#include "database/SessaoServidor.h"
#include "database/Value.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pcr1::database::postgres {

struct Login {
  std::string usuario; // empty: the address's or libpq's default
  std::string senha;   // empty: none (socket trust, or a password file)
  std::string caFile;  // [database] ca_file: the authority that signed the server's certificate
  // The session's time-outs and zone: the administrator's unless the station gives its own.
  SessaoServidor sessao = SessaoServidor::administrativa();
};

// The schemas searched for unqualified names: the module's own functions and operators first,
// then the server's built-ins ahead of the compatibility extension, whose SUBSTR would otherwise
// shadow the built-in one and keep the planner from the expression index that uses it. No schema
// others may write into (public): an object made there under a built-in's name would be taken
// in the built-in's place, in the station's sessions and the administrator's alike.
inline constexpr const char* kSearchPath = "pcr1, pg_catalog, oracle";

class PgLink {
public:
  // Connects; a remote server is only accepted with TLS and a verified certificate for its name.
  PgLink(const std::string& endereco, const Login& login);
  ~PgLink();
  PgLink(const PgLink&) = delete;
  PgLink& operator=(const PgLink&) = delete;
  PgLink(PgLink&& other) noexcept;
  PgLink& operator=(PgLink&&) = delete;

  pg_conn* get() const { return conn_; }
  // Whether the server is still there (false after a restart or a terminated session).
  bool conectado() const;

  // One or more statements, no parameters.
  void executa(std::string_view sql);
  // One statement with $1..$n parameters, sent as text and typed by the server; rows as values.
  std::vector<std::vector<Value>> consulta(std::string_view sql, std::span<const Value> parametros = {});

private:
  pg_conn* conn_ = nullptr;
};

// Raises the server's error of a failed result (or of the connection when there is no result)
// as a DatabaseError, in the module's words where the station relies on them.
[[noreturn]] void falhaDoServidor(pg_conn* conn, const pg_result* resultado);

// The text of a value as the server reads it: dates in ISO form, numbers without exponent, an
// empty text as no value (the plant's rule: an empty text is a null).
bool textoDoParametro(const Value& valor, std::string& texto);

// The parameters of one statement as libpq takes them: texts kept alive here, a null pointer for
// each null.
class TextosDosParametros {
public:
  explicit TextosDosParametros(std::span<const Value> valores);
  int quantos() const { return static_cast<int>(ponteiros_.size()); }
  const char* const* ponteiros() const { return ponteiros_.data(); }

private:
  std::vector<std::string> textos_;
  std::vector<const char*> ponteiros_;
};

// One result value: numbers by declared scale or, without one, by what they hold; dates and
// times as DateTime; an empty text as null.
Value valorDoResultado(const pg_result* resultado, int linha, int coluna);

} // namespace pcr1::database::postgres
