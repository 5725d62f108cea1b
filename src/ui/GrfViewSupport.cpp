/*
 * Builds and redraws the shared pieces of the GRF windows from the logic's control state. botao
 * makes a named button and applies its state, aplica repeats that on every redraw, grade sets up a
 * grid from column definitions, and celula replaces one cell.
 */
#include "ui/GrfViewSupport.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace pcr1::ui::grf {

QString texto(const std::string& s) { return QString::fromStdString(s); }

// A null value draws as an empty cell rather than as any text.
QString texto(const database::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asText()); }

QPushButton* botao(const labels::BotaoGrf& estado, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(texto(estado.name));
  aplica(b, estado);
  return b;
}

void aplica(QPushButton* botao, const labels::BotaoGrf& estado) {
  botao->setText(texto(estado.caption));
  botao->setToolTip(texto(estado.hint));
  botao->setVisible(estado.visible);
  botao->setEnabled(estado.enabled);
}

QTableWidget* grade(const std::vector<labels::ColunaGrade>& colunas, const char* nome, QWidget* parent) {
  auto* g = new QTableWidget(parent);
  g->setObjectName(QString::fromLatin1(nome));
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  // Check boxes toggle with a click or Space; text cells are never edited.
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  g->setColumnCount(static_cast<int>(colunas.size()));
  QStringList titulos;
  for (const auto& c : colunas) titulos << texto(c.titulo);
  g->setHorizontalHeaderLabels(titulos);
  g->horizontalHeader()->setStretchLastSection(true);
  // Check box columns are narrowed to 32 pixels, and the last column stretches to the grid's right
  // edge.
  for (std::size_t i = 0; i < colunas.size(); ++i)
    if (colunas[i].caixaMarcacao) g->setColumnWidth(static_cast<int>(i), 32);
  return g;
}

void celula(QTableWidget* grade, int linha, int coluna, const labels::ColunaGrade& definicao, const QString& valor,
            bool marcado) {
  // A fresh item is made on every call and handed to the grid, which takes ownership of it. A
  // check box cell carries no text and takes its tick from marcado, and it is only user-checkable
  // when the column is not read-only.
  auto* item = new QTableWidgetItem(definicao.caixaMarcacao ? QString() : valor);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (definicao.caixaMarcacao) {
    if (!definicao.somenteLeitura) flags |= Qt::ItemIsUserCheckable;
    item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
  }
  item->setFlags(flags);
  grade->setItem(linha, coluna, item);
}

} // namespace pcr1::ui::grf
