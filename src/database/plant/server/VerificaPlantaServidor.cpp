/*
 * Compares a plant database on the server with the plant's model and returns readable findings,
 * empty when nothing is wrong. verificaPlantaServidor opens one connection and checks, in turn,
 * the orafce extension, each schema in kSchemas, the vorta_user role, the pcr1 functions and
 * operators, and which schemas non-owners may create objects in. Every check appends to the shared
 * faltam vector instead of throwing, so a single run lists every gap. Query errors still
 * propagate, except the one DB_ROLE read that is caught.
 */
#include "database/DatabaseError.h"
#include "database/plant/Plant.h"
#include "database/plant/server/DdlServidor.h"
#include "database/plant/server/ModeloPlanta.h"
#include "database/plant/server/PlantaServidor.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// What the catalog holds under one name: its kind, and for an index the table it belongs to ('-'
// for anything else).
struct Presente {
  std::string tipo, tabela;
};

// Folds pg_class relkind codes into the model's kind words. Partitioned tables count as tables,
// materialized views as views, partitioned indexes as indexes. Any other code is returned as it
// is, so it fails to match those words.
std::string tipoDaRelacao(const std::string& relkind) {
  if (relkind == "r" || relkind == "p") return "table";
  if (relkind == "v" || relkind == "m") return "view";
  if (relkind == "i" || relkind == "I") return "index";
  if (relkind == "S") return "sequence";
  return relkind;
}

// The server folds unquoted names to lower case; the plant's are compared in upper case.
std::map<std::string, Presente> relacoes(postgres::PgLink& link, const std::string& esquema) {
  // Catalog names are stored folded, so the schema is looked up in lower case.
  const Value nome[] = {Value(minusculas(esquema))};
  std::map<std::string, Presente> out;
  // The left joins find an index's table through pg_index; non-index relations get '-' from the
  // COALESCE. Both names are upper-cased as keys, so "dept_ix" on "dept" becomes DEPT_IX → {index,
  // DEPT}.
  for (const auto& linha :
       link.consulta("SELECT c.relname, c.relkind::text, COALESCE(t.relname, '-') FROM pg_catalog.pg_class c "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                     "LEFT JOIN pg_catalog.pg_index i ON i.indexrelid = c.oid "
                     "LEFT JOIN pg_catalog.pg_class t ON t.oid = i.indrelid WHERE n.nspname = $1",
                     nome))
    out[maiusculas(linha[0].asText())] = Presente{tipoDaRelacao(linha[1].asText()), maiusculas(linha[2].asText())};
  return out;
}

std::set<std::string> colunas(postgres::PgLink& link, const std::string& esquema, const std::string& relacao) {
  const Value nomes[] = {Value(minusculas(esquema)), Value(minusculas(relacao))};
  std::set<std::string> out;
  // attnum > 0 leaves out system columns, and dropped columns are skipped, so only visible columns
  // count.
  for (const auto& linha : link.consulta("SELECT a.attname FROM pg_catalog.pg_attribute a "
                                         "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                                         "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                         "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 "
                                         "AND NOT a.attisdropped",
                                         nomes))
    out.insert(maiusculas(linha[0].asText()));
  return out;
}

// Checks one schema. If the schema itself is absent, that single finding replaces all of its
// objects.
void verificaEsquema(postgres::PgLink& link, std::string_view esquemaNome, std::vector<std::string>& faltam) {
  const ModeloEsquema modelo = modeloEsquema(esquemaNome);
  const std::string esquema(esquemaNome);
  const Value nome[] = {Value(minusculas(esquema))};
  if (link.consulta("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", nome).empty()) {
    faltam.push_back("schema " + esquema);
    return;
  }
  // One catalog read covers every relation of the schema; only columns are read per object.
  const auto presentes = relacoes(link, esquema);
  // Tables found missing or of the wrong kind. Their indexes are not reported again, but only when
  // the table comes earlier in modelo.objetos.
  std::set<std::string> tabelasQueFaltam;
  for (const auto& objeto : modelo.objetos) {
    const std::string qualificado = fmt::format("{}.{}", esquema, objeto.nome);
    const auto it = presentes.find(maiusculas(objeto.nome));
    if (objeto.tipo == "index") {
      if (tabelasQueFaltam.count(maiusculas(objeto.tabela)) != 0) continue; // reported with its table
      // An index is missing unless one of that name exists, is an index, and belongs to the table
      // the model names.
      if (it == presentes.end() || it->second.tipo != "index" || it->second.tabela != maiusculas(objeto.tabela))
        faltam.push_back("index " + qualificado);
      continue;
    }
    // A name held by the wrong kind counts as missing, e.g. a view where the model expects a
    // table.
    if (it == presentes.end() || it->second.tipo != objeto.tipo) {
      faltam.push_back(fmt::format("{} {}", objeto.tipo, qualificado));
      tabelasQueFaltam.insert(maiusculas(objeto.nome));
      continue;
    }
    // Reached only for objects present with the right kind; each model column is then checked by
    // its upper-cased name.
    const auto tem = colunas(link, esquema, objeto.nome);
    for (const auto& coluna : objeto.colunas)
      if (tem.count(maiusculas(coluna)) == 0) faltam.push_back(fmt::format("column {}.{}", qualificado, coluna));
  }
  for (const auto& sequencia : modelo.sequencias) {
    const auto it = presentes.find(maiusculas(sequencia.nome));
    if (it == presentes.end() || it->second.tipo != "sequence")
      faltam.push_back(fmt::format("sequence {}.{}", esquema, sequencia.nome));
  }
  // The role row is read only when DB_ROLE was found. The unquoted VORTA.DB_ROLE folds to the
  // lower-case names the server holds.
  if (esquema == "VORTA" && tabelasQueFaltam.count("DB_ROLE") == 0) {
    bool achou = false;
    try {
      achou = !link.consulta("SELECT 1 FROM VORTA.DB_ROLE WHERE ROLE_NAME = 'VORTA_USER'").empty();
    } catch (const DatabaseError&) {
      // Unreadable for this login: the station could not check its role either.
    }
    // A read that failed and an absent row give the same finding.
    if (!achou) faltam.push_back("role VORTA_USER");
  }
}

