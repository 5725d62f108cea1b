#pragma once

#include "database/Session.h"

struct sqlite3;

namespace pcr1::database::sqlite {

// Registers the plant's SQL built-ins on a connection: NVL, DECODE, TRUNC, MONTHS_BETWEEN,
// ADD_MONTHS, LPAD, RPAD, TO_CHAR and WM_CONCAT (also as a window function). TO_CHAR reads
// the session's language settings at each call; `session` must outlive the connection and
// may be null (the engine's default settings then apply).
void registerOracleFunctions(sqlite3* db, const Session* session);

} // namespace pcr1::database::sqlite
