/*
 * Copies a plant folder, one SQLite file per schema, into an empty server plant on PostgreSQL, all
 * inside a single server transaction. copiaPlanta checks that both plants are complete and builds
 * the table list from the schema models. It attaches every schema file to one SQLite connection
 * under one read transaction, counts the folder's rows, then locks the server tables and checks
 * that they are empty. copiaTabela streams each table through COPY and checks every value against
 * the column's declared type before writing it. Sequences are then set, the three row counts are
 * compared, and the server transaction is confirmed only when all of them agree.
 */
#include "database/DatabaseError.h"
#include "database/DateTime.h"
#include "database/ExcertoDaEntrada.h"
#include "database/plant/Plant.h"
#include "database/plant/SequenceKeys.h"
#include "database/plant/SqliteFile.h"
#include "database/plant/server/ModeloPlanta.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/plant/server/TransacaoServidor.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <regex>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace fs = std::filesystem;

namespace {

using Resultado = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Rows go to the server in pieces of about this size.
constexpr std::size_t kPedacoCopia = 1U << 20U;

// objeto points into a ModeloEsquema held in copiaPlanta's modelos vector, so that vector must not
// grow once these entries exist.
struct TabelaCopiada {
  std::string esquema;
  const ObjetoPlanta* objeto;
  // linhasNaPasta is counted at the start of the read transaction and linhasCopiadas is what
  // copiaTabela read; both are checked against the server's count before commit.
  std::int64_t linhasNaPasta = 0;
  std::int64_t linhasCopiadas = 0;
};

// The server authenticates its own logins; the folder's login table stays behind.
bool copiada(std::string_view esquema, const ObjetoPlanta& objeto) {
  // Only objects of tipo "table" pass. VORTA.DB_USER is also left out of the lock, the emptiness
  // check and the final counts.
  return objeto.tipo == "table" && !(esquema == "VORTA" && objeto.nome == "DB_USER");
}

// The same list feeds both the SQLite SELECT and the COPY, so value positions line up:
// {"ID","NOME"} gives "ID, NOME".
std::string listaDeColunas(const ObjetoPlanta& objeto) {
  std::string out;
  for (const auto& coluna : objeto.colunas) out += (out.empty() ? "" : ", ") + coluna;
  return out;
}

// What a column of the model holds, as far as a folder value is checked against it.
struct TipoColuna {
  // Texto is the fallback for any column whose declaration the pattern in tiposDasColunas does not
  // find, and such columns are never checked.
  enum class Tipo { Texto, Numero, Data } tipo = Tipo::Texto;
  int precisao = 0, escala = 0; // a NUMBER's; precision 0: none declared
};

// Finds each column in the object's CREATE text as a name after "(" or "," followed by a type.
// Group 1 is the type, group 3 the precision and group 5 the scale: "PESO NUMBER(7,2)" gives
// Numero with 7 and 2, while a bare NUMBER keeps precision 0.
std::vector<TipoColuna> tiposDasColunas(const ObjetoPlanta& objeto) {
  std::vector<TipoColuna> tipos;
  for (const auto& coluna : objeto.colunas) {
    TipoColuna t;
    const std::regex declarada("[(,]\\s*" + coluna +
                                   "\\s+(NUMBER|DATE|TIMESTAMP|INTEGER)(\\s*\\(\\s*(\\d+)\\s*(,\\s*(\\d+))?\\s*\\))?",
                               std::regex::icase);
    std::smatch m;
    if (std::regex_search(objeto.sql, m, declarada)) {
      std::string nome = m[1].str();
      // The match is case-insensitive, so the type name is upper-cased before it is compared.
      for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (nome == "DATE" || nome == "TIMESTAMP")
        t.tipo = TipoColuna::Tipo::Data;
      else {
        t.tipo = TipoColuna::Tipo::Numero;
        if (m[3].matched) t.precisao = std::stoi(m[3].str());
        if (m[5].matched) t.escala = std::stoi(m[5].str());
        // INTEGER keeps scale 0 and gets a precision of at least 38, so INTEGER(5) still allows
        // whole numbers below 10^38.
        if (nome == "INTEGER") t.precisao = std::max(t.precisao, 38);
      }
    }
    tipos.push_back(t);
  }
  return tipos;
}

// A folder value the server would read otherwise than the plant meant (a date text in another
// order, an offset dropped, a fraction rounded into a whole column) stops the copy: the reason, or
// nothing when the value fits.
std::optional<std::string> valorRecusado(sqlite3_stmt* stmt, int coluna, const TipoColuna& tipo) {
  const int armazenado = sqlite3_column_type(stmt, coluna);
  if (armazenado == SQLITE_NULL) return std::nullopt;
  // Read in the stored kind only, so the value is not converted before poeValor reads it.
  std::string texto;
  double numero = 0;
  if (armazenado == SQLITE_TEXT) {
    const auto* bruto = reinterpret_cast<const char*>(sqlite3_column_text(stmt, coluna));
    texto = bruto != nullptr ? bruto : "";
    // An empty text passes like a null, because poeValor writes it as \N.
    if (texto.empty()) return std::nullopt;
  } else if (armazenado == SQLITE_INTEGER || armazenado == SQLITE_FLOAT) {
    // Integers are checked through their double value, and that value's formatted text is what
    // messages show.
    numero = sqlite3_column_double(stmt, coluna);
    texto = formatNumber(numero);
  }
  switch (tipo.tipo) {
  case TipoColuna::Tipo::Texto: return std::nullopt;
  case TipoColuna::Tipo::Data: {
    // Only text of the form YYYY-MM-DD with an optional hh:mm, :ss and up to three fraction digits
    // is accepted, and DateTime::parseIso must accept it too. A 'T' separator, a zone offset, a
    // number or a blob is refused.
    static const std::regex iso(R"(\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2}(\.\d{1,3})?)?)?)");
    if (armazenado == SQLITE_TEXT && std::regex_match(texto, iso) && DateTime::parseIso(texto)) return std::nullopt;
    return fmt::format("'{}' is not a date as the plant writes it (YYYY-MM-DD hh:mm:ss, no time zone)",
                       ExcertoDaEntrada(texto, 40));
  }
  case TipoColuna::Tipo::Numero: {
    if (armazenado == SQLITE_BLOB) return "a binary value where a number belongs";
    double v = numero;
    if (armazenado == SQLITE_TEXT) {
      // Leading or trailing spaces, or a thousands separator, make a text fail this pattern.
      static const std::regex forma(R"([-+]?(\d+(\.\d*)?|\.\d+)([eE][-+]?\d+)?)");
      if (!std::regex_match(texto, forma)) return fmt::format("'{}' is not a number", ExcertoDaEntrada(texto, 40));
      v = std::strtod(texto.c_str(), nullptr);
    }
    if (!std::isfinite(v)) return "a number out of range";
    // Example with NUMBER(5,2): 12.345 scales to 1234.5 and is refused for its decimals, 1234.56
    // scales to 123456 ≥ 10^5 and does not fit, and 123.45 scales to 12345 and passes. The
    // relative 1e-6 tolerance absorbs binary error such as 0.29×100.
    if (tipo.precisao > 0) {
      const double escalado = v * std::pow(10.0, tipo.escala);
      if (std::fabs(escalado - std::round(escalado)) > 1e-6 * std::max(1.0, std::fabs(escalado)))
        return fmt::format("{} has more decimals than NUMBER({},{}) keeps", texto, tipo.precisao, tipo.escala);
      if (std::fabs(std::round(escalado)) >= std::pow(10.0, tipo.precisao))
        return fmt::format("{} does not fit NUMBER({},{})", texto, tipo.precisao, tipo.escala);
    }
    return std::nullopt;
  }
  }
  return std::nullopt;
}

// One value in COPY's text form. An empty text is a null, the plant's rule on both engines.
void poeValor(std::string& linha, sqlite3_stmt* stmt, int coluna) {
  // This is COPY's text format, where \N is null; the caller puts tabs between values and a
  // newline after each row.
  switch (sqlite3_column_type(stmt, coluna)) {
  case SQLITE_NULL: linha += "\\N"; return;
  case SQLITE_INTEGER: linha += std::to_string(sqlite3_column_int64(stmt, coluna)); return;
  case SQLITE_FLOAT: {
    const double v = sqlite3_column_double(stmt, coluna);
    // For a NUMBER column, valorRecusado has already refused a non-finite value, so this throw is
    // reached for other columns holding one.
    if (!std::isfinite(v)) throw DatabaseError("ORA-01426: overflow numérico");
    linha += formatNumber(v);
    return;
  }
  default: break;
  }
  const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(stmt, coluna));
  const int tamanho = sqlite3_column_bytes(stmt, coluna);
  // Text and blobs both come here, and either one empty becomes null. sqlite3_column_text is
  // called before sqlite3_column_bytes so the length is that of the text form.
  if (texto == nullptr || tamanho == 0) {
    linha += "\\N";
    return;
  }
  // Backslash, newline, CR and tab are escaped so that none of them ends a field or a row early;
  // all other bytes pass unchanged.
  for (const char c : std::string_view(texto, static_cast<std::size_t>(tamanho))) {
    switch (c) {
    case '\\': linha += "\\\\"; break;
    case '\n': linha += "\\n"; break;
    case '\r': linha += "\\r"; break;
    case '\t': linha += "\\t"; break;
    default: linha += c;
    }
  }
}

