#pragma once

// One station of the soak: the real `pcr1-host --headless` as a child process, its barcode
// reader and its RFID reader on pseudo-terminals this process holds the master side of. Events
// go in on the host's standard input or as bytes on a reader; each answer is the state line the
// host writes for it. The station can be killed (SIGKILL) and started again on the same readers.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace pcr1::soak {

struct StationSetup {
  std::filesystem::path host, library, connectionFile, settingsFile, logFile;
  int company = 1;
  std::string workstation;
};

// The station ended on its own (crash or exit) while an answer was awaited.
struct StationEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SoakStation {
public:
  explicit SoakStation(StationSetup setup);
  ~SoakStation();
  SoakStation(const SoakStation&) = delete;
  SoakStation& operator=(const SoakStation&) = delete;

  // Starts the host; `faultPoint` (PCR1_FAULT_POINT) makes it kill itself there. The first
  // state line (the window opened) is returned.
  nlohmann::json start(const std::optional<std::string>& faultPoint = std::nullopt);
  bool running() const { return pid_ > 0; }

  // One input line and its state line.
  nlohmann::json event(const std::string& line);
  // One input line without waiting; its state line is then read with answer().
  void send(const std::string& line);
  nlohmann::json answer();
  // One packet of reader 1 (`torn`: written in two pieces with a pause between).
  nlohmann::json scan(const std::string& code, bool torn = false);
  // One packet of reader 2.
  nlohmann::json rfid(const std::string& code);
  // Bytes on reader 1 outside any packet: the host answers nothing.
  void noise(const std::string& bytes);

  // Sends the line without waiting, kills the host after `delayUs` and reaps it.
  void killDuring(const std::string& line, int delayUs);
  // Writes the packet on reader 1, kills the host after `delayUs` and reaps it.
  void killDuringScan(const std::string& code, int delayUs);
  void kill();
  // The host ended on its own: reaps it and tells how.
  std::string reapEnded();

  pid_t pid() const { return pid_; }
  // Whether the host's log ends with its refusal to start for want of the server (the server
  // being restarted, say): the program says so and ends, as it must.
  bool semServidorAoAbrir() const;

private:
  void write(int fd, const std::string& bytes);
  void reap(bool killFirst);
  void killAfter(int delayUs);

  StationSetup setup_;
  int reader1_ = -1, reader2_ = -1; // pty masters
  int slave1_ = -1, slave2_ = -1;
  std::string reader1Path_, reader2Path_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_;
  std::string lastEnd_;
  std::uintmax_t inicioDoLog_ = 0; // the host log's size when this run of the host started
};

} // namespace pcr1::soak
