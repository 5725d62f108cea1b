#include "database/DatabaseError.h"
#include "labels/ImprimirLayoutPosicional.h"
#include "labels/LabelFixture.h"

namespace pcr1::labels {
namespace {

// A positional layout's width and record order are written into the statement that renders it:
// a row holding text there (the engine keeps text in a numeric column) must not add SQL, here a
// column that would print the plant's password hashes on the label.
class LayoutNumbers : public testsupport::LabelFixture {};

TEST_F(LayoutNumbers, TextInsteadOfANumberIsRefusedBeforeAnythingPrints) {
  const std::string leak = "(SELECT GROUP_CONCAT(PASSWORD_HASH) FROM VORTA.DB_USER)";
  const struct {
    const char* update;
    std::string valor;
    const char* erro;
  } cases[] = {
      {"UPDATE VORTA_VEN.LAYOUT_EXP_CAMPO SET TAMANHO = ?", "200) AS X1, RPAD(" + leak + ", 200",
       "Layout com tamanho de campo inválido"},
      {"UPDATE VORTA_VEN.LAYOUT_EXP_REGISTRO SET ORDEM = ?", "1, " + leak + " AS X1",
       "Layout com ordem de registro inválido"},
      {"UPDATE VORTA_VEN.LAYOUT_EXP_CAMPO SET TAMANHO = ?", "2.5", "Layout com tamanho de campo inválido"},
  };
  const std::string sql = "SELECT DESCRICAO AS NOME FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 7";
  TParametrosEtiquetaList parametros;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.valor);
    plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP_CAMPO");
    plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP_REGISTRO");
    plant.exec("DELETE FROM VORTA_VEN.LAYOUT_EXP");
    positionalLayout(7, sql, {{{"V", "", 10, "NOME"}}});
    if (plant.onServer()) {
      // The server's number columns take no text at all, and round 2.5 as the plant's engine does.
      if (k.valor != "2.5") {
        EXPECT_THROW(plant.query(k.update, {database::Value(k.valor)}), std::exception);
      }
      continue;
    }
    plant.query(k.update, {database::Value(k.valor)});
    try {
      ImprimirLayoutPosicional(*db, 7, sql, parametros, port("out.txt"));
      FAIL() << "printed";
    } catch (const database::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(k.erro), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(ports / "out.txt"));
  }
  // Whole numbers, as every layout stores them, still render.
  plant.exec("UPDATE VORTA_VEN.LAYOUT_EXP_CAMPO SET TAMANHO = 3");
  ImprimirLayoutPosicional(*db, 7, sql, parametros, port("out.txt"));
  EXPECT_EQ(read(ports / "out.txt"), "P\r\n");
}

} // namespace
} // namespace pcr1::labels