// Owns one prepared statement: a prepare failure throws, the destructor finalizes it, and copying
// is deleted so it is never finalized twice.
class LeituraSqlite {
public:
  LeituraSqlite(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw DatabaseError(fmt::format("cannot read the plant folder: {}", sqlite3_errmsg(db)));
  }
  ~LeituraSqlite() { sqlite3_finalize(stmt_); }
  LeituraSqlite(const LeituraSqlite&) = delete;
  LeituraSqlite& operator=(const LeituraSqlite&) = delete;

  // Returns true for each row and false once at the end; any other step result throws with
  // SQLite's message.
  bool proxima() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError(fmt::format("cannot read the plant folder: {}", sqlite3_errmsg(db_)));
  }
  sqlite3_stmt* stmt() const { return stmt_; }

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// With erro set, PQputCopyEnd asks the server to abort the COPY with that text. Every pending
// result is drained either way so the connection can take the next command. Only a normal end is
// checked, because on the abort path the caller rethrows its own exception.
void terminaCopia(pg_conn* conn, const char* erro) {
  const int rc = PQputCopyEnd(conn, erro);
  Resultado r(PQgetResult(conn), &PQclear);
  while (PGresult* resto = PQgetResult(conn)) PQclear(resto);
  if (erro != nullptr) return;
  if (rc != 1 || !r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) postgres::falhaDoServidor(conn, r.get());
}

