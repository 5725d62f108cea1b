/*
 * Loads a company's slaughter lots of one date into an in-memory table for the lot search dialog,
 * and answers the dialog's questions about it. Abre runs one query, copying its column names into
 * campos and every row into linhas. valor reads a column of the current row by name, ignoring
 * case, and SelecionaLote moves the current row to a given lot. Keys, double click and buttons
 * only set resultado, and only while the matching button is enabled, so the caller reads resultado
 * once the dialog returns.
 */
#include "station/TF_PontoControlePesquisaLote.h"

#include "database/Query.h"

#include <algorithm>
#include <cctype>

namespace pcr1::station {

namespace {

// The day's lots: pen heads of the order's reception items, registrations of the date, the
// producer and provenance texts, the lot's own destination and the one it is downgraded to.
const char* const kSqlPesquisaLote = R"(SELECT L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, L.RASTREADO,
       CASE WHEN L.RASTREADO = 1 THEN 'RASTR.' ELSE '' END DESCRICAO_RASTREADO,
       SUBSTR(CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAL,
       (SELECT SUM(C.QUANTIDADE)
          FROM VORTA_PEC.LOTE_ABATE_CURRAL C
          JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
          JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO) QUANTIDADE_CABECAS,
       NVL((SELECT SUM(C.QUANTIDADE)
          FROM VORTA_PEC.LOTE_ABATE_CURRAL C
          JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
          JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
          JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
           AND E.SEXO = 'M'), 0) QTDE_MACHO,
       NVL((SELECT SUM(C.QUANTIDADE)
          FROM VORTA_PEC.LOTE_ABATE_CURRAL C
          JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
          JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
          JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO
           AND E.SEXO = 'F'), 0) QTDE_FEMEA,
       (SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE RA
         WHERE RA.DATA_ABATE = :DATA_ABATE AND RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_ABATIDAS,
       O.ID_ORDEM_COMPRA_GADO,
       COALESCE(NULLIF(SUBSTR(NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), ''),
                CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN NULLIF(A.NOME, '') END,
                NULLIF(SUBSTR(NOME_PECUARISTA(O.ID_ORDEM_COMPRA_GADO), 1, 200), ''),
                CASE WHEN O.ID_ENTIDADE_PROPRIETARIO IS NULL THEN A.NOME END) PECUARISTA,
       COALESCE(NULLIF(SUBSTR(PROPRIEDADE_RURAL_LOTE(L.ID_LOTE_ABATE), 1, 200), ''),
                SUBSTR(PROPRIEDADE_RURAL(O.ID_ORDEM_COMPRA_GADO), 1, 200)) PROCEDENCIA,
       PR.DESCRICAO PROPRIEDADE_RURAL,
       DL.SIGLA SIGLA_DESTINO, DL.UTILIZA_CRONOLOGIA DESTINO_UTILIZA_CRONOLOGIA, DL.FORMA_CLASSIFICACAO_CRONOLOGIA,
       DL.EXIGENCIA_CRONOLOGIA, DL.MES_MININO_CRONOLOGIA, DL.MES_MAXIMO_CRONOLOGIA, DL.MOTIVO_DESCLASS_CRONOLOGIA,
       (SELECT COUNT(DISTINCT IR.ID_ESPECIE_GADO)
          FROM VORTA_PEC.LOTE_ABATE_CURRAL C
          JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
          JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO) QUANTIDADE_ESPECIE,
       SUBSTR(ESPECIE_GADO(O.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200) ESPECIE,
       DR.ID_DESTINO_ABATE ID_DESTINO_ABATE_REBAIXADO,
       NVL(DR.SIGLA, DL.SIGLA) SIGLA_DESTINO_REBAIXADA,
       CASE WHEN NVL(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) = 0 THEN 0 ELSE NVL(O.IMPRIMIR_ETIQUETA_COURO, 0) END imprimir_etiqueta_couro
  FROM VORTA_PEC.LOTE_ABATE L
  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
  LEFT JOIN VORTA_VEN.ENTIDADE A ON A.ID_ENTIDADE = O.ID_ENTIDADE_ACESSOR
  LEFT JOIN VORTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL
  LEFT JOIN VORTA_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
  LEFT JOIN VORTA_PEC.DESTINO_ABATE DR ON DR.ID_DESTINO_ABATE = RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE)
 WHERE L.DATA = :DATA_ABATE AND O.CODIGO_EMPRESA = :EMPRESA
 ORDER BY L.SEQUENCIA, L.NUMERO_LOTE)";

} // namespace

void TF_PontoControlePesquisaLote::Abre(database::Connection& connection, const database::DateTime& dataAbate,
                                        const database::Value& empresa) {
  database::Query q(connection, kSqlPesquisaLote);
  // Both :DATA_ABATE uses in the SQL, the lot date filter and the count of that day's
  // registrations, take this one bound date.
  q.bindDate("DATA_ABATE", dataAbate).bind("EMPRESA", empresa).open();
  // The old table is cleared only after open returned, so if open throws, the previous lots and
  // current row stay as they were.
  campos.clear();
  linhas.clear();
  // Column names come from the query itself, so campos[i] names linhas[r][i] in every row,
  // whatever order the SELECT lists them in.
  for (int i = 0; i < q.fieldCount(); ++i) campos.push_back(q.fieldName(i));
  // Every row is copied up front; after this loop the table no longer reads from q.
  for (; !q.eof(); q.next()) {
    std::vector<database::Value> linha;
    for (int i = 0; i < q.fieldCount(); ++i) linha.push_back(q.field(i));
    linhas.push_back(std::move(linha));
  }
  // Row 0 is made current even when no lot was found; valor then answers null because the index is
  // out of range.
  linhaAtual = 0;
}

const database::Value& TF_PontoControlePesquisaLote::valor(const std::string& campo) const {
  // One shared null value, returned by reference when there is no current row or no such column,
  // so the returned reference always stays valid.
  static const database::Value nulo;
  // Checked first because an empty day leaves linhaAtual at 0 with linhas empty.
  if (linhaAtual < 0 || linhaAtual >= static_cast<int>(linhas.size())) return nulo;
  // Linear scan of the column names; if two columns share a name, the first one wins.
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const std::string& c = campos[i];
    // The size check first keeps std::equal inside campo; then "id_lote_abate" finds
    // ID_LOTE_ABATE, since each character is compared upper-cased.
    if (c.size() == campo.size() && std::equal(c.begin(), c.end(), campo.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return linhas[static_cast<std::size_t>(linhaAtual)][i];
  }
  return nulo;
}

// Each row is made current in turn so valor can read its ID_LOTE_ABATE, compared with the Value's
// ==; the first matching row wins and stays current.
bool TF_PontoControlePesquisaLote::SelecionaLote(const database::Value& idLoteAbate) {
  const int anterior = linhaAtual;
  for (std::size_t r = 0; r < linhas.size(); ++r) {
    linhaAtual = static_cast<int>(r);
    if (valor("ID_LOTE_ABATE") == idLoteAbate) return true;
  }
  // With no match the previous current row comes back, so a failed lookup leaves the selection
  // unchanged.
  linhaAtual = anterior;
  return false;
}

// Enter and F12 act as OK, Esc and F11 as Cancel, matching the button captions; any other key does
// nothing.
void TF_PontoControlePesquisaLote::KeyDown(int key) {
  if (key == VK_RETURN || key == VK_F12)
    ClicaOk();
  else if (key == VK_ESCAPE || key == VK_F11)
    ClicaSair();
}

// A disabled OK leaves resultado as it was, so a key or double click cannot close the dialog with
// Ok.
void TF_PontoControlePesquisaLote::ClicaOk() {
  if (okHabilitado) resultado = Resultado::Ok;
}

// Same gate as ClicaOk, on sairHabilitado.
void TF_PontoControlePesquisaLote::ClicaSair() {
  if (sairHabilitado) resultado = Resultado::Cancela;
}

} // namespace pcr1::station
