#pragma once

#include "ecotrace-standin/EcoTraceStandin.h"

#include <string>
#include <vector>

namespace pcr1::standin {

struct StandinCommand {
  StandinConfig config;
  bool help = false;
};

// Reads the command line (without the program name); raises std::invalid_argument with a
// message naming the switch at fault.
StandinCommand ParseStandinArguments(const std::vector<std::string>& args);
// "email:password" a line; blank lines and lines starting with '#' are skipped.
std::map<std::string, std::string> ReadUsersFile(const std::string& file);
const char* StandinUsage();

} // namespace pcr1::standin
