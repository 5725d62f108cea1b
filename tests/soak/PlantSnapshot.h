#pragma once

// A fingerprint of every table of a plant folder's schema files, to tell afterwards which
// tables a run wrote to.

#include <filesystem>
#include <map>
#include <string>

namespace pcr1::soak {

// "FILE.TABLE" -> a hash of its rows in rowid order.
using PlantSnapshot = std::map<std::string, std::size_t>;

PlantSnapshot snapshot(const std::filesystem::path& dir);

} // namespace pcr1::soak
