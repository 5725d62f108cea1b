#pragma once

// A fingerprint of every table of a plant (a folder's schema files, or the schemas of a server
// plant), to tell afterwards which tables a run wrote to.

#include "database/postgres/PgLink.h"

#include <filesystem>
#include <map>
#include <string>

namespace pcr1::soak {

// "FILE.TABLE" -> a hash of its rows in rowid order.
using PlantSnapshot = std::map<std::string, std::size_t>;

PlantSnapshot snapshot(const std::filesystem::path& dir);
// The same of a server plant, read as its superuser: "SCHEMA.TABLE" -> a hash of its rows in any
// order (the server keeps no row order).
PlantSnapshot snapshot(database::postgres::PgLink& servidor);

} // namespace pcr1::soak
