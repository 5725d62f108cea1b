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
  script += gatilhosAlteracoesServidor();
  script += privilegiosServidor();
  return script;
}

const char* gatilhosAlteracoesServidor() {
  return R"SQL(
CREATE FUNCTION VORTA_PEC.PCR1_REGISTRATION_CHANGED() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog AS $$
BEGIN
  IF TG_OP = 'INSERT' AND NOT EXISTS (
       SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R
        WHERE R.DATA_ABATE = NEW.DATA_ABATE AND R.CODIGO_EMPRESA = NEW.CODIGO_EMPRESA
          AND R.ID_REGISTRO_ABATE > NEW.ID_REGISTRO_ABATE) THEN
    RETURN NULL;
  END IF;
  IF TG_OP <> 'INSERT' THEN
    INSERT INTO VORTA_PEC.PCR1_REGISTRATION_CHANGES AS C (DATA_ABATE, CODIGO_EMPRESA, CHANGES)
    VALUES (OLD.DATA_ABATE, OLD.CODIGO_EMPRESA, 1)
    ON CONFLICT (DATA_ABATE, CODIGO_EMPRESA) DO UPDATE SET CHANGES = C.CHANGES + 1;
  END IF;
  IF TG_OP <> 'DELETE' THEN
    INSERT INTO VORTA_PEC.PCR1_REGISTRATION_CHANGES AS C (DATA_ABATE, CODIGO_EMPRESA, CHANGES)
    VALUES (NEW.DATA_ABATE, NEW.CODIGO_EMPRESA, 1)
    ON CONFLICT (DATA_ABATE, CODIGO_EMPRESA) DO UPDATE SET CHANGES = C.CHANGES + 1;
  END IF;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION VORTA_PEC.PCR1_REGISTRATION_CHANGED() FROM PUBLIC;
CREATE TRIGGER PCR1_REGISTRATION_INSERTED AFTER INSERT ON VORTA_PEC.REGISTRO_ABATE
  FOR EACH ROW EXECUTE FUNCTION VORTA_PEC.PCR1_REGISTRATION_CHANGED();
CREATE TRIGGER PCR1_REGISTRATION_UPDATED
  AFTER UPDATE OF ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO,
                  ID_IDADE, IDADE_MESES, PROCEDENCIA_CALHA ON VORTA_PEC.REGISTRO_ABATE
  FOR EACH ROW EXECUTE FUNCTION VORTA_PEC.PCR1_REGISTRATION_CHANGED();
CREATE TRIGGER PCR1_REGISTRATION_DELETED AFTER DELETE ON VORTA_PEC.REGISTRO_ABATE
  FOR EACH ROW EXECUTE FUNCTION VORTA_PEC.PCR1_REGISTRATION_CHANGED();
)SQL";
}

std::string clausulaInServidor() {
  std::string ddl = tiposDoServidor(clausulaInDdl());
  // The server keeps an index in its table's schema and takes no schema in its name.
  const std::string temp = "CREATE INDEX temp.";
  if (const auto at = ddl.find(temp); at != std::string::npos) ddl.replace(at, temp.size(), "CREATE INDEX ");
  return ddl;
}

} // namespace pcr1::database::plant
