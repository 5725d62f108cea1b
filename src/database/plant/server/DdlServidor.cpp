#include "database/plant/server/DdlServidor.h"

#include "database/plant/Plant.h"
#include "database/plant/server/ModeloPlanta.h"
#include "database/postgres/PgLink.h"

#include <regex>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

std::string traduzTrecho(const std::string& trecho) {
  static const std::regex varchar2(R"(\bVARCHAR2\s*\()", std::regex::icase);
  static const std::regex number(R"(\bNUMBER\b)", std::regex::icase);
  static const std::regex date(R"(\bDATE\b)", std::regex::icase);
  static const std::regex clob(R"(\bCLOB\b)", std::regex::icase);
  std::string out = std::regex_replace(trecho, varchar2, "VARCHAR(");
  out = std::regex_replace(out, number, "NUMERIC");
  out = std::regex_replace(out, date, "TIMESTAMP(3)");
  return std::regex_replace(out, clob, "TEXT");
}

} // namespace

std::string tiposDoServidor(std::string_view sql) {
  std::string out;
  std::string trecho;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c != '\'' && c != '"') {
      trecho += c;
      ++i;
      continue;
    }
    // A quoted text or name goes through unchanged; a doubled quote stays inside it.
    out += traduzTrecho(trecho);
    trecho.clear();
    std::size_t fim = i + 1;
    for (;;) {
      fim = sql.find(c, fim);
      if (fim == std::string_view::npos) {
        fim = sql.size();
        break;
      }
      if (fim + 1 < sql.size() && sql[fim + 1] == c) {
        fim += 2;
        continue;
      }
      ++fim;
      break;
    }
    out += sql.substr(i, fim - i);
    i = fim;
  }
  return out + traduzTrecho(trecho);
}

std::string scriptPlantaServidor() {
  // The function library comes first: the index expressions (SUBSTR) are the library's functions,
  // as the station's statements call them, or the planner would not use those indexes.
  std::string script = fmt::format("CREATE SCHEMA pcr1;\nSET LOCAL search_path = {};\n", postgres::kSearchPath);
  script += bibliotecaServidor();
  for (const auto esquema : kSchemas) {
    const ModeloEsquema modelo = modeloEsquema(esquema);
    // Unqualified names in the scripts land in the schema first in the path; the rest of the
    // path is the station's, so the index expressions resolve to the functions its statements
    // will call.
    script += fmt::format("CREATE SCHEMA {0};\nSET LOCAL search_path = {0}, {1};\n", esquema, postgres::kSearchPath);
    for (const auto& objeto : modelo.objetos) script += tiposDoServidor(objeto.sql) + ";\n";
    for (const auto& s : modelo.sequencias)
      script += fmt::format("CREATE SEQUENCE {}.{} INCREMENT BY {} START WITH {};\n", esquema, s.nome, s.incremento,
                            s.ultimo + s.incremento);
  }
  script += fmt::format("SET LOCAL search_path = {};\n", postgres::kSearchPath);
  script += rotinasServidor();
  script += privilegiosServidor();
  return script;
}

std::string clausulaInServidor() {
  std::string ddl = tiposDoServidor(clausulaInDdl());
  // The server keeps an index in its table's schema and takes no schema in its name.
  const std::string temp = "CREATE INDEX temp.";
  if (const auto at = ddl.find(temp); at != std::string::npos) ddl.replace(at, temp.size(), "CREATE INDEX ");
  return ddl;
}

} // namespace pcr1::database::plant
