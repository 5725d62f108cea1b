/*
 * Small query helpers on a Connection, each built on a Query that is opened or executed and read
 * before returning. Names spliced into SQL text pass requireIdentifier first, while values travel
 * as bind parameters. The CLAUSULA_IN functions pair a table write with the connection's own
 * record of it. InsereClausulaIn writes the row through GravaLinhaClausulaIn and then calls
 * lembraClausulaIn. LimpaClausulaIn deletes every row of the key and then calls esqueceClausulaIn.
 */
#include "database/SharedHelpers.h"

#include "database/DatabaseError.h"
#include "database/Query.h"

#include <algorithm>
#include <cctype>

namespace pcr1::database {

namespace {

// Table and column names reach these helpers from code, never from an operator; still, only
// plain (optionally schema-qualified) identifiers may become part of a statement.
void requireIdentifier(const std::string& name, bool qualified) {
  // A name is a letter followed by letters, digits, '_' or '$'. When qualified, one dot may follow
  // a non-empty part and must be followed by another. "VORTA.CONFIG" passes; "A..B", ".A", "A."
  // and "A.B.C" throw, and so does "A.B" when not qualified.
  bool ok = !name.empty();
  bool expectStart = true;
  int dots = 0;
  for (const unsigned char c : name) {
    if (c == '.' && qualified && !expectStart && dots == 0) {
      ++dots;
      expectStart = true;
      continue;
    }
    if (expectStart ? std::isalpha(c) == 0 : (std::isalnum(c) == 0 && c != '_' && c != '$')) {
      ok = false;
      break;
    }
    expectStart = false;
  }
  // expectStart still true here means the name ended right after its dot.
  if (!ok || expectStart) throw DatabaseError("Nome inválido em comando SQL: " + name);
}

// Trims spaces, tabs and line breaks at both ends; all-blank text gives an empty string.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

} // namespace

DateTime DataHoraServidor(Connection& connection) {
  // The alias is quoted so the field is looked up as "Data" in exactly that case.
  Query q(connection, "SELECT SYSDATE() \"Data\" FROM DUAL");
  q.open();
  return q.field("Data").asDateTime();
}

int EmpresaAtual(Connection& connection) {
  Query q(connection, "select GET_EMPRESA() EMPRESA from dual");
  q.open();
  // asInteger truncates a fractional value, and a null gives 0.
  return static_cast<int>(q.field("EMPRESA").asInteger());
}

Value ValorConfig(Connection& connection, const std::string& coluna) {
  requireIdentifier(coluna, false);
  Query q(connection, "SELECT " + coluna + " FROM VORTA.CONFIG_VORTA");
  q.open();
  // Only the first row is read; an empty table gives a null Value rather than an error.
  return q.eof() ? Value() : q.field(0);
}

double ProximoSequencial(Connection& connection, const std::string& sequencia) {
  // Blanks around the name are dropped, both for the bound value and for the messages.
  const std::string nome = trimmed(sequencia);
  try {
    Query q(connection, "SELECT NEXTVAL(:SEQUENCIA) SEQUENCIAL FROM DUAL");
    q.bindText("SEQUENCIA", nome).open();
    return q.field("SEQUENCIAL").asFloat();
  } catch (const std::exception& e) {
    const std::string texto = e.what();
    if (texto.find("ORA-02289") != std::string::npos) throw DatabaseError("Sequence " + nome + " não existe!");
    throw DatabaseError("Sequence " + nome + " não pôde ser incrementada: " + texto);
  }
}

std::string BuscaValorSql(const std::string& tabela, const std::string& coluna, const std::string& colunaChave,
                          const std::string& condicao) {
  // The extra condition goes on its own line and in parentheses, so its OR terms cannot escape the
  // key test. ("T","C","K","X=1") gives "SELECT C FROM T WHERE K = :1\nAND (X=1)".
  std::string sql = "SELECT " + coluna + " FROM " + tabela + " WHERE " + colunaChave + " = :1";
  if (!condicao.empty()) sql += "\nAND (" + condicao + ")";
  return sql;
}

std::optional<std::string> BuscaValor(Connection& connection, const std::string& tabela, const std::string& coluna,
                                      const std::string& colunaChave, const Value& chave, const std::string& condicao) {
  // The table may carry a schema; the columns may not.
  requireIdentifier(tabela, true);
  requireIdentifier(coluna, false);
  requireIdentifier(colunaChave, false);
  Query q(connection, BuscaValorSql(tabela, coluna, colunaChave, condicao));
  q.bind("1", chave).open();
  // Only the first row is read. asText turns a null column into an empty string, so a null value
  // differs from a missing row.
  if (q.eof()) return std::nullopt;
  return q.field(0).asText();
}

void LimpaClausulaIn(Connection& connection, int chave) {
  Query q(connection, "DELETE FROM CLAUSULA_IN WHERE CHAVE = :Chave");
  q.bindInteger("Chave", chave).execSql();
  // The connection's record is dropped only after the delete ran; a throw from execSql leaves it
  // in place.
  connection.esqueceClausulaIn(chave);
}

void InsereClausulaIn(Connection& connection, int chave, const Value& dados) {
  // The row is written first, so a failed insert is never noted.
  GravaLinhaClausulaIn(connection, chave, dados);
  connection.lembraClausulaIn(chave, dados);
}

void GravaLinhaClausulaIn(Connection& connection, int chave, const Value& dados) {
  std::string coluna;
  // The bound value's type picks the column, and integers and floats share NUMERO. Each text
  // closes the column list itself.
  switch (dados.type()) {
  case Value::Type::Integer:
  case Value::Type::Float: coluna = "NUMERO ) "; break;
  case Value::Type::DateTime: coluna = "DATA )"; break;
  case Value::Type::Text: coluna = "CARACTER ) "; break;
  // A null throws before any statement is made.
  case Value::Type::Null: throw DatabaseError("Tipo de dado inválido!");
  }
  Query q(connection, "INSERT INTO CLAUSULA_IN ( CHAVE , " + coluna + "VALUES ( :CHAVE , :DADOS )");
  q.bindInteger("CHAVE", chave).bind("DADOS", dados).execSql();
}

} // namespace pcr1::database
