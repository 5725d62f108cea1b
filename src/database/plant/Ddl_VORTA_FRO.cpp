#include "database/plant/Ddl.h"

namespace pcr1::database::plant::ddl {

// Vehicles and equipment; a reception names the one that carries its stamp.
const char* vortaFro() {
  return R"SQL(
CREATE TABLE EQUIPAMENTO (
  CODIGO_EQUIPAMENTO NUMBER(10) NOT NULL PRIMARY KEY,
  CARIMBO_RECEPCAO VARCHAR2(30)
);
)SQL";
}

} // namespace pcr1::database::plant::ddl
