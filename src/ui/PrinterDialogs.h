#pragma once

// The small printing dialogs of the station, drawn in Qt over their logic: the label choice of
// a reprint and the two printer choices.

#include "station/StationDialogs.h"

class QWidget;

namespace pcr1::station {
class TF_Impressora;
class TF_ImpressoraCouro;
class TF_PontoControleRastreabilidade1SelecionarEtiqueta;
} // namespace pcr1::station

namespace pcr1::ui {

void mostraSelecionarEtiqueta(station::TF_PontoControleRastreabilidade1SelecionarEtiqueta& dialogo, QWidget* parent);
station::DialogResult mostraImpressora(station::TF_Impressora& dialogo, QWidget* parent);
station::DialogResult mostraImpressoraCouro(station::TF_ImpressoraCouro& dialogo, QWidget* parent);

} // namespace pcr1::ui
