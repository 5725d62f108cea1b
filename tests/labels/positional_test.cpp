/*
 * Tests `ImprimirLayoutPosicional`, which renders a positional layout's records over the rows of a
 * data statement and writes the lines to a port file. The fixture stores LAYOUT_EXP rows 900 and
 * 901 as data and binds ATE to 901 so `kSql` returns both. Each test stores a layout with
 * `positionalLayout`, given per record a list of fields {kind, mask, width, content}: kind C
 * prints the content, kind V prints the named result column. `used()` tells whether printing
 * stamped the layout's usage.
 */
#include "labels/ImprimirLayoutPosicional.h"
#include "labels/LabelFixture.h"

namespace pcr1::labels {
namespace {

using testsupport::CampoTeste;

class Positional : public testsupport::LabelFixture {
protected:
  void SetUp() override {
    LabelFixture::SetUp();
    // Data rows the layouts read: a number, a text and a date column with declared types.
    plant.insert("VORTA_VEN.LAYOUT_EXP",
                 {{"ID_LAYOUT_EXP", 900}, {"DESCRICAO", "ÇARNE"}, {"DATA_UTILIZACAO", "2024-03-15 00:00:00"}});
    plant.insert("VORTA_VEN.LAYOUT_EXP",
                 {{"ID_LAYOUT_EXP", 901}, {"DESCRICAO", "BOI"}, {"DATA_UTILIZACAO", "2024-03-16 00:00:00"}});
    // Bound as a float; the statement's `:ATE` takes it, so ids 900 to 901 are returned.
    parametros.Add({"ATE", database::Value(901.0), database::FieldType::Float});
  }
  // BRUTO is a raw byte column, which prints as nothing.
  static constexpr const char* kSql =
      "SELECT ID_LAYOUT_EXP * 1000.5 AS VALOR, DESCRICAO AS NOME, DATA_UTILIZACAO AS DATA, X'00' AS BRUTO\n"
      "  FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP BETWEEN 900 AND :ATE ORDER BY 1";
  TParametrosEtiquetaList parametros;
};

TEST_F(Positional, ThreeRecordsTwoRowsGiveSixTrimmedAnsiLines) {
  positionalLayout(
      1, kSql,
      {{{"C", "", 5, "VAL:"}, {"V", "9G999G990D00", 12, "VALOR"}, {"C", "", 1, "|"}, {"V", "", 4, "BRUTO"}},
       {{"V", "", 3, "NOME"}, {"V", "DD/MM/YYYY", 12, "DATA"}},
       {{"C", "", 6, "FIM"}}});
  ImprimirLayoutPosicional(*db, 1, kSql, parametros, port("out.txt"));
  // 900 × 1000.5 = 900450, which prints as "900.450,00" under the mask, padded to 12. ÇARNE is cut
  // to 3 characters and written as the single ANSI byte \xC7 plus "AR". The trailing spaces of
  // each line are dropped, and each record ends in CRLF.
  EXPECT_EQ(read(ports / "out.txt"), "VAL: 900.450,00  |\r\n\xC7"
                                     "AR15/03/2024\r\nFIM\r\n"
                                     "VAL: 901.450,50  |\r\nBOI16/03/2024\r\nFIM\r\n");
  EXPECT_TRUE(used(1));
}

// A date the statement computes keeps the layout's date mask, as a stored date column does.
TEST_F(Positional, ComputedDatesTakeTheDateMask) {
  const std::string sql = "SELECT DATA_UTILIZACAO + 1 as amanha, TRUNC(ADD_MONTHS(DATA_UTILIZACAO, 1)) validade\n"
                          "  FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP BETWEEN 900 AND :ATE ORDER BY 1";
  positionalLayout(5, sql, {{{"V", "DD/MM/YY", 9, "AMANHA"}, {"V", "YYYYMMDD", 8, "VALIDADE"}}});
  ImprimirLayoutPosicional(*db, 5, sql, parametros, port("out.txt"));
  // 2024-03-15 plus one day gives 16/03/24, padded to 9; one month on, truncated, gives 20240415.
  EXPECT_EQ(read(ports / "out.txt"), "16/03/24 20240415\r\n17/03/24 20240416\r\n");
}

// A computed column's kind comes from its first value that is not null: a null in the first row
// does not cost the column its date or number format in the rows after it.
TEST_F(Positional, AComputedColumnNullInTheFirstRowKeepsItsFormat) {
  const std::string sql =
      "SELECT ID_LAYOUT_EXP - 853 AS ID,\n"
      "       CASE WHEN ID_LAYOUT_EXP = 900 THEN NULL ELSE DATA_UTILIZACAO + 3 END AS VALIDADE,\n"
      "       CASE WHEN ID_LAYOUT_EXP = 900 THEN NULL ELSE ID_LAYOUT_EXP * 0.5 - 381.5 END AS PRECO,\n"
      "       NULL AS NADA\n"
      "  FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP BETWEEN 900 AND :ATE ORDER BY 1";
  positionalLayout(6, sql,
                   {{{"V", "990", 3, "ID"},
                     {"C", "", 2, "|"},
                     {"V", "DD/MM/YYYY", 11, "VALIDADE"},
                     {"C", "", 2, "|"},
                     {"V", "990D00", 7, "PRECO"},
                     {"V", "", 3, "NADA"},
                     {"C", "", 1, "#"}}});
  ImprimirLayoutPosicional(*db, 6, sql, parametros, port("out.txt"));
  // Nulls take no width at all. Row 900 gives "47 | | #", where VALIDADE, PRECO and NADA add
  // nothing. Row 901 gives 901 × 0.5 − 381.5 = 69, printed "69,00" and padded to 7.
  EXPECT_EQ(read(ports / "out.txt"), "47 | | #\r\n48 | 19/03/2024 | 69,00  #\r\n");
}

TEST_F(Positional, NoUsableFieldSendsOneEmptyLinePerRow) {
  positionalLayout(2, kSql, {{{"V", "", 4, "BRUTO"}}});
  ImprimirLayoutPosicional(*db, 2, kSql, parametros, port("out.txt"));
  // The only field gives nothing, so each of the two rows is an empty CRLF line.
  EXPECT_EQ(read(ports / "out.txt"), "\r\n\r\n");
}

TEST_F(Positional, SelectListQuotesEveryColumnAndAliasesByRecord) {
  positionalLayout(3, kSql, {{{"C", "", 2, "it's"}, {"V", "0", 5, "VALOR"}}, {{"V", "", 8, "NOME"}}});
  database::Query dados(*db, kSql);
  dados.bind("ATE", database::Value(901.0)).open();
  // Constants are quoted with doubled single quotes. V columns go through TRIM(TO_CHAR) with a
  // comma decimal, and each field is padded by RPAD. Every field of record n is aliased Xn, and
  // the data statement is wrapped as the subquery DADOS.
  EXPECT_EQ(MontarSelectPosicional(CamposDoLayout(*db, 3), dados, "Q"),
            "SELECT RPAD('it''s', 2) AS X1, RPAD(TRIM(TO_CHAR(VALOR, '0', 'NLS_NUMERIC_CHARACTERS='',.''')), 5) AS X1, "
            "RPAD(NOME, 8) AS X2   FROM (Q) DADOS");
}

// Layout data names a column and nothing more; a name that is not exactly a result column fails.
TEST_F(Positional, FieldNamesCannotChangeTheStatement) {
  // Lowercase "nome" fails as well: the lookup wants the exact column name.
  for (const std::string conteudo : {"nome", "NOME\" FROM VORTA.USUARIO --", "NOME\"\""}) {
    SCOPED_TRACE(conteudo);
    plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP_CAMPO");
    plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP_REGISTRO");
    plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 4");
    positionalLayout(4, kSql, {{{"V", "", 10, conteudo}}});
    try {
      ImprimirLayoutPosicional(*db, 4, kSql, parametros, port("out.txt"));
      FAIL() << "printed";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Field '" + conteudo + "' not found");
    }
    EXPECT_FALSE(std::filesystem::exists(ports / "out.txt"));
    EXPECT_FALSE(used(4)); // failed before the channel was opened
  }
}

TEST_F(Positional, DataStatementMustBeOneQuery) {
  positionalLayout(5, "", {{{"C", "", 1, "x"}}});
  for (const std::string sql :
       {"DELETE FROM VORTA_VEN.LAYOUT_EXP", "SELECT 1 FROM dual; DELETE FROM VORTA_VEN.LAYOUT_EXP",
        "WITH A AS (SELECT 1) DELETE FROM VORTA_VEN.LAYOUT_EXP"}) {
    SCOPED_TRACE(sql);
    try {
      ImprimirLayoutPosicional(*db, 5, sql, parametros, port("out.txt"));
      FAIL() << "printed";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("Layout Etiqueta (5) deve ser uma única consulta"), std::string::npos)
          << e.what();
    }
  }
  // Three rows, the fixture's two plus layout 5, show that no DELETE ran.
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP").asInteger(), 3);
}

TEST_F(Positional, StoredPortOutsideTheFolderIsRefusedWithoutUsage) {
  positionalLayout(6, kSql, {{{"C", "", 1, "x"}}});
  const auto fora = (plant.dir() / "fora.txt").string();
  // A port with no origin given counts as stored and must lie in the port folder. The same path
  // passes as `PortOrigin::Operator`, and the refusal comes before any usage stamp.
  EXPECT_THROW(ImprimirLayoutPosicional(*db, 6, kSql, parametros, fora), ChannelError);
  EXPECT_FALSE(std::filesystem::exists(fora));
  EXPECT_FALSE(used(6));
  ImprimirLayoutPosicional(*db, 6, kSql, parametros, fora, PortOrigin::Operator);
  EXPECT_EQ(read(fora), "x\r\nx\r\n");
  EXPECT_TRUE(used(6));
}

} // namespace
} // namespace pcr1::labels
