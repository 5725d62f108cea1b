#pragma once

// Demo plants for the benchmarks, built once into a cache folder ($PCR1_BENCH_DIR, or
// bench-plants/ beside the build's bin/ folder) and reused by every run: a year of slaughter
// days ending on kBenchDay, with the workstation "BENCH". Delete the folder after changing the
// demo generator.

#include "database/Connection.h"
#include "database/DateTime.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace pcr1::bench {

inline constexpr int kHistoryDays = 365;
inline const database::DateTime kBenchDay = database::DateTime::fromDate(2025, 6, 2);
inline constexpr const char* kBenchWorkstation = "BENCH";
// The plant of this many documents is a single slaughter day (kBenchDay, no history): room for
// the ten thousand registrations of one day that the day-scale benchmark writes.
inline constexpr int kOneDayDocuments = 40'000;

// The cache folder the plants (and the bench's server cluster) are kept in.
std::filesystem::path cacheFolder();
// The folder of a plant of that many documents, building it on first use; a cached plant gets the
// indexes added since it was built.
std::filesystem::path benchPlant(int documents);
// A connection to it as the demo login, with the company given.
std::unique_ptr<database::Connection> connectBenchPlant(const std::filesystem::path& dir, int company = 1);
std::map<std::string, std::string> readConnectionFile(const std::filesystem::path& file);

} // namespace pcr1::bench