// A failed send goes to falhaDoServidor; clear keeps the buffer's capacity for the next chunk.
void envia(pg_conn* conn, std::string& pedaco) {
  if (PQputCopyData(conn, pedaco.data(), static_cast<int>(pedaco.size())) != 1)
    postgres::falhaDoServidor(conn, nullptr);
  pedaco.clear();
}

// Returns the number of rows read. A refused value throws before any part of its row is buffered,
// but earlier chunks may already be on the server. The try block ends the COPY before any
// exception leaves, so the server is out of the copy state.
std::int64_t copiaTabela(sqlite3* origem, postgres::PgLink& link, const std::string& esquema,
                         const ObjetoPlanta& objeto) {
  const std::string colunas = listaDeColunas(objeto);
  // The schema is quoted only on the SQLite side, where it is the name of an attached file.
  LeituraSqlite leitura(origem, fmt::format("SELECT {} FROM \"{}\".{}", colunas, esquema, objeto.nome));
  pg_conn* conn = link.get();
  Resultado inicio(PQexec(conn, fmt::format("COPY {}.{} ({}) FROM STDIN", esquema, objeto.nome, colunas).c_str()),
                   &PQclear);
  // Any status other than PGRES_COPY_IN means the server did not enter COPY mode.
  if (!inicio || PQresultStatus(inicio.get()) != PGRES_COPY_IN) postgres::falhaDoServidor(conn, inicio.get());
  std::int64_t linhas = 0;
  try {
    std::string pedaco;
    const int n = static_cast<int>(objeto.colunas.size());
    const auto tipos = tiposDasColunas(objeto);
    while (leitura.proxima()) {
      for (int c = 0; c < n; ++c) {
        if (const auto motivo = valorRecusado(leitura.stmt(), c, tipos[static_cast<std::size_t>(c)])) {
          // The row is named by its first column's text, or "null".
          const auto* chave = reinterpret_cast<const char*>(sqlite3_column_text(leitura.stmt(), 0));
          throw DatabaseError(fmt::format("{}.{} row {} = {}, column {}: {}; nothing was copied", esquema, objeto.nome,
                                          objeto.colunas.front(), chave != nullptr ? chave : "null",
                                          objeto.colunas[static_cast<std::size_t>(c)], *motivo));
        }
        if (c > 0) pedaco += '\t';
        poeValor(pedaco, leitura.stmt(), c);
      }
      pedaco += '\n';
      ++linhas;
      // Chunks are flushed at 1 MiB or more; with rows of about 100 bytes that is roughly every
      // 10,500 rows.
      if (pedaco.size() >= kPedacoCopia) envia(conn, pedaco);
    }
    if (!pedaco.empty()) envia(conn, pedaco);
  } catch (const std::exception& e) {
    // The server must leave the copy state before the transaction can be rolled back.
    terminaCopia(conn, e.what());
    throw;
  }
  terminaCopia(conn, nullptr);
  return linhas;
}

