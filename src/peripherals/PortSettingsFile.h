#pragma once

#include "peripherals/PortSettings.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace pcr1::peripherals {

class PortSettingsFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The workstation's local settings folder: the temporary folder followed by "TORVELIN"
// ("/tmp/VORTA" when there is no usable temporary folder).
std::filesystem::path PastaConfiguracaoLocal();

// The port settings file ("PORT.INI"): one section per port, named after the port, with the
// keys Port, BaudRate (CustomBaudRate after it for a rate off the list), StopBits, DataBits,
// Parity and FlowControl.
//
// The folder usually lies in a temporary folder every user can write to, so it is only used
// when it is this user's own: it is created owner-only when missing, and refused when it is a
// link, not a folder, or belongs to someone else (a folder of ours that others may enter is
// closed to them first). The file is never written in place: the new content goes to a fresh
// file beside it that is then renamed over it, so a link planted under its name is replaced,
// never followed, and a reader never sees half a file.

// Writes the port's section, keeping the other sections of the file. PortSettingsFileError
// when the folder or the file cannot be used.
void writePortSection(const std::filesystem::path& pasta, const std::string& arquivo, const std::string& secao,
                      const PortSettings& porta);
// A port's section as written; nothing when the file or the section is missing. Keys and
// sections are compared without regard to case; a key missing or not understood keeps the
// default of PortSettings.
std::optional<PortSettings> readPortSection(const std::filesystem::path& pasta, const std::string& arquivo,
                                            const std::string& secao);

} // namespace pcr1::peripherals
