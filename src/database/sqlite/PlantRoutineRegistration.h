#pragma once

struct sqlite3;

namespace pcr1::database::sqlite {

// The plant's read-only stored functions under plain names, for use inside statements:
// CURRAIS(lot), NOME_PECUARISTA_LOTE(lot), NOME_PECUARISTA(order), PROPRIEDADE_RURAL_LOTE(lot),
// PROPRIEDADE_RURAL(order), ESPECIE_GADO(order, unused, lot),
// RETORNA_PROXIMA_PROCEDENCIA(unused, unused, lot) and CONCATENA_NOTA_PRODUTOR(order).
// They read the plant on the connection they are registered on, whose schemas must be
// attached under their names. The texts are display texts; none of them writes.
// `kept`, when given, keeps their statements prepared (it must outlive the registration's use).
class RoutineStatements;
void registerPlantRoutines(sqlite3* db, RoutineStatements* kept = nullptr);

} // namespace pcr1::database::sqlite
