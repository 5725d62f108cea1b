#pragma once

// The small database helpers every part of the module uses. Each makes its own statement on
// the given connection and releases it before returning, also on error.

#include "database/Connection.h"
#include "database/DateTime.h"
#include "database/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace pcr1::database {

// The server's clock.
DateTime DataHoraServidor(Connection& connection);
// The session's company.
int EmpresaAtual(Connection& connection);
// A column of the one configuration row; null when the table has no row.
Value ValorConfig(Connection& connection, const std::string& coluna);
// The next number of a sequence ("SCHEMA.NAME"); "Sequence NAME não existe!" when there is no
// such sequence, the engine's reason otherwise (a plant that cannot be written, a full disk).
double ProximoSequencial(Connection& connection, const std::string& sequencia);
// The first column of the first row of `tabela` whose `colunaChave` equals `chave`, as text;
// nothing when there is no row. `condicao`, when given, is a further SQL condition.
std::optional<std::string> BuscaValor(Connection& connection, const std::string& tabela, const std::string& coluna,
                                      const std::string& colunaChave, const Value& chave,
                                      const std::string& condicao = {});
// The statement BuscaValor runs (its line structure is part of its contract).
std::string BuscaValorSql(const std::string& tabela, const std::string& coluna, const std::string& colunaChave,
                          const std::string& condicao);
// Staging lists for "IN" conditions, private to the connection.
void LimpaClausulaIn(Connection& connection, int chave);
void InsereClausulaIn(Connection& connection, int chave, const Value& dados);
// The row alone, not noted by the connection (what a new session is given back).
void GravaLinhaClausulaIn(Connection& connection, int chave, const Value& dados);

} // namespace pcr1::database
