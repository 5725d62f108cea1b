#pragma once

// One reading of the plant's SQL for both engines. The layouts' data statements, the search
// texts and the module's own statements are written in the dialect of the plant's engine; each
// is translated once (per connection and statement text, see the backends) into what the engine
// at hand runs with the same result:
// - DATE '2024-01-31' and TIMESTAMP '2024-01-31 10:00:00' literals;
// - SYSDATE, SYSTIMESTAMP and USER written without parentheses;
// - ROWNUM: a "ROWNUM <= n" (or < n, = 1) condition of a WHERE becomes a row limit of its query,
//   ROWNUM elsewhere the row's number;
// - inline views without an alias (the server wants one);
// - MINUS as EXCEPT;
// - EXTRACT(YEAR|MONTH|DAY|HOUR|MINUTE|SECOND FROM d) on the embedded engine;
// - TRIM([LEADING|TRAILING|BOTH] c FROM s);
// - LISTAGG(x, sep) WITHIN GROUP (ORDER BY ...);
// - CAST(x AS NUMBER(p,s) | NUMBER | INTEGER | VARCHAR2(n) | CHAR(n) | DATE), the scale honoured;
// - division that is never whole-number division (7/2 is 3.5), a zero divisor refused;
// - '' as NULL (except as NULLIF's second argument, where it keeps meaning "empty is NULL" on an
//   engine whose data can hold an empty text), and || joining NULL as nothing.
// Anything else is left as written, so the engine's own message names what it does not know.
// Only queries and data changes are translated; schema statements and blocks are left alone.

#include <string>
#include <string_view>

namespace pcr1::database::engine {

enum class TargetEngine {
  Embedded, // SQLite: the plant folder (the + - || chains are then written by sqlite/DateArithmetic)
  Server,   // PostgreSQL with the compatibility extension and the schema pcr1
};

// The statement in the engine's own SQL; the same text when nothing needed changing.
std::string translatePlantSql(std::string_view sql, TargetEngine engine);

} // namespace pcr1::database::engine
