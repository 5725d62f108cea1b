/*
 * Builds demo plant folders for the benchmarks in a cache folder and opens connections to them.
 * benchPlant names each folder after the document count and schema version. It builds the folder
 * only when its "complete" marker is missing, and adds indexes on the first call for each size in
 * a process. connectBenchPlant takes the login from the folder's demo.conn and pcr1.conf.
 */
#include "BenchPlants.h"

#include "database/Settings.h"
#include "database/plant/AcrescentaIndices.h"
#include "database/plant/Ddl.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>

#include <fmt/format.h>

namespace pcr1::bench {

namespace fs = std::filesystem;

fs::path cacheFolder() {
  if (const char* dir = std::getenv("PCR1_BENCH_DIR"); dir != nullptr && *dir != '\0') return dir;
  std::error_code ec;
  // If /proc/self/exe cannot be read, the plants go under the temp folder. Otherwise they go two
  // levels above the executable: /x/build/bin/bench gives /x/build/bench-plants.
  const auto self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::temp_directory_path() / "pcr1-bench-plants" : self.parent_path().parent_path() / "bench-plants";
}

std::map<std::string, std::string> readConnectionFile(const fs::path& file) {
  std::map<std::string, std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // Strips the CR that CRLF files leave at the end of each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    // Splits at the first '=', so a value may itself hold '='. A later duplicate key overwrites
    // the earlier one, and lines without '=' are ignored.
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

fs::path benchPlant(int documents) {
  // A plant of an older schema is never reused.
  const fs::path dir = cacheFolder() / fmt::format("demo-{}-schema{}", documents, database::plant::kSchemaVersion);
  const fs::path complete = dir / "complete";
  if (!fs::exists(complete)) {
    // A folder without the marker is a build that stopped partway, so it is wiped before the new
    // build.
    fs::remove_all(dir);
    fs::create_directories(cacheFolder());
    std::cerr << "building the demo plant of " << documents << " documents in " << dir << " ...\n";
    database::plant::DemoOptions options;
    options.documents = documents;
    options.historyDays = documents == kOneDayDocuments ? 0 : kHistoryDays;
    options.date = kBenchDay;
    options.workstation = kBenchWorkstation;
    database::plant::setupDemo(dir, options, 1'000);
    if (documents == kOneDayDocuments) {
      // The day-scale benchmark's station shows the day's generated sequences.
      database::plant::SqliteFile pec(database::plant::schemaFile(dir, "VORTA_PEC"),
                                      database::plant::SqliteFile::Mode::ReadWrite);
      pec.exec("UPDATE PARAMETROS SET EXIBIR_QUADRO_PONTO1 = 1");
    }
    // The marker is written last, so only a fully built folder is reused.
    std::ofstream(complete) << "ok\n";
  }
  // Static, so acrescentaIndices runs once per size in each process.
  static std::set<int> upgraded;
  if (upgraded.insert(documents).second)
    for (const auto& index : database::plant::acrescentaIndices(dir))
      std::cerr << "added to " << dir << ": " << index << "\n";
  return dir;
}

std::unique_ptr<database::Connection> connectBenchPlant(const fs::path& dir, int company) {
  const auto text = readConnectionFile(dir / "demo.conn");
  auto c = std::make_unique<database::Connection>();
  c->setDatabase(dir.string());
  // at() throws when demo.conn lacks the key, and value() does the same when there is no role
  // password.
  c->setUserName(text.at("USER NAME"));
  c->setPassword(text.at("PASSWORD"));
  c->setRolePassword(database::Settings::loadFile(dir / "pcr1.conf").rolePassword.value());
  c->setParam("DEFAULT COMPANY", std::to_string(company));
  c->open();
  return c;
}

} // namespace pcr1::bench