// A null becomes 0 and anything else is rounded through its float value, so COUNT(*) of 120 gives
// 120 and an empty MAX gives 0.
std::int64_t inteiro(const Value& v) { return v.isNull() ? 0 : static_cast<std::int64_t>(std::llround(v.asFloat())); }

// Starts each sequence from the folder's LAST_NUMBER, or 0 if none is stored. For pairs listed in
// kSequenceKeys, it then raises that to the key's MAX among the rows already copied. A last value
// of 0 gives setval(seq, 1, false), so the next value is 1; 57 gives setval(seq, 57, true), so the
// next value is 58.
void poeSequencias(SqliteFile& origem, postgres::PgLink& link, const ModeloEsquema& modelo) {
  for (const auto& sequencia : modelo.sequencias) {
    const Value nome[] = {Value(sequencia.nome)};
    const auto naPasta = origem.rows(
        fmt::format("SELECT LAST_NUMBER FROM \"{}\".PCR1_SEQUENCES WHERE SEQUENCE_NAME = ?1", modelo.esquema), nome);
    std::int64_t ultimo = naPasta.empty() ? 0 : inteiro(naPasta[0][0]);
    for (const auto& chave : kSequenceKeys)
      if (modelo.esquema == chave.schema && sequencia.nome == chave.name)
        ultimo = std::max(ultimo, inteiro(link.consulta(fmt::format("SELECT MAX({}) FROM {}.{}", chave.key,
                                                                    chave.schema, chave.table))
                                              .at(0)
                                              .at(0)));
    const Value parametros[] = {Value(fmt::format("{}.{}", modelo.esquema, sequencia.nome)),
                                Value(static_cast<long long>(std::max<std::int64_t>(ultimo, 1))),
                                Value(ultimo > 0 ? "true" : "false")};
    link.consulta("SELECT pg_catalog.setval($1::regclass, $2, $3)", parametros);
  }
}

} // namespace

