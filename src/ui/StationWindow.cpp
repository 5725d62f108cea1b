/*
 * Sets up the station dialog's object name, caption and starting size of 1024 by 664, and keeps
 * the connection reference.
 */
#include "ui/StationWindow.h"

namespace pcr1::ui {

StationWindow::StationWindow(database::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
  setObjectName(QStringLiteral("F_PontoControleRastreabilidade1"));
  setWindowTitle(QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
  resize(1024, 664);
}

} // namespace pcr1::ui