// Functions are compared by upper-cased name and argument count only, so model names must be upper
// case. Overloads with the same count collapse into one entry.
void verificaRotinas(postgres::PgLink& link, std::vector<std::string>& faltam) {
  std::set<std::pair<std::string, long long>> tem;
  for (const auto& linha : link.consulta("SELECT pg_catalog.upper(p.proname), p.pronargs FROM pg_catalog.pg_proc p "
                                         "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                         "WHERE n.nspname = 'pcr1'"))
    tem.emplace(linha[0].asText(), linha[1].asInteger());
  for (const auto& rotina : kRotinasServidor)
    if (tem.count({rotina.nome, rotina.argumentos}) == 0)
      faltam.push_back(fmt::format("function pcr1.{} ({} arguments)", rotina.nome, rotina.argumentos));

  std::set<std::string> operadores;
  // Each operator is rendered as "name (left, right)" with format_type, so the expected strings
  // below must match that text exactly.
  for (const auto& linha :
       link.consulta("SELECT o.oprname || ' (' || pg_catalog.format_type(o.oprleft, NULL) || ', ' || "
                     "pg_catalog.format_type(o.oprright, "
                     "NULL) || ')' FROM pg_catalog.pg_operator o JOIN pg_catalog.pg_namespace n "
                     "ON n.oid = o.oprnamespace WHERE n.nspname = 'pcr1'"))
    operadores.insert(linha[0].asText());
  constexpr const char* kOperadores[] = {
      "+ (timestamp without time zone, numeric)", "+ (numeric, timestamp without time zone)",
      "- (timestamp without time zone, numeric)", "- (timestamp without time zone, timestamp without time zone)"};
  for (const char* operador : kOperadores)
    if (operadores.count(operador) == 0) faltam.push_back(fmt::format("operator pcr1.{}", operador));
}

// Same folding as the std::string helper, but it takes a view and copies it first.
std::string minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// A schema others may create objects in is a way into every session that searches it (an object
// named like a built-in, taken ahead of it) or into the plant: only its owner and the
// superusers may write there.
void verificaEsquemasGravaveis(postgres::PgLink& link, std::vector<std::string>& faltam) {
  // The IN list is built as quoted literals: pcr1, oracle, public, and each plant schema in lower
  // case.
  std::string nomes = "'pcr1', 'oracle', 'public'";
  for (const auto esquema : kSchemas) nomes += fmt::format(", '{}'", minusculas(esquema));
  // Pairs each listed schema with every non-superuser role other than its owner that has CREATE
  // there; has_schema_privilege also counts grants through PUBLIC and role membership. Only
  // schemas with at least one such role produce a row, hence one finding per row.
  for (const auto& linha :
       link.consulta(fmt::format("SELECT n.nspname, pg_catalog.string_agg(r.rolname, ', ' ORDER BY r.rolname) "
                                 "FROM pg_catalog.pg_namespace n JOIN pg_catalog.pg_roles r ON NOT r.rolsuper "
                                 "AND r.oid <> n.nspowner AND pg_catalog.has_schema_privilege(r.oid, n.oid, 'CREATE') "
                                 "WHERE n.nspname IN ({}) GROUP BY n.nspname ORDER BY 1",
                                 nomes)))
    faltam.push_back(fmt::format("schema {} writable by others ({}): REVOKE CREATE ON SCHEMA {} FROM PUBLIC and "
                                 "from each of them",
                                 linha[0].asText(), linha[1].asText(), linha[0].asText()));
}

} // namespace

std::vector<std::string> verificaPlantaServidor(const std::string& endereco, const postgres::Login& login) {
  postgres::PgLink link(endereco, login);
  std::vector<std::string> faltam;
  // A missing extension is recorded and the remaining checks still run.
  if (link.consulta("SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'orafce'").empty())
    faltam.emplace_back("extension orafce");
  for (const auto esquema : kSchemas) verificaEsquema(link, esquema, faltam);
  const Value papel[] = {Value("vorta_user")};
  if (link.consulta("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1", papel).empty())
    faltam.emplace_back("server role VORTA_USER");
  // Routines are checked only when pcr1 exists, since none of them could exist without it.
  const Value pcr1[] = {Value("pcr1")};
  if (link.consulta("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", pcr1).empty())
    faltam.emplace_back("schema pcr1");
  else
    verificaRotinas(link, faltam);
  // The writable-schema check runs last and unconditionally, on the same connection.
  verificaEsquemasGravaveis(link, faltam);
  return faltam;
}

} // namespace pcr1::database::plant
