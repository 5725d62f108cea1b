#include "database/sqlite/PlantRoutineRegistration.h"

#include "database/sqlite/SqliteFunctions.h"

#include <string>

namespace pcr1::database::sqlite {

namespace {

// Lists are shown as one line; each name appears once, in the order of the lot's pen rows.
constexpr const char* kSeparator = ", ";

// From the lot's pen rows to the purchase orders of the receptions that fill them.
constexpr const char* kLotOrders =
    " FROM VORTA_PEC.LOTE_ABATE_CURRAL C"
    " JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I"
    " ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO"
    " JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO"
    " JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO";

// Where a routine reads the plant: the connection, through its kept statements when it has them.
struct Leitura {
  sqlite3* db;
  RoutineStatements* kept;
  std::vector<std::vector<Value>> rows(const std::string& sql, const Value& key) const {
    return queryRows(db, kept, sql, std::span(&key, 1));
  }
};

// The plant's functions return NULL rather than an empty text.
Value textOrNull(std::string text) { return text.empty() ? Value() : Value(std::move(text)); }

// The first column of every row, blanks skipped, joined into one display text.
Value joined(const Leitura& db, const std::string& sql, const Value& key) {
  if (key.isNull()) return Value();
  std::string out;
  for (const auto& row : db.rows(sql, key)) {
    if (row.empty() || row[0].isNull()) continue;
    const std::string text = row[0].asText();
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    if (!out.empty()) out += kSeparator;
    out += text;
  }
  return textOrNull(std::move(out));
}

Value firstValue(const Leitura& db, const std::string& sql, const Value& key) {
  if (key.isNull()) return Value();
  const auto rows = db.rows(sql, key);
  if (rows.empty() || rows[0].empty()) return Value();
  const Value& v = rows[0][0];
  if (v.textIf() != nullptr && v.textIf()->empty()) return Value();
  return v;
}

Value currais(const Leitura& db, const Value& lot) {
  return joined(db,
                "SELECT C.CURRAL FROM VORTA_PEC.LOTE_ABATE_CURRAL C WHERE C.ID_LOTE_ABATE = ?1 "
                "GROUP BY C.CURRAL ORDER BY MIN(C.ID_LOTE_ABATE_CURRAL)",
                lot);
}

Value nomePecuaristaLote(const Leitura& db, const Value& lot) {
  return joined(db,
                std::string("SELECT E.NOME") + kLotOrders +
                    " JOIN VORTA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"
                    " WHERE C.ID_LOTE_ABATE = ?1 GROUP BY E.NOME ORDER BY MIN(C.ID_LOTE_ABATE_CURRAL)",
                lot);
}

Value nomePecuarista(const Leitura& db, const Value& order) {
  return firstValue(db,
                    "SELECT E.NOME FROM VORTA_PEC.ORDEM_COMPRA_GADO O"
                    " JOIN VORTA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"
                    " WHERE O.ID_ORDEM_COMPRA_GADO = ?1",
                    order);
}

// The grid shows provenance as a town: the lot's is the towns of the properties its pens came
// from; the order's falls back to the property's name when the town is not known.
Value propriedadeRuralLote(const Leitura& db, const Value& lot) {
  return joined(db,
                std::string("SELECT P.CIDADE") + kLotOrders +
                    " JOIN VORTA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
                    " WHERE C.ID_LOTE_ABATE = ?1 GROUP BY P.CIDADE ORDER BY MIN(C.ID_LOTE_ABATE_CURRAL)",
                lot);
}

Value propriedadeRural(const Leitura& db, const Value& order) {
  return firstValue(db,
                    "SELECT CASE WHEN P.CIDADE IS NULL OR P.CIDADE = '' THEN P.DESCRICAO ELSE P.CIDADE END"
                    " FROM VORTA_PEC.ORDEM_COMPRA_GADO O"
                    " JOIN VORTA_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL"
                    " WHERE O.ID_ORDEM_COMPRA_GADO = ?1",
                    order);
}

// The species in the lot's pens; for a lot without pens, those the order received.
Value especieGado(const Leitura& db, const Value& order, const Value& lot) {
  Value text =
      joined(db,
             "SELECT S.DESCRICAO FROM VORTA_PEC.LOTE_ABATE_CURRAL C"
             " JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO"
             " JOIN VORTA_PEC.ESPECIE_GADO S ON S.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"
             " WHERE C.ID_LOTE_ABATE = ?1 GROUP BY S.DESCRICAO ORDER BY MIN(C.ID_LOTE_ABATE_CURRAL)",
             lot);
  if (!text.isNull()) return text;
  return joined(db,
                "SELECT S.DESCRICAO FROM VORTA_PEC.RECEBIMENTO_GADO R"
                " JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO"
                " JOIN VORTA_PEC.ESPECIE_GADO S ON S.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"
                " WHERE R.ID_ORDEM_COMPRA_GADO = ?1 GROUP BY S.DESCRICAO ORDER BY MIN(I.ID_ITEM_RECEBIMENTO_GADO)",
                order);
}

// The stand-in keeps the downgrade as a column of the lot: NULL, or the destination the lot
// is downgraded to.
Value retornaProximaProcedencia(const Leitura& db, const Value& lot) {
  return firstValue(db, "SELECT ID_DESTINO_REBAIXADO FROM VORTA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = ?1", lot);
}

Value concatenaNotaProdutor(const Leitura& db, const Value& order) {
  return joined(db,
                "SELECT NUMERO_NOTA_FISCAL_PRODUTOR FROM VORTA_PEC.NOTA_FISCAL_PRODUTOR"
                " WHERE ID_ORDEM_COMPRA_GADO = ?1 ORDER BY ID_NOTA_FISCAL_PRODUTOR",
                order);
}

} // namespace

void registerPlantRoutines(sqlite3* raw, RoutineStatements* kept) {
  const Leitura db{raw, kept};
  // They read tables, so none is deterministic.
  registerScalar(
      raw, "CURRAIS", 1, [db](std::span<const Value> a) { return currais(db, a[0]); }, false);
  registerScalar(
      raw, "NOME_PECUARISTA_LOTE", 1, [db](std::span<const Value> a) { return nomePecuaristaLote(db, a[0]); }, false);
  registerScalar(
      raw, "NOME_PECUARISTA", 1, [db](std::span<const Value> a) { return nomePecuarista(db, a[0]); }, false);
  registerScalar(
      raw, "PROPRIEDADE_RURAL_LOTE", 1, [db](std::span<const Value> a) { return propriedadeRuralLote(db, a[0]); },
      false);
  registerScalar(
      raw, "PROPRIEDADE_RURAL", 1, [db](std::span<const Value> a) { return propriedadeRural(db, a[0]); }, false);
  registerScalar(
      raw, "ESPECIE_GADO", 3, [db](std::span<const Value> a) { return especieGado(db, a[0], a[2]); }, false);
  registerScalar(
      raw, "RETORNA_PROXIMA_PROCEDENCIA", 3,
      [db](std::span<const Value> a) { return retornaProximaProcedencia(db, a[2]); }, false);
  registerScalar(
      raw, "CONCATENA_NOTA_PRODUTOR", 1, [db](std::span<const Value> a) { return concatenaNotaProdutor(db, a[0]); },
      false);
}

} // namespace pcr1::database::sqlite
