#pragma once

#include "peripherals/PortSettings.h"
#include "station/StationDialogs.h"

#include <QDialog>
#include <QStringList>

class QComboBox;

namespace pcr1::ui {

// The serial port setup of a reader: port, baud rate, data bits, stop bits, parity and flow
// control. The port list offers the plant's names (COM1 to COM4), the serial devices present
// and whatever the port holds now; any other name or path can be typed.
class PortaLeitorDialog : public QDialog {
  Q_OBJECT
public:
  explicit PortaLeitorDialog(const peripherals::PortSettings& porta, QWidget* parent = nullptr);

  // The settings as the dialog shows them now.
  peripherals::PortSettings settings() const;

  // Shows the dialog modally: Ok with `porta` changed as chosen, or Cancel with it untouched.
  static station::DialogResult mostra(peripherals::PortSettings& porta, QWidget* parent);
  // The serial devices of this machine: the stable names under /dev/serial/by-id, then the USB
  // and ACM devices and the built-in ports that have a UART behind them.
  static QStringList dispositivos();

private:
  peripherals::PortSettings inicial_;
  QComboBox* porta_;
  QComboBox* velocidade_;
  QComboBox* bitsDados_;
  QComboBox* bitsParada_;
  QComboBox* paridade_;
  QComboBox* controleFluxo_;
};

} // namespace pcr1::ui
