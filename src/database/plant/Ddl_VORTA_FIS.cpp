#include "database/plant/Ddl.h"

namespace pcr1::database::plant::ddl {

// Companies: the "DEFAULT COMPANY" of a login names one of these rows.
const char* vortaFis() {
  return R"SQL(
CREATE TABLE EMPRESA (
  CODIGO_EMPRESA NUMBER(6) NOT NULL PRIMARY KEY,
  CGC VARCHAR2(20)
);
)SQL";
}

} // namespace pcr1::database::plant::ddl
