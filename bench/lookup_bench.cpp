// Document lookups at plant scale: a DIA found by its full number and by its six-character
// short code, through the data-access layer (Connection + Query, bound by name) and through
// the same statement on raw SQLite (prepared once, reset per call), on demo plants of 20,000
// and 2,000,000 documents (a year of slaughter days; keys spread over the whole year). The
// plants are built once into a cache folder: $PCR1_BENCH_DIR, or bench-plants/ beside the
// build's bin/ folder; delete it after changing the demo generator.
//
// The raw path gets the same page cache as the station's connection (64 MiB per schema), so the
// comparison measures the layer and nothing else; PCR1_BENCH_CACHE_KIB=N gives both paths an
// N KiB cache for VORTA_PEC instead.
//
// Goals, checked after the run on the best CPU time of the repetitions (exit status 1 when one
// is missed; run with --benchmark_repetitions=5 on a busy machine):
//   layer time <= 1.5 x raw time, for each lookup and plant size;
//   layer time at 2,000,000 documents <= 1.5 x layer time at 20,000, for each lookup.
// The raw path's own scaling is printed for comparison.
//
// Then both engines side by side on the 2,000,000-document plant (station_flow_bench.cpp,
// station_cycle_bench.cpp; the server's benchmarks run on the bench's own PostgreSQL server,
// BenchServer.h), on the median wall times (median_ms) of the best repetition:
//   scan-to-ready of a full ear tag on the server under 3 ms;
//   the animal cycle on the server at most 1.5 x the embedded one;
//   four stations on one server at most 2 x one station's cycle.
// A server benchmark that fails counts as a missed goal; one that did not run (no server here,
// or filtered out) is shown as such.

#include "BenchPlants.h"
#include "database/Connection.h"
#include "database/Query.h"
#include "database/Settings.h"
#include "database/plant/Ddl.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace fs = std::filesystem;
using namespace pcr1::database;

