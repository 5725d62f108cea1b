#include "database/plant/AcrescentaIndices.h"

#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"
#include "database/plant/server/DdlServidor.h"
#include "database/plant/server/ModeloPlanta.h"
#include "database/postgres/PgLink.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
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
      db.exec(objeto.sql);
      feitos.push_back(fmt::format("index {}.{}", esquema, objeto.nome));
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
      // Unqualified names land in the schema first in the path, as when the plant was made.
      script += fmt::format("SET LOCAL search_path = {}, {};\n{};\n", esquema, postgres::kSearchPath,
                            tiposDoServidor(objeto.sql));
      feitos.push_back(fmt::format("index {}.{}", esquema, objeto.nome));
    }
  }
  if (!script.empty()) {
    // ANALYZE: the planner needs the new index's statistics to choose it.
    link.executa("BEGIN;\n" + script + "COMMIT;");
    link.executa("ANALYZE");
  }
  return feitos;
}

} // namespace pcr1::database::plant
