#pragma once

#include <map>
#include <optional>
#include <string>

namespace pcr1::peripherals {

// The device behind a reader port name as the plant stores it: the entry of the port map
// ([ports] of pcr1.conf, names compared in upper case) when there is one, "COMn" as
// /dev/ttyS(n-1), an absolute path as it stands; nothing for any other name.
std::optional<std::string> resolveReaderPort(const std::string& porta, const std::map<std::string, std::string>& mapa);
// The same with the port map of the settings file (none when the file cannot be read).
std::optional<std::string> resolveReaderPort(const std::string& porta);

// Whether the port exists and could be opened for reading and writing by this program alone:
// a port another program holds (or this station's other reader) counts as not available. The
// device is closed again at once.
bool PortaDisponivel(const std::string& porta);

} // namespace pcr1::peripherals
