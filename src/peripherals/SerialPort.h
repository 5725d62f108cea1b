#pragma once

#include "peripherals/PortSettings.h"
#include "peripherals/UniqueFd.h"

#include <stdexcept>
#include <string>

namespace pcr1::peripherals {

class SerialPortError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One serial port of the workstation. It keeps its settings while closed; opening resolves the
// port name (see resolveReaderPort), takes the device for this program alone and applies the
// settings. The device is non-blocking: the station reads what has arrived when the window
// system says there is something to read.
class SerialPort {
public:
  // `name` is the port's name in the port settings file ("ComPort", "ComPortRFID").
  explicit SerialPort(std::string name) : Name(std::move(name)) {}
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort() { Close(); }

  const std::string Name;
  PortSettings Settings;

  // Opens the port with its settings; SerialPortError (with the reason) when the port does not
  // exist, is held by another program or is not a serial device.
  void Open();
  void Close();
  bool Connected() const { return static_cast<bool>(fd_); }
  // The open device, for watching it; -1 when closed.
  int fd() const { return fd_.get(); }
  // Discards what was received and not yet read and what was written and not yet sent.
  void ClearBuffers();
  // Appends what has arrived, without waiting. False when the device is gone (unplugged, or
  // the other end of a pseudo-terminal closed): it will never read again.
  bool ReadAvailable(std::string& out);

  // Opens a device for reading and writing, for this program alone (an exclusive lock that
  // a second opening, here or in another program, cannot take); an empty descriptor and the
  // reason when it cannot.
  static UniqueFd openDevice(const std::string& path, std::string& erro);

private:
  UniqueFd fd_;
};

} // namespace pcr1::peripherals