namespace {

constexpr int kSmall = 20'000;
constexpr int kLarge = 2'000'000;
constexpr double kMaxRatio = 1.5;
constexpr std::size_t kKeys = 4'096;

constexpr const char* kByNumber = "SELECT ID_DIA, ID_GTA, NUMERO_DIA, SEXO, IDADE_MESES, DATA_NASCIMENTO, ID_RACA, "
                                  "DESCLASSIFICADO FROM VORTA_PEC.DIA WHERE NUMERO_DIA = :NUMERO_DIA";
constexpr const char* kByShortCode = "SELECT ID_DIA, ID_GTA, NUMERO_DIA, SEXO, IDADE_MESES, DATA_NASCIMENTO, ID_RACA, "
                                     "DESCLASSIFICADO FROM VORTA_PEC.DIA WHERE SUBSTR(NUMERO_DIA, 10, 6) = :CODIGO";

// Every schema file attached under its name, as the layer opens a plant.
sqlite3* openRaw(const fs::path& dir) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open sqlite");
  for (const auto schema : plant::kSchemas) {
    const std::string sql =
        fmt::format("ATTACH DATABASE '{}' AS \"{}\"", plant::schemaFile(dir, schema).string(), schema);
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  return db;
}

struct BenchPlant {
  fs::path dir;
  std::unique_ptr<Connection> layer;
  sqlite3* raw = nullptr;
  std::vector<std::string> numbers, codes; // keys of existing documents, spread over the plant
};

BenchPlant& plantOf(int documents) {
  static std::map<int, std::unique_ptr<BenchPlant>> plants;
  auto& slot = plants[documents];
  if (slot) return *slot;
  slot = std::make_unique<BenchPlant>();
  BenchPlant& p = *slot;
  p.dir = pcr1::bench::benchPlant(documents);
  p.layer = pcr1::bench::connectBenchPlant(p.dir);
  p.raw = openRaw(p.dir);
  sqlite3_exec(p.raw, "PRAGMA VORTA_PEC.cache_size = -65536", nullptr, nullptr, nullptr);
  if (const char* kib = std::getenv("PCR1_BENCH_CACHE_KIB"); kib != nullptr && *kib != '\0') {
    const std::string pragma = fmt::format("PRAGMA VORTA_PEC.cache_size = -{}", std::stoul(kib));
    sqlite3_exec(p.raw, pragma.c_str(), nullptr, nullptr, nullptr);
    Query(*p.layer, pragma).open();
  }

  // Evenly spread documents, visited in a scattered order.
  sqlite3_stmt* s = nullptr;
  const std::string sql =
      fmt::format("SELECT NUMERO_DIA FROM VORTA_PEC.DIA WHERE ID_DIA % {} = 0 AND LENGTH(NUMERO_DIA) "
                  "IN (15, 16) ORDER BY (ID_DIA * 2654435761) % 4294967296",
                  std::max<std::size_t>(1, static_cast<std::size_t>(documents) / (kKeys * 11 / 10)));
  sqlite3_prepare_v2(p.raw, sql.c_str(), -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW && p.numbers.size() < kKeys) {
    const std::string number = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    p.numbers.push_back(number);
    p.codes.push_back(number.substr(9, 6));
  }
  sqlite3_finalize(s);
  if (p.numbers.empty()) throw std::runtime_error("no documents in " + p.dir.string());
  return p;
}

enum class Lookup { Number, ShortCode };

const char* sqlOf(Lookup l) { return l == Lookup::Number ? kByNumber : kByShortCode; }
const char* paramOf(Lookup l) { return l == Lookup::Number ? "NUMERO_DIA" : "CODIGO"; }
const std::vector<std::string>& keysOf(const BenchPlant& p, Lookup l) {
  return l == Lookup::Number ? p.numbers : p.codes;
}

// The station's way: a Query per call, bound by name, every column read as a value.
template <Lookup L> void Layer(benchmark::State& state) {
  BenchPlant& p = plantOf(static_cast<int>(state.range(0)));
  const auto& keys = keysOf(p, L);
  std::size_t i = 0;
  std::int64_t rows = 0;
  for (auto _ : state) {
    Query q(*p.layer, sqlOf(L));
    q.bindText(paramOf(L), keys[i++ % keys.size()]);
    for (q.open(); !q.eof(); q.next()) {
      benchmark::DoNotOptimize(q.field(0));
      ++rows;
    }
  }
  state.counters["rows/lookup"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

Value rawColumn(sqlite3_stmt* s, int c) {
  switch (sqlite3_column_type(s, c)) {
  case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(s, c)));
  case SQLITE_FLOAT: return Value(sqlite3_column_double(s, c));
  case SQLITE_NULL: return Value();
  default: return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
  }
}

// The floor: the same statement prepared once, bound by index, every column read as well.
template <Lookup L> void Raw(benchmark::State& state) {
  BenchPlant& p = plantOf(static_cast<int>(state.range(0)));
  const auto& keys = keysOf(p, L);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(p.raw, sqlOf(L), -1, &s, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(p.raw));
    return;
  }
  const int index = sqlite3_bind_parameter_index(s, fmt::format(":{}", paramOf(L)).c_str());
  const int columns = sqlite3_column_count(s);
  std::size_t i = 0;
  std::int64_t rows = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    sqlite3_bind_text(s, index, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(rawColumn(s, c));
      ++rows;
    }
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  state.counters["rows/lookup"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

BENCHMARK_TEMPLATE(Layer, Lookup::Number)
    ->Name("DiaByNumber/layer")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Raw, Lookup::Number)
    ->Name("DiaByNumber/raw")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Layer, Lookup::ShortCode)
    ->Name("DiaByShortCode/layer")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Raw, Lookup::ShortCode)
    ->Name("DiaByShortCode/raw")
    ->Arg(kSmall)
    ->Arg(kLarge)
    ->Unit(benchmark::kMicrosecond);

