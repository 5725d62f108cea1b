// Plant scripts and operators feed the headless station one event per line: any text. Each line
// is handled or answered with an error line, and every line written is one JSON document.
// Lines that could name a device, a file outside the working folder or a network printer
// ("/", ":", "\", and the COM/LPT/PRN port names) are left out: the station would really open
// them.

#include "DemoStation.h"

#include "station/HeadlessStation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace pcr1;

void check(bool condition) {
  if (!condition) std::abort();
}

bool reachesOutside(std::string line) {
  if (line.find_first_of("/:\\") != std::string::npos) return true;
  std::transform(line.begin(), line.end(), line.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return line.find("COM") != std::string::npos || line.find("LPT") != std::string::npos ||
         line.find("PRN") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::DemoPlantConnection plant;
  std::ostringstream out;
  station::HeadlessStation driver(out);
  station::TF_PontoControleRastreabilidade1 form(*plant.db, driver.dialogs(), driver);
  driver.attach(form);
  form.FormShow();

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  for (std::size_t start = 0; start <= input.size() && lines < 32 && !driver.hidden(); ++lines) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    const std::string line(input.substr(start, end - start));
    start = end + 1;
    if (!reachesOutside(line)) driver.handleLine(line);
  }

  std::istringstream written(out.str());
  for (std::string line; std::getline(written, line);)
    check(!nlohmann::json::parse(line, nullptr, false).is_discarded());
  return 0;
}
