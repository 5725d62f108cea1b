#include "database/plant/Ddl.h"
#include "database/plant/Plant.h"

#include <stdexcept>
#include <string>

namespace pcr1::database::plant {

std::string schemaDdl(std::string_view schema) {
  if (schema == "VORTA") return ddl::vorta();
  if (schema == "VORTA_PEC") return std::string(ddl::vortaPec()) + ddl::vortaPecCadastros() + gatilhosAlteracoesDdl();
  if (schema == "VORTA_VEN") return ddl::vortaVen();
  if (schema == "VORTA_PCP") return ddl::vortaPcp();
  if (schema == "VORTA_MAT") return ddl::vortaMat();
  if (schema == "VORTA_FIS") return ddl::vortaFis();
  if (schema == "VORTA_FRO") return ddl::vortaFro();
  throw std::invalid_argument("unknown plant schema: " + std::string(schema));
}

// Each statement counts one change for the day and company of the row before and after it; a
// registration inserted with a newer one already there counts too. Inserts in identifier order
// (every station's) cost one index probe and count nothing.
const char* gatilhosAlteracoesDdl() {
  return R"SQL(
CREATE TRIGGER PCR1_REGISTRATION_INSERTED AFTER INSERT ON REGISTRO_ABATE
WHEN EXISTS (SELECT 1 FROM REGISTRO_ABATE R
              WHERE R.DATA_ABATE = NEW.DATA_ABATE AND R.CODIGO_EMPRESA = NEW.CODIGO_EMPRESA
                AND R.ID_REGISTRO_ABATE > NEW.ID_REGISTRO_ABATE)
BEGIN
  INSERT INTO PCR1_REGISTRATION_CHANGES (DATA_ABATE, CODIGO_EMPRESA, CHANGES)
  VALUES (NEW.DATA_ABATE, NEW.CODIGO_EMPRESA, 1)
  ON CONFLICT (DATA_ABATE, CODIGO_EMPRESA) DO UPDATE SET CHANGES = CHANGES + 1;
END;
CREATE TRIGGER PCR1_REGISTRATION_UPDATED
AFTER UPDATE OF ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO,
                ID_IDADE, IDADE_MESES, PROCEDENCIA_CALHA ON REGISTRO_ABATE
BEGIN
  INSERT INTO PCR1_REGISTRATION_CHANGES (DATA_ABATE, CODIGO_EMPRESA, CHANGES)
  VALUES (OLD.DATA_ABATE, OLD.CODIGO_EMPRESA, 1)
  ON CONFLICT (DATA_ABATE, CODIGO_EMPRESA) DO UPDATE SET CHANGES = CHANGES + 1;
  INSERT INTO PCR1_REGISTRATION_CHANGES (DATA_ABATE, CODIGO_EMPRESA, CHANGES)
  VALUES (NEW.DATA_ABATE, NEW.CODIGO_EMPRESA, 1)
  ON CONFLICT (DATA_ABATE, CODIGO_EMPRESA) DO UPDATE SET CHANGES = CHANGES + 1;
END;
CREATE TRIGGER PCR1_REGISTRATION_DELETED AFTER DELETE ON REGISTRO_ABATE
BEGIN
  INSERT INTO PCR1_REGISTRATION_CHANGES (DATA_ABATE, CODIGO_EMPRESA, CHANGES)
  VALUES (OLD.DATA_ABATE, OLD.CODIGO_EMPRESA, 1)
  ON CONFLICT (DATA_ABATE, CODIGO_EMPRESA) DO UPDATE SET CHANGES = CHANGES + 1;
END;
)SQL";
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
