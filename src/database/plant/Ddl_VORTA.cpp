#include "database/plant/Ddl.h"

namespace pcr1::database::plant::ddl {

// Logins and the role live beside the configuration so a plant copied as one folder keeps
// its access rules. Names are stored in upper case; passwords only as salted hashes.
const char* vorta() {
  return R"SQL(
CREATE TABLE CONFIG_VORTA (
  BUSCAR_SEQ_RASTREABILIDADE NUMBER(1),
  TIPO_SEQUENCIA_ABATE VARCHAR2(1),
  CODIGO_PAIS_EMPRESA VARCHAR2(4)
);

CREATE TABLE DB_USER (
  USER_NAME VARCHAR2(30) NOT NULL PRIMARY KEY,
  PASSWORD_HASH VARCHAR2(200) NOT NULL
);

CREATE TABLE DB_ROLE (
  ROLE_NAME VARCHAR2(30) NOT NULL PRIMARY KEY,
  PASSWORD_HASH VARCHAR2(200) NOT NULL
);
)SQL";
}

} // namespace pcr1::database::plant::ddl
