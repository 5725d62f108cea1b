/*
 * Writes the demo's two label layouts and the pictures they recall. The identification layout is a
 * ZPL template whose <<NAME>> placeholders match the column aliases of kIdentificationSql; it is
 * stored at three scales in the three template columns. The leather layout has no template. Its
 * lines come from leatherRecords and become LAYOUT_EXP_REGISTRO rows, with one LAYOUT_EXP_CAMPO
 * row per field. Two GRF packages hold generated pictures, and the link rows attach each package
 * to the layouts whose ZPL recalls it.
 */
#include "database/plant/DemoCatalog.h"
#include "database/plant/DemoSteps.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace pcr1::database::plant::demo {

namespace {

// The data statements use only the station's four label parameters and the engine functions
// every connection has, so a label can be tried from any registration.
constexpr const char* kIdentificationSql =
    "SELECT LPAD(R.SEQUENCIA_ABATE, 4, '0') AS SEQUENCIA,\n"
    "       TO_CHAR(NVL(:DATA_ABATE, R.DATA_ABATE), 'DD/MM/YYYY') AS DATA_ABATE,\n"
    "       LPAD(L.SEQUENCIA, 3, '0') AS LOTE,\n"
    "       R.NUMERO_BRINCO AS BRINCO,\n"
    "       NVL(:CRACHA, R.CRACHA) AS CRACHA,\n"
    "       DECODE(R.SEXO, 'M', 'MACHO', 'F', 'FEMEA', '-') AS SEXO,\n"
    "       NVL(D.SIGLA, '-') AS HABILITACAO,\n"
    "       R.RESULTADO_CLASSIFICACAO AS CLASSIFICACAO,\n"
    "       E.CGC AS CNPJ,\n"
    "       TO_CHAR(R.DATA_ABATE, 'YYMMDD') || LPAD(R.SEQUENCIA_ABATE, 5, '0') AS CODIGO_BARRAS\n"
    "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
    "  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CALHA, L.ID_DESTINO_ABATE)\n"
    "  LEFT JOIN VORTA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
    " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE\n"
    "   AND R.CODIGO_EMPRESA = :EMPRESA";

// Plain table columns keep their declared types, which choose how the positional engine
// formats each field (number mask, date mask or text).
constexpr const char* kLeatherSql =
    "SELECT R.SEQUENCIA_ABATE AS SEQUENCIA_ABATE,\n"
    "       R.DATA_ABATE AS DATA_ABATE,\n"
    "       L.SEQUENCIA AS LOTE,\n"
    "       R.NUMERO_BRINCO AS BRINCO,\n"
    "       NVL(D.SIGLA, '-') AS HABILITACAO,\n"
    "       R.RESULTADO_CLASSIFICACAO AS CLASSIFICACAO\n"
    "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
    "  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CALHA, L.ID_DESTINO_ABATE)\n"
    " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE";

// One field of a positional record, stored as one LAYOUT_EXP_CAMPO row. For 'V' the content names
// a column of kLeatherSql; for 'C' it is literal ZPL text.
struct Field {
  char tipo; // 'V' = column of the data statement, 'C' = constant text
  const char* conteudo;
  // Mask for variable fields; nullptr for constants and plain text columns.
  const char* formato;
  int tamanho; // 0 = the constant's own length
};

// One record per printed line of ZPL; constants carry the commands, variables the data.
const std::vector<std::vector<Field>>& leatherRecords() {
  // Built once on first use and returned by reference. Records are stored in print order: the
  // first opens the format with ^XA, and the last recalls LOGO.GRF and closes with ^XZ.
  static const std::vector<std::vector<Field>> records = {
      {{'C', "^XA^CI28", nullptr, 0}},
      {{'C', "^FO30,20^A0N,30,30^FDCOURO^FS", nullptr, 0}},
      {{'C', "^FO30,60^A0N,70,70^FD", nullptr, 0}, {'V', "SEQUENCIA_ABATE", "0000", 4}, {'C', "^FS", nullptr, 0}},
      {{'C', "^FO30,140^A0N,28,28^FDLOTE ", nullptr, 0},
       {'V', "LOTE", "000", 3},
       {'C', " ", nullptr, 0},
       {'V', "DATA_ABATE", "DD/MM/YYYY", 10},
       {'C', "^FS", nullptr, 0}},
      {{'C', "^FO30,180^A0N,28,28^FD", nullptr, 0}, {'V', "BRINCO", nullptr, 16}, {'C', "^FS", nullptr, 0}},
      {{'C', "^FO30,220^A0N,28,28^FD", nullptr, 0},
       {'V', "HABILITACAO", nullptr, 15},
       {'C', " ", nullptr, 0},
       {'V', "CLASSIFICACAO", nullptr, 2},
       {'C', "^FS", nullptr, 0}},
      {{'C', "^FO300,20^XGR:LOGO.GRF,1,1^FS^XZ", nullptr, 0}},
  };
  return records;
}

// A ~DG download of a small monochrome picture: a frame with a diagonal, `bytesPerRow` * 8
// dots wide and as many rows.
std::string graphic(const char* name, int bytesPerRow) {
  // The picture is square: bytesPerRow 4 gives 32 by 32 dots and the header
  // "~DGR:LOGO.GRF,128,4,", where 128 total bytes is 32 rows times 4 bytes per row.
  const int size = bytesPerRow * 8;
  std::string out = fmt::format("~DGR:{},{},{},\n", name, size * bytesPerRow, bytesPerRow);
  for (int y = 0; y < size; ++y) {
    for (int b = 0; b < bytesPerRow; ++b) {
      unsigned byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = b * 8 + bit;
        // A dot is on for the two-dot border on every side and for the two-dot-thick diagonal
        // where x == y or x == y - 1.
        const bool on = x < 2 || y < 2 || x >= size - 2 || y >= size - 2 || x == y || x + 1 == y;
        // The leftmost dot of each group of eight goes into the most significant bit.
        if (on) byte |= 0x80U >> bit;
      }
      // Each byte becomes two upper-case hex digits, and each picture row becomes one text line.
      out += fmt::format("{:02X}", byte);
    }
    out += '\n';
  }
  return out;
}

} // namespace

