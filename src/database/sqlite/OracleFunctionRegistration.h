#pragma once

#include "database/Session.h"

struct sqlite3;

namespace pcr1::database::sqlite {

// Registers the plant's SQL built-ins on a connection: the character, numeric, date,
// conversion and NULL functions of engine/OracleFunctions.h (replacing SQLite's own functions
// of the same names, whose results differ) and WM_CONCAT (also as a window function). TO_CHAR,
// TO_NUMBER, TO_DATE and NEXT_DAY read the session's language settings at each call; `session`
// must outlive the connection and may be null (the engine's default settings then apply).
void registerOracleFunctions(sqlite3* db, const Session* session);

} // namespace pcr1::database::sqlite
