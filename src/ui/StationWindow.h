#pragma once

#include <QDialog>

namespace pcr1::database {
class Connection;
}

namespace pcr1::ui {

// The station window "Ponto de Controle da Rastreabilidade #1".
class StationWindow : public QDialog {
  Q_OBJECT
public:
  explicit StationWindow(database::Connection& connection, QWidget* parent = nullptr);

private:
  database::Connection& connection_;
};

} // namespace pcr1::ui
