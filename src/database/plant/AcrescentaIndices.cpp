#include "database/plant/AcrescentaIndices.h"

#include "database/plant/Ddl.h"
#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"
#include "database/plant/server/DdlServidor.h"
#include "database/plant/server/ModeloPlanta.h"
#include "database/postgres/PgLink.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The registrations' change count and its triggers, made together when any is missing.
void acrescentaAlteracoes(SqliteFile& db, std::vector<std::string>& feitos) {
  std::set<std::string> presentes;
  for (const auto& row : db.rows("SELECT name FROM sqlite_schema WHERE type IN ('table', 'trigger')"))
    presentes.insert(upper(row[0].asText()));
  bool completo = presentes.count(kTabelaAlteracoes) != 0;
  for (const char* g : kGatilhosAlteracoes) completo = completo && presentes.count(g) != 0;
  if (completo) return;
  std::string script = "BEGIN;\n";
  if (presentes.count(kTabelaAlteracoes) == 0) {
    for (const auto& objeto : modeloEsquema("VORTA_PEC").objetos)
      if (upper(objeto.nome) == kTabelaAlteracoes) script += objeto.sql + ";\n";
    feitos.push_back(fmt::format("table VORTA_PEC.{}", kTabelaAlteracoes));
  }
  for (const char* g : kGatilhosAlteracoes) {
    script += fmt::format("DROP TRIGGER IF EXISTS {};\n", g);
    feitos.push_back(fmt::format("trigger VORTA_PEC.{}", g));
  }
  db.exec(script + gatilhosAlteracoesDdl() + "COMMIT;");
}

// Indexes a newer one replaces: dropped once the new one is made.
struct Substituido {
  const char *esquema, *antigo, *novo;
};
constexpr Substituido kSubstituidos[] = {
    // A day's sequence is unique in its company: the index that only sped up the look-up now also
    // stops two stations from ever registering the same number.
    {"VORTA_PEC", "IX_REGISTRO_ABATE_SEQ_EMPRESA", "UX_REGISTRO_ABATE_SEQUENCIA"},
};

// The columns of a unique index, or nothing for another object.
std::optional<std::string> colunasUnicas(const ObjetoPlanta& objeto) {
  static const std::regex unico(R"(^\s*CREATE\s+UNIQUE\s+INDEX\s+\w+\s+ON\s+\w+\s*\(([^)]*)\))", std::regex::icase);
  std::smatch m;
  if (!std::regex_search(objeto.sql, m, unico)) return std::nullopt;
  return m[1].str();
}

// The rows that would keep a unique index from being made: the upgrade stops and names them
// instead of failing half-way with the engine's words.
std::string duplicadosQueImpedem(const std::string& esquema, const ObjetoPlanta& objeto, const std::string& colunas,
                                 const std::vector<std::vector<Value>>& grupos) {
  std::string texto = fmt::format("the unique index {}.{} cannot be made: {}.{} holds rows sharing ({}):", esquema,
                                  objeto.nome, esquema, objeto.tabela, colunas);
  for (const auto& g : grupos) {
    texto += "\n  ";
    for (std::size_t i = 0; i < g.size(); ++i)
      texto += (i + 1 == g.size() ? fmt::format("({} rows)", g[i].asText()) : g[i].asText() + ", ");
  }
  return texto + "\nCorrect the duplicated numbers (or remove the extra rows), then run upgrade again.";
}

std::string consultaDuplicados(const std::string& tabela, const std::string& colunas) {
  return fmt::format("SELECT {0}, COUNT(*) FROM {1} GROUP BY {0} HAVING COUNT(*) > 1 ORDER BY 1, 2 LIMIT 10", colunas,
                     tabela);
}

} // namespace

std::vector<std::string> acrescentaIndices(const std::filesystem::path& dir) {
  std::vector<std::string> feitos;
  for (const auto esquema : kSchemas) {
    SqliteFile db(schemaFile(dir, esquema), SqliteFile::Mode::ReadWrite);
    std::set<std::string> presentes;
    for (const auto& row : db.rows("SELECT name FROM sqlite_schema WHERE type = 'index'"))
      presentes.insert(upper(row[0].asText()));
    for (const auto& objeto : modeloEsquema(esquema).objetos) {
      if (objeto.tipo != "index" || presentes.count(upper(objeto.nome)) != 0) continue;
      if (const auto colunas = colunasUnicas(objeto)) {
        const auto grupos = db.rows(consultaDuplicados(objeto.tabela, *colunas));
        if (!grupos.empty())
          throw std::runtime_error(duplicadosQueImpedem(std::string(esquema), objeto, *colunas, grupos));
      }
      db.exec(objeto.sql);
      feitos.push_back(fmt::format("index {}.{}", esquema, objeto.nome));
    }
    if (esquema == "VORTA_PEC") acrescentaAlteracoes(db, feitos);
    for (const auto& s : kSubstituidos)
      if (std::string_view(s.esquema) == esquema && presentes.count(s.antigo) != 0) {
        db.exec(fmt::format("DROP INDEX {}", s.antigo));
        feitos.push_back(fmt::format("index {}.{} dropped (replaced by {})", esquema, s.antigo, s.novo));
      }
  }
  return feitos;
}