// Prints the runs and keeps, per benchmark, the best CPU time of its repetitions: the process's
// CPU time counts the kernel's work for the lookup (locks, reads) but not the waits for a core
// that other work on a shared machine causes.
class GoalReporter : public benchmark::ConsoleReporter {
public:
  GoalReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    // Repetitions: each one's time; with only aggregates reported, the medians.
    for (const auto& r : runs) {
      const bool usable = r.run_type == Run::RT_Iteration || r.aggregate_name == "median";
      if (r.error_occurred) failed.insert(r.run_name.str());
      if (r.error_occurred || !usable) continue;
      const auto keepLeast = [](std::map<std::string, double>& into, const std::string& name, double v) {
        const auto [it, added] = into.emplace(name, v);
        if (!added) it->second = std::min(it->second, v);
      };
      keepLeast(times, r.run_name.str(), r.GetAdjustedCPUTime());
      if (const auto m = r.counters.find("median_ms"); m != r.counters.end())
        keepLeast(medians, r.run_name.str(), m->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> medians; // median wall time of a run's iterations, in ms
  std::set<std::string> failed;
};

// Both engines side by side: one line per measure, its goal checked when its runs are there.
bool checkEngines(const GoalReporter& r) {
  constexpr const char* kScan = "ScanToReadyNumber/2000000";
  constexpr const char* kScanServer = "ScanToReadyNumber/server/2000000/real_time";
  constexpr const char* kCycle = "StationCycle/2000000/process_time/real_time";
  constexpr const char* kCycleServer = "StationCycle/server/2000000/real_time";
  constexpr const char* kFour = "StationCycleFour/server/2000000/iterations:3/real_time";
  const auto median = [&](const char* name) -> std::optional<double> {
    const auto it = r.medians.find(name);
    return it == r.medians.end() ? std::nullopt : std::optional(it->second);
  };
  const auto ms = [](std::optional<double> v) { return v ? fmt::format("{:8.2f} ms", *v) : std::string("        --"); };
  bool ok = true;
  // A measure whose server run failed is missed; one that did not run is only shown.
  const auto line = [&](const std::string& what, std::optional<double> embedded, std::optional<double> server,
                        const std::string& ratio, const std::string& goal, std::optional<bool> met,
                        std::initializer_list<const char*> runs) {
    std::string verdict = met ? (*met ? "met" : "MISSED") : "not run";
    for (const char* run : runs)
      if (r.failed.count(run) != 0) {
        met = false;
        verdict = "FAILED";
      }
    if (met && !*met) ok = false;
    std::cout << fmt::format("{:<40} {} {} {:>14}  {:<28} {}\n", what, ms(embedded), ms(server), ratio, goal, verdict);
  };
  std::cout << fmt::format("\n{:<40} {:>11} {:>11} {:>14}  {:<28} {}\n", "2,000,000 documents, median wall time",
                           "embedded", "server", "ratio", "goal", "");
  const auto scan = median(kScan), scanServer = median(kScanServer);
  line("scan-to-ready, full ear tag", scan, scanServer,
       scan && scanServer ? fmt::format("{:.2f}x", *scanServer / *scan) : "", "server under 3 ms",
       scanServer ? std::optional(*scanServer < 3.0) : std::nullopt, {kScanServer});
  const auto cycle = median(kCycle), cycleServer = median(kCycleServer);
  const std::optional<double> cycleRatio = cycle && cycleServer ? std::optional(*cycleServer / *cycle) : std::nullopt;
  line("animal cycle, one station", cycle, cycleServer, cycleRatio ? fmt::format("{:.2f}x", *cycleRatio) : "",
       "server at most 1.5x embedded", cycleRatio ? std::optional(*cycleRatio <= 1.5) : std::nullopt, {kCycleServer});
  const auto four = median(kFour);
  const std::optional<double> fourRatio = four && cycleServer ? std::optional(*four / *cycleServer) : std::nullopt;
  line("animal cycle, four stations", std::nullopt, four, fourRatio ? fmt::format("{:.2f}x of one", *fourRatio) : "",
       "at most 2x one station", fourRatio ? std::optional(*fourRatio <= 2.0) : std::nullopt, {kFour});

  // The day filling up (station_cycle_bench.cpp): the 10,000th animal's cycle against the 100th's.
  std::cout << fmt::format("\n{:<40} {:>11} {:>11} {:>14}  {:<28} {}\n", "one day, median wall time of a cycle",
                           "100th", "10,000th", "ratio", "goal", "");
  for (const std::string engine : {"", "/server"}) {
    const std::string first = fmt::format("DayScale{}/100/iterations:30/real_time", engine);
    const std::string last = fmt::format("DayScale{}/10000/iterations:30/real_time", engine);
    const auto a = median(first.c_str()), b = median(last.c_str());
    const std::optional<double> ratio = a && b ? std::optional(*b / *a) : std::nullopt;
    line(engine.empty() ? "embedded" : "server", a, b, ratio ? fmt::format("{:.2f}x", *ratio) : "",
         "10,000th at most 1.2x 100th", ratio ? std::optional(*ratio <= 1.2) : std::nullopt,
         {first.c_str(), last.c_str()});
  }
  return ok;
}

bool checkGoals(const std::map<std::string, double>& t) {
  bool ok = true;
  const auto goal = [&](const std::string& what, const std::string& slow, const std::string& fast, bool counts = true) {
    const auto a = t.find(slow), b = t.find(fast);
    if (a == t.end() || b == t.end()) return;
    const double ratio = a->second / b->second;
    const bool met = ratio <= kMaxRatio;
    if (counts) ok = ok && met;
    std::cout << fmt::format("{} {:<44} {:5.2f}x (at most {:.1f}x)  {}\n", counts ? "goal" : "info", what, ratio,
                             kMaxRatio,
                             met      ? "met"
                             : counts ? "MISSED"
                                      : "above");
  };
  for (const std::string lookup : {"DiaByNumber", "DiaByShortCode"}) {
    for (const int n : {kSmall, kLarge})
      goal(fmt::format("{} layer/raw at {}", lookup, n), fmt::format("{}/layer/{}", lookup, n),
           fmt::format("{}/raw/{}", lookup, n));
    for (const std::string access : {"layer", "raw"})
      goal(fmt::format("{} {} {}/{}", lookup, access, kLarge, kSmall), fmt::format("{}/{}/{}", lookup, access, kLarge),
           fmt::format("{}/{}/{}", lookup, access, kSmall), access == "layer");
  }
  // Scan-to-ready (station_flow_bench.cpp), in microseconds.
  const auto limite = [&](const std::string& name, double maxUs) {
    const auto a = t.find(name);
    if (a == t.end()) return;
    const bool met = a->second <= maxUs;
    ok = ok && met;
    std::cout << fmt::format("goal {:<44} {:7.0f} us (at most {:.0f} us)  {}\n", name, a->second, maxUs,
                             met ? "met" : "MISSED");
  };
  limite("ScanToReadyNumber/2000000", 1'000);
  limite("ScanToReadyShortCode/2000000", 2'000);
  // A reader's stream (framer_bench.cpp): 1 MiB in 4 KiB reads over 100 MB/s.
  limite("FramerStream/4096", 10'000);
  goal("ScanToReadyShortCode 2000000/20000", "ScanToReadyShortCode/2000000", "ScanToReadyShortCode/20000");
  // The animal cycle (station_cycle_bench.cpp), process CPU time; its wall time, the disk's
  // flush of each commit included, is the run's median_ms counter.
  for (const std::string cycle : {"StationCycle", "StationCycleNoService"}) {
    for (const int n : {kSmall, kLarge})
      limite(fmt::format("{}/{}/process_time/real_time", cycle, n), cycle == "StationCycle" ? 2'000 : 1'000);
    goal(fmt::format("{} {}/{}", cycle, kLarge, kSmall), fmt::format("{}/{}/process_time/real_time", cycle, kLarge),
         fmt::format("{}/{}/process_time/real_time", cycle, kSmall));
  }
  return ok;
}

} // namespace

// The label preview (label_preview_bench.cpp): median wall time under 20 ms.
bool checkPreview(const GoalReporter& r) {
  const auto it = r.medians.find("LabelPreview/min_time:2.000");
  if (it == r.medians.end()) return r.failed.count("LabelPreview/min_time:2.000") == 0;
  const bool met = it->second < 20.0;
  std::cout << fmt::format("goal {:<44} {:7.2f} ms (under 20 ms)  {}\n", "LabelPreview median", it->second,
                           met ? "met" : "MISSED");
  return met;
}

// The benchmark binary's entry point: runs every registered benchmark, then checks the goals
// of those that declare one.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const bool met = checkGoals(reporter.times);
  const bool engines = checkEngines(reporter);
  const bool preview = checkPreview(reporter);
  std::cout << std::flush;
  return met && engines && preview ? 0 : 1;
}
