#pragma once

// Drawing helpers the printer-graphics views share: toolbar buttons and grids from the
// logic's control state.

#include "database/Value.h"
#include "labels/ControlesGrf.h"

#include <QString>

#include <vector>

class QPushButton;
class QTableWidget;
class QWidget;

namespace pcr1::ui::grf {

QString texto(const std::string& s);
QString texto(const database::Value& v);
// A push button made from its state, named as the control.
QPushButton* botao(const labels::BotaoGrf& estado, QWidget* parent);
// Caption, hint, visibility and enabled state.
void aplica(QPushButton* botao, const labels::BotaoGrf& estado);
// A grid with the logic's columns: whole rows selected, check box columns editable in place only.
QTableWidget* grade(const std::vector<labels::ColunaGrade>& colunas, const char* nome, QWidget* parent);
// Puts one cell: a check box for a check box column, read-only text otherwise.
void celula(QTableWidget* grade, int linha, int coluna, const labels::ColunaGrade& definicao, const QString& valor,
            bool marcado);

} // namespace pcr1::ui::grf