std::string identificationTemplate(double scale) {
  // Every coordinate and size is scaled and then rounded half away from zero, e.g. 45 at scale 1.5
  // is 67.5, which becomes 68.
  const auto s = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  // The arguments must follow the placeholders in order: ^PW and ^LL first; then x, y, font height
  // and width for each text field; then x, y, module width (^BY) and bar height for the barcode;
  // then x and y for the SIF picture, 32 values in all.
  return fmt::format("^XA\n"
                     "^CI28\n"
                     "^PW{}\n"
                     "^LL{}\n"
                     "^FO{},{}^A0N,{},{}^FDCNPJ <<CNPJ>>^FS\n"
                     "^FO{},{}^A0N,{},{}^FD<<SEQUENCIA>>^FS\n"
                     "^FO{},{}^A0N,{},{}^FDLOTE <<LOTE>>^FS\n"
                     "^FO{},{}^A0N,{},{}^FD<<DATA_ABATE>>^FS\n"
                     "^FO{},{}^A0N,{},{}^FD<<BRINCO>>  <<CRACHA>>^FS\n"
                     "^FO{},{}^A0N,{},{}^FD<<HABILITACAO>> <<CLASSIFICACAO>> <<SEXO>>^FS\n"
                     "^FO{},{}^BY{}^BCN,{},Y,N,N^FD<<CODIGO_BARRAS>>^FS\n"
                     "^FO{},{}^XGR:SIF.GRF,1,1^FS\n"
                     "^XZ\n",
                     s(480), s(320), s(20), s(15), s(24), s(24), s(20), s(45), s(90), s(90), s(260), s(55), s(28),
                     s(28), s(260), s(90), s(28), s(28), s(20), s(145), s(26), s(26), s(20), s(178), s(26), s(26),
                     s(20), s(212), s(2), s(70), s(400), s(140));
}