std::vector<LinhasCopiadas> copiaPlanta(const fs::path& pasta, const std::string& endereco,
                                        const postgres::Login& admin) {
  // Both completeness checks run before anything is attached or written.
  const auto faltamNaPasta = checkPlant(pasta);
  if (!faltamNaPasta.empty())
    throw DatabaseError(fmt::format("{} is not a complete plant ({} missing, first: {}); nothing was copied",
                                    pasta.string(), faltamNaPasta.size(), faltamNaPasta.front()));
  const auto faltamNoServidor = verificaPlantaServidor(endereco, admin);
  if (!faltamNoServidor.empty())
    throw DatabaseError(fmt::format("the server plant is not complete ({} missing, first: {}): make it with "
                                    "pcr1-plantdb init; nothing was copied",
                                    faltamNoServidor.size(), faltamNoServidor.front()));

  // modelos is filled completely before tabelas takes pointers into it, so those pointers stay
  // valid.
  std::vector<ModeloEsquema> modelos;
  for (const auto esquema : kSchemas) modelos.push_back(modeloEsquema(esquema));
  std::vector<TabelaCopiada> tabelas;
  for (const auto& modelo : modelos)
    for (const auto& objeto : modelo.objetos)
      if (copiada(modelo.esquema, objeto)) tabelas.push_back({modelo.esquema, &objeto});

  // Every schema file under one read transaction: the counts, the rows and the sequences all
  // come from the same moment of the folder.
  SqliteFile origem;
  // Each file is attached under its schema's name, which lets the later queries say
  // "SCHEMA".TABLE.
  for (const auto esquema : kSchemas) {
    const Value arquivo[] = {Value(schemaFile(pasta, esquema).string())};
    origem.rows(fmt::format("ATTACH DATABASE ?1 AS \"{}\"", esquema), arquivo);
  }
  // This read transaction stays open until the COMMIT after the server confirms.
  origem.exec("BEGIN");
  for (auto& tabela : tabelas)
    tabela.linhasNaPasta = inteiro(
        origem.rows(fmt::format("SELECT COUNT(*) FROM \"{}\".{}", tabela.esquema, tabela.objeto->nome)).at(0).at(0));

  postgres::PgLink link(endereco, admin);
  TransacaoServidor transacao(link);
  std::string todas;
  for (const auto& tabela : tabelas)
    todas += fmt::format("{}{}.{}", todas.empty() ? "" : ", ", tabela.esquema, tabela.objeto->nome);
  // No station writes while the plant arrives.
  link.executa(fmt::format("LOCK TABLE {} IN EXCLUSIVE MODE", todas));
  for (const auto& tabela : tabelas) {
    // DB_ROLE is the one table exempt from the emptiness check, because it is emptied next and
    // refilled from the folder.
    if (tabela.esquema == "VORTA" && tabela.objeto->nome == "DB_ROLE") continue;
    if (!link.consulta(fmt::format("SELECT 1 FROM {}.{} LIMIT 1", tabela.esquema, tabela.objeto->nome)).empty())
      throw DatabaseError(fmt::format("the server plant already holds data ({}.{} has rows); nothing was copied",
                                      tabela.esquema, tabela.objeto->nome));
  }
  // The stations moved with the folder keep the role password they were configured with.
  link.executa("DELETE FROM VORTA.DB_ROLE");
  // The registrations arrive as the folder holds them, with the folder's change count: counting
  // them again as they arrive (in any order) would only make the copy slower and its count wrong.
  link.executa("ALTER TABLE VORTA_PEC.REGISTRO_ABATE DISABLE TRIGGER USER");
  for (auto& tabela : tabelas)
    tabela.linhasCopiadas = copiaTabela(origem.handle(), link, tabela.esquema, *tabela.objeto);
  link.executa("ALTER TABLE VORTA_PEC.REGISTRO_ABATE ENABLE TRIGGER USER");
  // Sequences are set after all tables are copied, so the MAX queries see the copied keys.
  for (const auto& modelo : modelos) poeSequencias(origem, link, modelo);

  std::vector<LinhasCopiadas> out;
  for (const auto& tabela : tabelas) {
    const std::string nome = fmt::format("{}.{}", tabela.esquema, tabela.objeto->nome);
    const std::int64_t noServidor = inteiro(link.consulta(fmt::format("SELECT COUNT(*) FROM {}", nome)).at(0).at(0));
    // Folder count, rows read and server count must all match; for example 120, 120 and 119 throws
    // before anything is confirmed.
    if (noServidor != tabela.linhasNaPasta || tabela.linhasCopiadas != tabela.linhasNaPasta)
      throw DatabaseError(fmt::format("{}: {} rows in the folder, {} read, {} on the server; nothing was copied", nome,
                                      tabela.linhasNaPasta, tabela.linhasCopiadas, noServidor));
    out.push_back({nome, noServidor});
  }
  // The server commits first; the SQLite transaction only read, so its COMMIT just releases the
  // snapshot.
  transacao.confirma();
  origem.exec("COMMIT");
  try {
    // Fresh statistics, so the first stations get the planner's good plans at once.
    link.executa("ANALYZE " + todas);
  } catch (const DatabaseError&) {
    // The copy is committed; the server's own autovacuum gathers them later.
  }
  return out;
}

} // namespace pcr1::database::plant
