#pragma once

// Date arithmetic as the plant's engine does it: a date plus or minus a number is a date that
// many days (and fractions of a day) away, a date minus a date is the number of days between
// them. SQLite's + and - would read a stored date ("2026-12-15 00:00:00") as the number 2026,
// so the + and - of a query are rewritten into PCR1_MAIS / PCR1_MENOS calls that do both date
// and number arithmetic; || becomes PCR1_CONCAT, which joins NULL as nothing. Only queries and data changes are
// rewritten (never schema objects, which other tools read too); text in quotes, comments and unary signs are left
// alone.

#include <string>
#include <string_view>

struct sqlite3;

namespace pcr1::database::sqlite {

// The statement with its binary +, - and || as calls; the same text when it has none.
std::string rewriteDateArithmetic(std::string_view sql);

// Registers PCR1_MAIS(a, b), PCR1_MENOS(a, b), PCR1_CONCAT(a, b), and what the plant dialect's
// translation writes: PCR1_DIVISOR(x) and the aggregate PCR1_LISTAGG.
void registerDateArithmetic(sqlite3* db);

} // namespace pcr1::database::sqlite
