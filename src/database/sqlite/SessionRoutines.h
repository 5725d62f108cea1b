#pragma once

#include "database/Session.h"

struct sqlite3;

namespace pcr1::database::sqlite {

// The routines that read or set the session: SYSDATE(), USER(), GET_EMPRESA(),
// SET_EMPRESA(n), SET_NLS_PARAMETERS() and NEXTVAL('SCHEMA.SEQUENCE').
void registerSessionRoutines(sqlite3* db, Session* session);

} // namespace pcr1::database::sqlite
