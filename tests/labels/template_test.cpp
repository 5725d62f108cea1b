#include "labels/ImprimirLayoutPosicional.h"
#include "labels/LabelFixture.h"
#include "labels/TemplateLabel.h"

namespace pcr1::labels {
namespace {

class Template : public testsupport::LabelFixture {
protected:
  void SetUp() override {
    LabelFixture::SetUp();
    parametros.Add({"EMPRESA", database::Value(1.0), database::FieldType::Float});
    parametros.Add({"empresa", database::Value(2.0), database::FieldType::Float}); // the first of a name wins
  }
  std::string print(int id) {
    parametros.ImprimirLayout(*db, port("zpl.txt"), id);
    return std::filesystem::exists(ports / "zpl.txt") ? read(ports / "zpl.txt") : "<nothing>";
  }
  std::string failure(int id) {
    try {
      parametros.ImprimirLayout(*db, port("zpl.txt"), id);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<printed>";
  }
  TParametrosEtiquetaList parametros;
};

TEST_F(Template, PlaceholdersFollowTheCaseRulesAndValuesStayData) {
  templateLayout(1,
                 "SELECT '<<BRINCO>>' AS OUTRO, 'A^B~C' AS BRINCO, 'E700E3006F00' AS NOME, :EMPRESA AS EMPRESA,\n"
                 "       NULL AS VAZIO FROM dual",
                 "^XA<<OUTRO>>|<<brinco>>|<<BRINCO>>|<<UNICODE NOME>>|<<empresa>>|<<VAZIO>>^XZ");
  EXPECT_EQ(print(1), "^XA<<BRINCO>>|A\xCB\x86"
                      "B\xCB\x9C"
                      "C|A\xCB\x86"
                      "B\xCB\x9C"
                      "C|ção|<<empresa>>|^XZ\r\n");
  EXPECT_TRUE(used(1));
}

TEST_F(Template, ChecksAndParameterMessages) {
  templateLayout(2, "  ", "^XA");
  templateLayout(3, "SELECT 1 AS A FROM dual", " \r\n");
  templateLayout(4, "SELECT :CRACHA AS A FROM dual", "^XA");
  EXPECT_EQ(failure(99), "Layout Etiqueta (99) não localizado. Por favor verifique.");
  EXPECT_EQ(failure(2), "O campo Comando SQL do Layout Etiqueta (2) está vazio. Por favor verifique.");
  EXPECT_EQ(failure(3), "O campo Código ZPL 203 dpi do Layout Etiqueta (3) está vazio. Por favor verifique.");
  EXPECT_FALSE(used(3));
  EXPECT_EQ(failure(4), "Parâmetro (CRACHA) informado no SQL do Layout de Etiqueta (4) não previsto na Rotina de "
                        "Impressão");
  EXPECT_TRUE(used(4)); // the layout was loaded
}

TEST_F(Template, ResolutionOfTheWorkstationChoosesTheTemplate) {
  templateLayout(5, "SELECT 'X' AS A FROM dual", "203 <<A>>", "300 <<A>>", "");
  plant.addWorkstation(database::NomeEstacao(), 1, {{"RESOLUCAO_IMPRESSORA_ZEBRA", "2"}});
  EXPECT_EQ(print(5), "300 X\r\n");
  plant.exec("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = '3'");
  EXPECT_EQ(failure(5), "O campo Código ZPL 600 dpi do Layout Etiqueta (5) está vazio. Por favor verifique.");
  plant.exec("UPDATE VORTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = '7'");
  std::filesystem::remove(ports / "zpl.txt");
  EXPECT_EQ(print(5), "<nothing>");
}

TEST_F(Template, NothingIsSentForNoRowsOrABlankLabel) {
  templateLayout(6, "SELECT 'X' AS A FROM dual WHERE 1 = 0", "^XA<<A>>^XZ");
  templateLayout(7, "SELECT ' ' AS A FROM dual", "<<A>>");
  EXPECT_EQ(print(6), "<nothing>");
  EXPECT_TRUE(used(6));
  EXPECT_EQ(print(7), "<nothing>");
}

TEST_F(Template, EachLabelIsOneOpeningOfTheChannel) {
  templateLayout(8, "SELECT 'A' AS L FROM dual UNION ALL SELECT 'B' FROM dual ORDER BY 1", "<<L>>");
  EXPECT_EQ(print(8), "B\r\n"); // created or truncated per label: the file keeps the last
}

TEST_F(Template, WritingStatementsAreRefused) {
  templateLayout(9, "DELETE FROM VORTA_VEN.LAYOUT_EXP", "^XA");
  EXPECT_NE(failure(9).find("deve ser uma única consulta"), std::string::npos);
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP").asInteger(), 1);
}

// A data statement that never ends fails the print after [labels] statement_timeout, with a
// message naming the layout, instead of hanging the station.
TEST_F(Template, AStatementThatNeverEndsFailsAtTheDeadline) {
  useSettings("statement_timeout = 1\n");
  templateLayout(11, "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R) SELECT N FROM R WHERE N < 0",
                 "^XA");
  EXPECT_EQ(failure(11), "O Comando SQL do Layout Etiqueta (11) excedeu o tempo de 1 s ([labels] statement_timeout) "
                         "e foi interrompido. Por favor verifique.");
  // The connection is usable at once, without a deadline.
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP").asInteger(), 1);
  database::Query q(*db, "SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP");
  q.open();
  EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(Template, NovoLayoutTakesTheStatementsBinds) {
  templateLayout(10,
                 "SELECT :ID_REGISTRO_ABATE AS ID, :CRACHA AS C, DATA_UTILIZACAO AS D FROM VORTA_VEN.LAYOUT_EXP WHERE "
                 ":DATA_ABATE IS NOT NULL",
                 "<<ID>> <<C>> <<D>>");
  database::Query q(*db, "SELECT :ID_REGISTRO_ABATE, :CRACHA, :DATA_ABATE FROM dual");
  q.bindFloat("ID_REGISTRO_ABATE", 42)
      .bindText("CRACHA", "007")
      .bindDate("DATA_ABATE", database::DateTime::fromDate(2024, 3, 15));
  EXPECT_TRUE(ImprimirEtiquetaNovoLayout(*db, q, port("zpl.txt"), 10));
  EXPECT_EQ(read(ports / "zpl.txt"), "42 007 \r\n");
}

// Dates computed by the data statement print as dates, and unquoted aliases answer to their
// upper-case placeholders, as layouts stored for the plant's engine are written.
TEST_F(Template, ComputedDatesPrintAsDatesAndAliasesFoldToUpperCase) {
  templateLayout(11,
                 "SELECT :DATA_ABATE as abate, TRUNC(:DATA_ABATE) + 1 as amanha, ADD_MONTHS(:DATA_ABATE, 1) validade,\n"
                 "       NVL(NULL, :DATA_ABATE) - 0.5 AS \"vespera\", :DATA_ABATE + 1 - :DATA_ABATE AS dias FROM dual",
                 "^XA<<ABATE>>|<<AMANHA>>|<<VALIDADE>>|<<vespera>>|<<DIAS>>^XZ");
  database::Query q(*db, "SELECT :DATA_ABATE FROM dual");
  q.bindDate("DATA_ABATE", database::DateTime::fromDate(2026, 12, 15));
  EXPECT_TRUE(ImprimirEtiquetaNovoLayout(*db, q, port("zpl.txt"), 11));
  EXPECT_EQ(read(ports / "zpl.txt"), "^XA15/12/2026|16/12/2026|15/01/2027|14/12/2026 12:00:00|1^XZ\r\n");
}

// A value prints as itself: in a field's data its "^" and "~" go as the field's hexadecimal
// escapes (and so does the indicator itself), with ^FH added before ^FD where the field has none;
// a field without such characters is left exactly as it was; outside field data a value cannot be
// printed text, and its prefixes become look-alike letters.
TEST(SubstituiMarcadores, CommandPrefixesInValuesPrintAsWritten) {
  struct Case {
    std::string modelo, valor, esperado;
  };
  const Case cases[] = {
      {"^XA^FO10,10^FD<<V>>^FS^XZ", "A~B", "^XA^FO10,10^FH^FDA_7EB^FS^XZ"},
      {"^XA^FO10,10^FD<<V>>^FS^XZ", "C^D_E", "^XA^FO10,10^FH^FDC_5ED_5FE^FS^XZ"},
      {"^XA^FO10,10^FD<<V>>^FS^XZ", "plain_41", "^XA^FO10,10^FDplain_41^FS^XZ"},
      // The template's own "_" in a field given ^FH here still prints as an underscore.
      {"^XA^FDN_<<V>>^FS^XZ", "~", "^XA^FH^FDN_5F_7E^FS^XZ"},
      {"^XA^fd<<V>>\r\n^FS^XZ", "~", "^XA^FH^fd_7E\r\n^FS^XZ"},
      {"^XA^FV<<V>>^FS^XZ", "^", "^XA^FH^FV_5E^FS^XZ"},
      // A template's own ^FH: its indicator is kept, and an indicator in the value escaped.
      {"^XA^FH\\^FD<<V>>^FS^XZ", "a\\b~_", "^XA^FH\\^FDa\\5Cb\\7E_^FS^XZ"},
      {"^XA^FH^FD<<V>>^FS^XZ", "_41", "^XA^FH^FD_5F41^FS^XZ"},
      // The next field is a field of its own.
      {"^XA^FD<<V>>^FS^FO1,1^FD_<<V>>^FS^XZ", "~", "^XA^FH^FD_7E^FS^FO1,1^FH^FD_5F_7E^FS^XZ"},
      {"^XA^FX<<V>>^FS^XZ", "~HS", "^XA^FX\xCB\x9CHS^FS^XZ"},
      {"^XA^BY<<V>>^FS^XZ", "2^XZ", "^XA^BY2\xCB\x86XZ^FS^XZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modelo + " / " + c.valor);
    EXPECT_EQ(SubstituiMarcadores(c.modelo, {"V"}, {c.valor}), c.esperado);
  }
  // Two values in one field: the one before the ^FH was added is escaped with the field.
  EXPECT_EQ(SubstituiMarcadores("^XA^FD<<A>>-<<B>>^FS^XZ", {"A", "B"}, {"x_y", "^"}), "^XA^FH^FDx_5Fy-_5E^FS^XZ");
  EXPECT_EQ(SubstituiMarcadores("^XA^FD<<UNICODE N>>^FS^XZ", {"N"}, {"7E00"}), "^XA^FH^FD_7E^FS^XZ");
}

TEST(HexParaUnicode, Cases) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},  {"4100", "A"},           {"41004200", "AB"}, {"410042", "A"},          {"41004", "A"},
      {"4", ""}, {"E700E3006F00", "ção"}, {"3DD800DE", "😀"},  {"00D8", "\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(HexParaUnicode(in), std::string(out)) << in;
  EXPECT_EQ(HexParaUnicode("zz00"), std::string(1, '\0'));
}

} // namespace
} // namespace pcr1::labels
