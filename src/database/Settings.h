#pragma once

#include "database/SessaoServidor.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace pcr1::database {

// The workstation's settings file, pcr1.conf (INI), looked up at $PCR1_CONFIG, then
// $XDG_CONFIG_HOME/pcr1/pcr1.conf (~/.config when unset), then /etc/pcr1/pcr1.conf.
// It holds the database role password, so it must be readable by the station's user only.
struct Settings {
  std::optional<std::string> rolePassword;      // [database] role_password
  std::map<std::string, std::string> databases; // [databases] NAME = folder
  std::map<std::string, std::string> portMap;   // [ports] COM3 = /dev/ttyUSB0 (names upper-cased)
  std::string caFile;                           // [traceability] ca_file
  std::string databaseCaFile;                   // [database] ca_file: the server database's authority
  SessaoServidor servidor;                      // [server]: time-outs and the plant's time zone
  std::optional<std::filesystem::path> source;  // the file read, if any

  // The first file of the lookup order that exists; nothing when none does.
  static std::optional<std::filesystem::path> locate();
  // Reads the located file (empty settings when there is none). A file that exists but cannot
  // be parsed raises std::runtime_error naming the file and line.
  static Settings load();
  // Kept until the file changes: an unchanged file is not read again.
  static Settings loadFile(const std::filesystem::path& file);
  // The folder of a database name: a named database of [databases], or the name itself.
  std::string resolveDatabase(const std::string& name) const;

private:
  static Settings parseFile(const std::filesystem::path& file);
};

} // namespace pcr1::database
