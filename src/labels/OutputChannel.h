#pragma once

#include "labels/EstadoImpressora.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pcr1::labels {

// A failure to open, write or close an output channel; the text names the port.
class ChannelError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The printer or its queue reported a condition that stops the print; nothing was sent. The text
// names the port and the conditions in the operator's words.
class PrinterStatusError : public ChannelError {
public:
  PrinterStatusError(const std::string& what, EstadoImpressora estado)
      : ChannelError(what), estado_(std::move(estado)) {}
  const EstadoImpressora& estado() const { return estado_; }

private:
  EstadoImpressora estado_;
};

// Positional labels go out in the ANSI code page, template labels in UTF-8.
enum class Encoding { Ansi, Utf8 };

// Who named the port. A name the operator typed or chose is theirs; a name stored in the plant
// database or a port file may open a plain file only inside the configured file-port folder.
enum class PortOrigin { Operator, Stored };

// Whether the printer is asked for its state before anything is written: labels ask, so a
// printer that cannot print them refuses them before they are lost; printer graphics do not
// (they go to the printer's memory, not on paper). A network printer is asked only when
// [labels] host_status_ports lists its port.
enum class StatusCheck { None, BeforePrinting };

// What a probe sends a network printer: nothing (a connection only), or the host-status query
// when [labels] host_status_ports lists the port.
enum class ProbeQuery { ConnectOnly, AskListed };

// Where the lines of one print go, by port name:
// - "TSPRN": the default printer of the printing service, one plain-text job per opening
//   (unless the port map names a file or device for it);
// - "tcp://HOST:PORT": a raw socket to a network label printer; one listed in [labels]
//   host_status_ports is asked its host status on the same connection before the first byte of
//   a label;
// - any other name: through the port map to a file or device, created or truncated, raw bytes
//   ("PRN" and "LPTn" default to the parallel printer devices, "COMn" to the serial ones).
// Every line ends with CR LF.
class OutputChannel {
public:
  virtual ~OutputChannel() = default;
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // With StatusCheck::BeforePrinting a printer or queue that reports a condition stopping the
  // print raises PrinterStatusError before anything is written; one whose state is unknown is
  // printed to.
  static std::unique_ptr<OutputChannel> open(const std::string& porta, Encoding encoding,
                                             PortOrigin origin = PortOrigin::Stored,
                                             StatusCheck check = StatusCheck::None);

  // `line` is UTF-8; the channel converts it to its encoding and ends it with CR LF.
  void writeLine(std::string_view line);
  // Bytes as they are, no line end added (printer graphics go out exactly as stored).
  void writeBytes(std::string_view bytes) { write(bytes); }
  // Ends the document; a failure here is a failed print.
  virtual void close() = 0;

  // What the printer or queue said when the channel opened (unknown when it was not asked).
  const EstadoImpressora& estado() const { return estado_; }

  // The connect time-out of network printers.
  static constexpr int kConnectTimeoutMs = 3000;
  // The host status of a network printer: its answer must come within this time of the start of
  // the connect, or the state stays unknown and the label goes as it would without asking.
  static constexpr int kStatusTimeoutMs = 1000;

protected:
  OutputChannel(std::string porta, Encoding encoding) : porta_(std::move(porta)), encoding_(encoding) {}
  virtual void write(std::string_view bytes) = 0;
  [[noreturn]] void fail(const std::string& what) const;
  const std::string& porta() const { return porta_; }
  Encoding encoding() const { return encoding_; }
  void setEstado(EstadoImpressora estado) { estado_ = std::move(estado); }

private:
  std::string porta_;
  Encoding encoding_;
  EstadoImpressora estado_;
};

// Whether the port could be opened for a print, without printing: the default printer exists
// ("TSPRN"), the network printer accepts a connection, the device or file opens for writing
// (neither created nor truncated; a missing file needs a writable folder). Raises ChannelError.
// The state the default printer's queue reports, or the network printer with AskListed when its
// port is listed (it receives the status query and nothing else); unknown otherwise. A condition
// that would stop a print is returned, not raised.
EstadoImpressora ProbePort(const std::string& porta, PortOrigin origin = PortOrigin::Stored,
                           ProbeQuery query = ProbeQuery::ConnectOnly);

// What a label's print would learn of its printer before sending it, without printing: the
// default printer's queue, or the host status of a listed network printer (connect and answer
// within kStatusTimeoutMs). Unknown for any other port and for a printer that cannot be reached
// or does not answer; never raises.
EstadoImpressora PrinterStateBeforeLabel(const std::string& porta);
// The same for several ports, asked at the same time: the answers in the ports' order.
std::vector<EstadoImpressora> PrinterStatesBeforeLabels(const std::vector<std::string>& portas);

// The file or device a port name opens, or the channel's error when the name may not be
// opened: resolution of the port map, the default devices and the file-port folder rule.
// `naPasta`, when given, tells whether the path was resolved inside the file-port folder: such a
// file is opened without following a symbolic link, so no link placed there leads out of it.
std::string ResolvePortPath(const std::string& porta, PortOrigin origin, bool* naPasta = nullptr);

} // namespace pcr1::labels
