#include "database/plant/Ddl.h"
#include "database/plant/Plant.h"

#include <stdexcept>
#include <string>

namespace pcr1::database::plant {

std::string schemaDdl(std::string_view schema) {
  if (schema == "VORTA") return ddl::vorta();
  if (schema == "VORTA_PEC") return std::string(ddl::vortaPec()) + ddl::vortaPecCadastros();
  if (schema == "VORTA_VEN") return ddl::vortaVen();
  if (schema == "VORTA_PCP") return ddl::vortaPcp();
  if (schema == "VORTA_MAT") return ddl::vortaMat();
  if (schema == "VORTA_FIS") return ddl::vortaFis();
  if (schema == "VORTA_FRO") return ddl::vortaFro();
  throw std::invalid_argument("unknown plant schema: " + std::string(schema));
}

// TEMP keeps the rows with the connection that staged them, across its own commits; the index
// lives in the temp schema with its table.
const char* clausulaInDdl() {
  return R"SQL(
CREATE TEMP TABLE CLAUSULA_IN (
  CHAVE NUMBER(4) NOT NULL,
  NUMERO NUMBER,
  DATA DATE,
  CARACTER VARCHAR2(4000)
);
CREATE INDEX temp.IX_CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE);
)SQL";
}

} // namespace pcr1::database::plant
