#include "database/plant/server/ModeloPlanta.h"

#include "database/plant/Ddl.h"
#include "database/plant/SqliteFile.h"

namespace pcr1::database::plant {

ModeloEsquema modeloEsquema(std::string_view esquema) {
  SqliteFile modelo;
  modelo.exec(schemaDdl(esquema));
  ModeloEsquema out;
  out.esquema = std::string(esquema);
  for (const auto& linha : modelo.rows("SELECT type, name, tbl_name, sql FROM sqlite_schema "
                                       "WHERE type IN ('table', 'view', 'index') AND name NOT LIKE 'sqlite_%' "
                                       "ORDER BY rowid")) {
    ObjetoPlanta objeto{linha[0].asText(), linha[1].asText(), linha[2].asText(), linha[3].asText(), {}};
    if (objeto.nome == kTabelaSequencias) {
      for (const auto& s : modelo.rows("SELECT SEQUENCE_NAME, LAST_NUMBER, INCREMENT_BY FROM PCR1_SEQUENCES "
                                       "ORDER BY rowid"))
        out.sequencias.push_back({s[0].asText(), s[1].asInteger(), s[2].asInteger()});
      continue;
    }
    // Only tables and views are asked for their columns; colunas stays empty for an index.
    if (objeto.tipo != "index") {
      const Value nome[] = {Value(objeto.nome)};
      for (const auto& coluna : modelo.rows("SELECT name FROM pragma_table_info(?1) ORDER BY cid", nome))
        objeto.colunas.push_back(coluna.at(0).asText());
    }
    out.objetos.push_back(std::move(objeto));
  }
  return out;
}

} // namespace pcr1::database::plant
