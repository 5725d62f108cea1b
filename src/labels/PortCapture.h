#pragma once

// A printer port that keeps what is sent to it: a named pipe in a private temporary folder,
// read by a thread of its own. The layout engine opens it like any device port (one opening per
// label, one for a positional print), so a preview runs the engine exactly as a print does and
// nothing reaches a printer.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pcr1::labels {

class PortCapture {
public:
  // Raises std::runtime_error when the pipe cannot be made.
  PortCapture();
  ~PortCapture();
  PortCapture(const PortCapture&) = delete;
  PortCapture& operator=(const PortCapture&) = delete;

  // The port name to print to (a path; open it as the operator's own port).
  std::string port() const { return pipe_.string(); }
  // Ends the capture: what each opening of the port received, in order. Raises
  // std::runtime_error when more than kMaxBytes were sent.
  std::vector<std::string> finish();

  static constexpr std::size_t kMiB = std::size_t{1024} * 1024;
  static constexpr std::size_t kMaxBytes = 32 * kMiB;

private:
  void read();
  void stop() noexcept;

  std::filesystem::path folder_, pipe_;
  std::thread reader_;
  std::atomic<bool> stopping_{false}, done_{false};
  std::mutex mutex_;
  std::vector<std::string> documents_;
  std::size_t total_ = 0;
  bool overflow_ = false;
};

} // namespace pcr1::labels
