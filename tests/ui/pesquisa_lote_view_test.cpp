/*
 * Tests PesquisaLoteView over a TF_PontoControlePesquisaLote filled with two lots, shown
 * non-modally so keys go straight to the grid. Return on the current row sets Resultado::Ok,
 * exposes that row's values through valor and accepts the dialog. Escape sets Cancela.
 */
#include "station/TF_PontoControlePesquisaLote.h"
#include "ui/PesquisaLoteView.h"

#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace pcr1;
using Resultado = station::TF_PontoControlePesquisaLote::Resultado;

namespace {

station::TF_PontoControlePesquisaLote doisLotes() {
  station::TF_PontoControlePesquisaLote d;
  d.campos = {"ID_LOTE_ABATE", "SEQUENCIA_LOTE", "NUMERO_LOTE", "QUANTIDADE_CABECAS"};
  d.linhas = {{database::Value(7), database::Value(1), database::Value(70), database::Value(10)},
              {database::Value(8), database::Value(2), database::Value(80), database::Value(20)}};
  return d;
}

} // namespace

TEST(PesquisaLoteView, GridShowsTheLotsAndEnterTakesTheCurrentRow) {
  auto logica = doisLotes();
  ui::PesquisaLoteView view(logica);
  view.show();
  auto* grid = view.findChild<QTableWidget*>("gridLotes");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Seq");
  // Grid column 1 shows NUMERO_LOTE: row 1 holds 80.
  EXPECT_EQ(grid->item(1, 1)->text(), "80");
  grid->setCurrentCell(1, 0);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(logica.resultado, Resultado::Ok);
  // Row 1 was current when Return was pressed, so valor reads its ID_LOTE_ABATE, 8.
  EXPECT_EQ(logica.valor("ID_LOTE_ABATE"), database::Value(8));
  EXPECT_EQ(view.result(), QDialog::Accepted);
}

TEST(PesquisaLoteView, EscapeCancels) {
  auto logica = doisLotes();
  ui::PesquisaLoteView view(logica);
  view.show();
  QTest::keyClick(view.findChild<QTableWidget*>("gridLotes"), Qt::Key_Escape);
  EXPECT_EQ(logica.resultado, Resultado::Cancela);
}