std::vector<std::string> acrescentaIndicesServidor(const std::string& endereco, const postgres::Login& login) {
  postgres::PgLink link(endereco, login);
  std::vector<std::string> feitos;
  std::string script;
  for (const auto esquema : kSchemas) {
    const Value nome{std::string(esquema)};
    std::set<std::string> presentes;
    for (const auto& row :
         link.consulta("SELECT indexname FROM pg_indexes WHERE schemaname = lower($1)", std::span(&nome, 1)))
      presentes.insert(upper(row[0].asText()));
    for (const auto& objeto : modeloEsquema(esquema).objetos) {
      if (objeto.tipo != "index" || presentes.count(upper(objeto.nome)) != 0) continue;
      if (const auto colunas = colunasUnicas(objeto)) {
        const auto grupos = link.consulta(consultaDuplicados(std::string(esquema) + "." + objeto.tabela, *colunas));
        if (!grupos.empty())
          throw std::runtime_error(duplicadosQueImpedem(std::string(esquema), objeto, *colunas, grupos));
      }
      // Unqualified names land in the schema first in the path, as when the plant was made.
      script += fmt::format("SET LOCAL search_path = {}, {};\n{};\n", esquema, postgres::kSearchPath,
                            tiposDoServidor(objeto.sql));
      feitos.push_back(fmt::format("index {}.{}", esquema, objeto.nome));
    }
    for (const auto& s : kSubstituidos)
      if (std::string_view(s.esquema) == esquema && presentes.count(s.antigo) != 0) {
        script += fmt::format("DROP INDEX {}.{};\n", esquema, s.antigo);
        feitos.push_back(fmt::format("index {}.{} dropped (replaced by {})", esquema, s.antigo, s.novo));
      }
  }
  // The registrations' change count and its triggers, made together when any is missing.
  {
    const Value nome{std::string(kTabelaAlteracoes)};
    const bool tabela = !link.consulta("SELECT 1 FROM pg_tables WHERE schemaname = 'vorta_pec'"
                                       " AND tablename = lower($1)",
                                       std::span(&nome, 1))
                             .empty();
    const auto gatilhos = link.consulta("SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid"
                                        " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                        " WHERE n.nspname = 'vorta_pec' AND t.tgname LIKE 'pcr1_registration_%'");
    if (!tabela || gatilhos.size() != std::size(kGatilhosAlteracoes)) {
      script += fmt::format("SET LOCAL search_path = VORTA_PEC, {};\n", postgres::kSearchPath);
      if (!tabela) {
        for (const auto& objeto : modeloEsquema("VORTA_PEC").objetos)
          if (upper(objeto.nome) == kTabelaAlteracoes) script += tiposDoServidor(objeto.sql) + ";\n";
        script += fmt::format("GRANT SELECT ON VORTA_PEC.{} TO VORTA_USER;\n", kTabelaAlteracoes);
        feitos.push_back(fmt::format("table VORTA_PEC.{}", kTabelaAlteracoes));
      }
      for (const char* g : kGatilhosAlteracoes) {
        script += fmt::format("DROP TRIGGER IF EXISTS {} ON VORTA_PEC.REGISTRO_ABATE;\n", g);
        feitos.push_back(fmt::format("trigger VORTA_PEC.{}", g));
      }
      script += fmt::format("DROP FUNCTION IF EXISTS VORTA_PEC.PCR1_REGISTRATION_CHANGED();\n{}",
                            gatilhosAlteracoesServidor());
    }
  }
  if (!script.empty()) {
    // ANALYZE: the planner needs the new index's statistics to choose it.
    link.executa("BEGIN;\n" + script + "COMMIT;");
    link.executa("ANALYZE");
  }
  // The function library is made again as this version has it: a plant made by an older
  // version gains the functions it lacks and its changed ones, in one transaction.
  const auto funcoes = [&link] {
    std::set<std::string> nomes;
    for (const auto& row :
         link.consulta("SELECT 'pcr1.' || p.proname || '(' || pg_catalog.oidvectortypes(p.proargtypes) || ')' "
                       "FROM pg_catalog.pg_proc p "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                       "WHERE n.nspname = 'pcr1'"))
      nomes.insert(row[0].asText());
    return nomes;
  };
  const std::set<std::string> antes = funcoes();
  link.executa(fmt::format("BEGIN;\nSET LOCAL search_path = {};\n{}\n"
                           "REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA pcr1 FROM PUBLIC;\n"
                           "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA pcr1 TO VORTA_USER;\nCOMMIT;",
                           postgres::kSearchPath, bibliotecaServidor()));
  for (const std::string& funcao : funcoes())
    if (antes.count(funcao) == 0) feitos.push_back("function " + funcao);

  // An index over SUBSTR made before the library names the server's own SUBSTR, which the
  // station's statements no longer call, so the planner would not use it: it is made again over
  // the library's.
  std::string refaz;
  for (const auto esquema : kSchemas) {
    const Value nome{std::string(esquema)};
    for (const auto& row : link.consulta("SELECT indexname FROM pg_catalog.pg_indexes WHERE schemaname = lower($1) "
                                         "AND indexdef ~ 'pg_catalog\\.substr\\('",
                                         std::span(&nome, 1)))
      for (const auto& objeto : modeloEsquema(esquema).objetos) {
        if (objeto.tipo != "index" || upper(objeto.nome) != upper(row[0].asText())) continue;
        refaz += fmt::format("DROP INDEX {0}.{1};\nSET LOCAL search_path = {0}, {2};\n{3};\n", esquema, objeto.nome,
                             postgres::kSearchPath, tiposDoServidor(objeto.sql));
        feitos.push_back(fmt::format("index {}.{} (over the library's SUBSTR)", esquema, objeto.nome));
      }
  }
  if (!refaz.empty()) {
    link.executa("BEGIN;\n" + refaz + "COMMIT;");
    link.executa("ANALYZE");
  }
  return feitos;
}

} // namespace pcr1::database::plant