void writeLayouts(DemoDatabase& db) {
  Insert layout(db, "VORTA_VEN.LAYOUT_EXP",
                {"ID_LAYOUT_EXP", "DESCRICAO", "SQL", "ATIVO", "NOVO_LAYOUT", "LAYOUT_ETIQUETA",
                 "LAYOUT_ETIQUETA_300DPI", "LAYOUT_ETIQUETA_600DPI"});
  // NOVO_LAYOUT 1, with the three template columns filled at scales 1.0, 1.5 and 3.0.
  layout(kLayoutIdentificacao, "ETIQUETA IDENTIFICACAO (ZPL)", kIdentificationSql, 1, 1, identificationTemplate(1.0),
         identificationTemplate(1.5), identificationTemplate(3.0));
  // NOVO_LAYOUT 0 with no templates; the layout is defined by the registro and campo rows written
  // below.
  layout(kLayoutCouro, "ETIQUETA COURO (POSICIONAL)", kLeatherSql, 1, 0, null, null, null);

  Insert registro(db, "VORTA_VEN.LAYOUT_EXP_REGISTRO", {"ID_LAYOUT_EXP_REGISTRO", "ID_LAYOUT_EXP", "ORDEM"});
  Insert campo(
      db, "VORTA_VEN.LAYOUT_EXP_CAMPO",
      {"ID_LAYOUT_EXP_CAMPO", "ID_LAYOUT_EXP_REGISTRO", "ORDEM", "TIPO", "FORMATO", "TAMANHO", "CONTEUDO", "NOME"});
  // registroId and campoId are numbered across all records. ordem gives each record's position,
  // while fieldOrder starts again at 1 within each record.
  int registroId = 0, campoId = 0, ordem = 0;
  for (const auto& fields : leatherRecords()) {
    registro(++registroId, kLayoutCouro, ++ordem);
    int fieldOrder = 0;
    for (const auto& f : fields) {
      // A constant with size 0 stores its own length, e.g. "^FS" becomes 3.
      const int tamanho = f.tamanho > 0 ? f.tamanho : static_cast<int>(std::strlen(f.conteudo));
      // NOME repeats the column name for variable fields and is "TEXTO" for constants.
      campo(++campoId, registroId, ++fieldOrder, std::string(1, f.tipo), f.formato, tamanho, f.conteudo,
            f.tipo == 'V' ? f.conteudo : "TEXTO");
    }
  }

  Insert pacote(db, "VORTA_PCP.PACOTE_GRF", {"ID_PACOTE_GRF", "DESCRICAO"});
  pacote(1, "LOGOTIPO");
  pacote(2, "CARIMBO SIF");
  Insert arquivo(db, "VORTA_PCP.ARQUIVOS_GRF", {"ID_ARQUIVOS_GRF", "ID_PACOTE_GRF", "NOME_ARQUIVO", "ARQUIVO"});
  // The logo is 32 by 32 dots and SIF is 24 by 24. NOME_ARQUIVO must match the names recalled with
  // ^XGR in the layouts.
  arquivo(1, 1, "LOGO.GRF", graphic("LOGO.GRF", 4));
  arquivo(2, 2, "SIF.GRF", graphic("SIF.GRF", 3));
  Insert layoutGrf(db, "VORTA_VEN.LAYOUT_EXP_GRF", {"ID_LAYOUT_EXP", "ID_PACOTE_GRF"});
  // The identification template recalls both SIF.GRF and LOGO.GRF through this link; the leather
  // records recall only the logo.
  layoutGrf(kLayoutIdentificacao, 1);
  layoutGrf(kLayoutIdentificacao, 2);
  layoutGrf(kLayoutCouro, 1);
}

} // namespace pcr1::database::plant::demo
