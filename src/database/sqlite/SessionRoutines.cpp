/*
 * Registers SQLite scalar functions, none of them deterministic, that read or change the Session
 * or hand out sequence numbers. NEXTVAL advances the sequence's row in its schema's PCR1_SEQUENCES
 * table and reads LAST_NUMBER back. Inside an open transaction it also records the highest number
 * taken per (schema, sequence). After a rollback, restoreSequences writes those numbers back so
 * none is handed out again, then empties the map.
 */
#include "database/sqlite/SessionRoutines.h"

#include "database/DatabaseError.h"
#include "database/sqlite/SqliteFunctions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include <fmt/format.h>

namespace pcr1::database::sqlite {

namespace {

// The schema name is written into the statement text, so only a letter followed by letters,
// digits, _ or $ is accepted; an empty string fails.
bool isIdentifier(std::string_view s) {
  return !s.empty() && std::isalpha(static_cast<unsigned char>(s.front())) != 0 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c == '$'; });
}

Value nextValue(sqlite3* db, RoutineStatements* kept, const std::string& qualified, SequencesTaken* taken) {
  std::string name = qualified;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The name is upper-cased and split at the first dot: 'vorta_pec.seq_lote' gives VORTA_PEC and
  // SEQ_LOTE. Without a dot the schema is empty and rejected; a second dot leaves a dot in the
  // sequence part, which is also rejected.
  const auto dot = name.find('.');
  const std::string schema = dot == std::string::npos ? "" : name.substr(0, dot);
  const std::string sequence = dot == std::string::npos ? name : name.substr(dot + 1);
  if (!isIdentifier(schema) || !isIdentifier(sequence)) throw DatabaseError("ORA-02289: sequence does not exist");
  const Value key(sequence);
  try {
    queryRows(db, kept,
              fmt::format("UPDATE \"{}\".PCR1_SEQUENCES SET LAST_NUMBER = LAST_NUMBER + INCREMENT_BY "
                          "WHERE SEQUENCE_NAME = ?1",
                          schema),
              std::span(&key, 1));
    // No row changed means no row with that SEQUENCE_NAME.
    if (sqlite3_changes(db) == 0) throw DatabaseError("ORA-02289: sequence does not exist");
    const auto rows = queryRows(
        db, kept, fmt::format("SELECT LAST_NUMBER FROM \"{}\".PCR1_SEQUENCES WHERE SEQUENCE_NAME = ?1", schema),
        std::span(&key, 1));
    const Value value = rows.at(0).at(0);
    // Recorded only inside an explicit transaction, since in autocommit the update is already
    // committed. A missing key starts at 0 before the max.
    if (taken != nullptr && sqlite3_get_autocommit(db) == 0) {
      long long& highest = (*taken)[{schema, sequence}];
      highest = std::max(highest, static_cast<long long>(value.asInteger()));
    }
    return value;
  } catch (const DatabaseError& e) {
    // Only a missing sequence (or a schema without sequences) is "does not exist"; a plant that
    // cannot be written (read-only files, a full disk) says so.
    const std::string texto = e.what();
    if (texto.rfind("ORA-02289", 0) == 0 || texto.find("no such table") != std::string::npos)
      throw DatabaseError("ORA-02289: sequence does not exist");
    throw;
  }
}

} // namespace

void restoreSequences(sqlite3* db, SequencesTaken& taken) {
  for (const auto& [key, highest] : taken) {
    const Value params[] = {Value(key.second), Value(highest)};
    try {
      // Moves forward only: after taking 41 to 43, the rollback returns LAST_NUMBER to 40; this
      // sets it to 43, so the next NEXTVAL gives 44 with an increment of 1.
      queryRows(db,
                fmt::format("UPDATE \"{}\".PCR1_SEQUENCES SET LAST_NUMBER = ?2 "
                            "WHERE SEQUENCE_NAME = ?1 AND LAST_NUMBER < ?2",
                            key.first),
                std::span(params));
    } catch (const DatabaseError&) {
      // A number given again is harmless where nothing kept it; the rollback must go on.
    }
  }
  taken.clear();
}

void registerSessionRoutines(sqlite3* db, Session* session, SequencesTaken* taken, RoutineStatements* kept) {
  registerScalar(
      db, "SYSDATE", 0, [session](auto) { return Value(session->clock().toIso()); }, false);
  registerScalar(
      db, "USER", 0, [session](auto) { return Value(session->userName); }, false);
  registerScalar(
      db, "GET_EMPRESA", 0,
      [session](auto) {
        // A whole value below 1e18 in magnitude comes back as an integer, so 3.0 becomes 3; 2.5
        // and larger magnitudes stay floating.
        const double e = session->empresa;
        return e == std::trunc(e) && std::fabs(e) < 1e18 ? Value(static_cast<long long>(e)) : Value(e);
      },
      false);
  registerScalar(
      db, "SET_EMPRESA", 1,
      [session](std::span<const Value> a) {
        const double empresa = a[0].isNull() ? 0 : a[0].asFloat();
        // The plant's NUMBER holds neither NaN nor infinities nor magnitudes from 1e126 up.
        if (!std::isfinite(empresa) || std::fabs(empresa) >= 1e126) throw DatabaseError("ORA-01426: overflow numérico");
        session->empresa = empresa;
        return Value();
      },
      false);
  registerScalar(
      db, "SET_NLS_PARAMETERS", 0,
      [session](auto) {
        session->nls = NlsSettings::plant();
        return Value();
      },
      false);
  registerScalar(
      db, "NEXTVAL", 1,
      [db, taken, kept](std::span<const Value> a) { return nextValue(db, kept, a[0].asText(), taken); }, false);
}

} // namespace pcr1::database::sqlite
