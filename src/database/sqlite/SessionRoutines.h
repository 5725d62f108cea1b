#pragma once

#include "database/Session.h"

#include <map>
#include <string>
#include <utility>

struct sqlite3;

namespace pcr1::database::sqlite {

// The highest value each sequence handed out inside the open transaction, by (schema, name).
// A sequence never gives a number twice, whatever happens to the transaction that took it: the
// connection puts these back after a rollback.
using SequencesTaken = std::map<std::pair<std::string, std::string>, long long>;

// The routines that read or set the session: SYSDATE(), USER(), GET_EMPRESA(),
// SET_EMPRESA(n), SET_NLS_PARAMETERS() and NEXTVAL('SCHEMA.SEQUENCE').
// `kept`, when given, keeps their statements prepared.
class RoutineStatements;
void registerSessionRoutines(sqlite3* db, Session* session, SequencesTaken* taken, RoutineStatements* kept = nullptr);

// After a rollback: moves every sequence in `taken` past what it handed out; then forgets them.
void restoreSequences(sqlite3* db, SequencesTaken& taken);

} // namespace pcr1::database::sqlite
