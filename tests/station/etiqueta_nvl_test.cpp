// A layout that binds the badge into NVL, as plants write it, prints the second copy and the last
// label through the headless driver on either engine: the bind is a text of the plant's kind, and
// an empty one is a null of that kind, so the server picks the same NVL as for a column.

#include "ConfirmaFixture.h"

namespace pcr1::station {
namespace {

class EtiquetaNvlTest : public testsupport::ConfirmaFixture {};

TEST_F(EtiquetaNvlTest, SecondCopyAndLastLabelPrintWithTheBadgeBoundIntoNvl) {
  empresa();
  workstation({{"TIPO_LEITOR", "S"}});
  lot();
  plant.exec(
      "UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT R.SEQUENCIA_ABATE AS SEQ, NVL(:CRACHA, R.CRACHA) AS C"
      " FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE' WHERE ID_LAYOUT_EXP = 1");
  start();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(animal(lote.numbers[static_cast<std::size_t>(i)])["message"], "CONFIRMADO!");
    EXPECT_EQ(label("id.txt"), fmt::format("ID {0} 000{0}\r\n", i + 1));
    label("couro.txt");
  }

  auto s = run({"answer identificacao", "click SpeedButton2", "type 1", "key Enter"});
  EXPECT_EQ(label("id.txt"), "ID 1 0001\r\n") << s.dump();
  EXPECT_EQ(s["technical"], "") << s.dump();

  s = run({"answer identificacao", "click B_UltimaEtiqueta"});
  EXPECT_EQ(label("id.txt"), "ID 2 0002\r\n") << s.dump();

  // A registration without a badge binds an empty text: NVL falls back to the column, here null.
  plant.exec("UPDATE VORTA_PEC.REGISTRO_ABATE SET CRACHA = NULL WHERE SEQUENCIA_ABATE = 2");
  s = run({"answer identificacao", "click B_UltimaEtiqueta"});
  EXPECT_EQ(label("id.txt"), "ID 2 \r\n") << s.dump();
  EXPECT_EQ(registros(), 2) << "a reprint writes nothing";
}

} // namespace
} // namespace pcr1::station
