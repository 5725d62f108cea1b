#pragma once

struct sqlite3;

namespace pcr1::database::sqlite {

// Replaces SQLite's UPPER and LOWER, which change ASCII letters only, by the plant engine's,
// which change every letter of its code page (engine/LetterCase.h). A null or empty text gives
// null, as the plant's engine has no empty text.
void registerCaseFunctions(sqlite3* db);

} // namespace pcr1::database::sqlite
