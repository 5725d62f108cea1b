#pragma once

// The workstation check plant IT runs before the first shift: connects exactly as the station
// does and tells, one line per item, whether the station will find what it needs (plant objects,
// parameters, readers, printers, label layouts, traceability service), and how to fix what it
// will not. It only reads: the plant database is opened for queries alone.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pcr1::host {

struct PreflightOptions {
  std::optional<double> company; // SetEmpresa after connecting, as --company does for the station
  bool offline = false;          // no login against the traceability service
  // The file the connection text came from: it holds the password, so its mode is checked.
  std::optional<std::filesystem::path> connectionFile;
  // When given, each label layout of the workstation is also drawn there as a picture
  // (identification-N.png, leather-N.png) with the company's newest registration.
  std::optional<std::filesystem::path> previewDir;
  // Network printers listed in [labels] host_status_ports are sent the host-status query; without
  // it no printer is written to (a network printer only gets a connection).
  bool askPrinters = false;
};

struct PreflightLine {
  bool ok = false;
  std::string what;
  std::string fix; // plain words for plant IT; empty when ok
};

struct PreflightReport {
  std::vector<PreflightLine> lines;
  bool passed() const;
};

// Runs every check in order over the host's connection text (Windows-1252, as DBSyncXE takes it).
// Never raises for a failed check; never writes to the plant database; never prints a password.
PreflightReport RunPreflight(std::string_view ansiConnectionText, const PreflightOptions& options);

// "OK   what" or "FAIL what — fix".
std::string FormatPreflightLine(const PreflightLine& line);

// The names of template placeholders ("<<NAME>>" and "<<UNICODE NAME>>" give NAME), in order of
// first appearance, without repeats (compared without regard to case).
std::vector<std::string> TemplatePlaceholders(std::string_view modelo);

} // namespace pcr1::host
