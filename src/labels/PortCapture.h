#pragma once

// A printer port that keeps what is sent to it. The layout engine opens its name like any port
// (one opening per label, one for a positional print), so a preview runs the engine exactly as a
// print does; the channel opened on that name keeps each opening's bytes in memory, and nothing
// reaches a printer, a file or a pipe.

#include "labels/OutputChannel.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pcr1::labels {

class PortCapture {
public:
  // Raises std::runtime_error when the capture's private folder cannot be made.
  PortCapture();
  ~PortCapture();
  PortCapture(const PortCapture&) = delete;
  PortCapture& operator=(const PortCapture&) = delete;

  // The port name to print to (a path in a private folder, where nothing is ever written; open
  // it as the operator's own port).
  std::string port() const { return port_; }
  // Ends the capture: what each opening of the port received, in order. Raises
  // std::runtime_error when more than kMaxBytes were sent.
  std::vector<std::string> finish();

  // The channel of a live capture whose port is `porta`; null for any other port.
  static std::unique_ptr<OutputChannel> channelFor(const std::string& porta, Encoding encoding);

  static constexpr std::size_t kMiB = std::size_t{1024} * 1024;
  static constexpr std::size_t kMaxBytes = 32 * kMiB;

private:
  class Channel;
  // Takes `bytes` of the current opening within kMaxBytes; false past it.
  bool take(std::size_t bytes);
  void keep(std::string document);

  std::filesystem::path folder_;
  std::string port_;
  std::mutex mutex_;
  std::vector<std::string> documents_;
  std::size_t total_ = 0;
  bool overflow_ = false;
};

} // namespace pcr1::labels
