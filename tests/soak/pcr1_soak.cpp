// pcr1-soak: headless stations on one plant (a folder, or a database on a server) through many
// animals, with the readers, the service, the label printer, the stations themselves and the
// server failing at random (seeded) or planned moments; afterwards the plant and the service's
// log are checked for what operators rely on. Exit status 0 when every promise held.

#include "SoakChecks.h"
#include "SoakFullDisk.h"
#include "SoakJournal.h"
#include "SoakOperator.h"
#include "SoakPlant.h"
#include "SoakService.h"

#include "support/BancoServidorDeTeste.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace pcr1::soak;

namespace {

// Settings of one run: the environment fills them first, then the command line, then parse fills
// in the defaults that hang on the engine.
struct Options {
  long long animals = 2'000;
  std::uint64_t seed = 1;
  int stations = 2;
  int killEvery = 100;
  bool servidor = false;
  int restarts = -1, terminations = -1; // -1: as many as the run's size calls for
  fs::path dir;
  bool keep = false;
  bool fullDisk = false;
};

// Matches the "1 to 4" in the --stations error and in kUsage.
constexpr int kMaxStations = 4;
// The exit status ctest takes for a skipped test.
constexpr int kSkipped = 77;

const char* kUsage = R"(usage: pcr1-soak [--animals N] [--seed S] [--stations 1..4] [--kill-every K]
                 [--engine folder|postgres] [--restarts R] [--terminations T] [--dir DIR] [--keep]
                 [--full-disk]

Drives one to four headless stations (pcr1-host --headless; default 2, or SOAK_STATIONS) on one
demo plant through N animals (default 2000, or SOAK_ANIMALS) with seeded faults: reader noise,
torn and rubbish packets, ear tags scanned, typed and read by the wedge reader, SB/NR/SB-EX,
documents read twice, lots taken again, the traceability stand-in failing now and then, the
label port failing, and a station killed (SIGKILL) about once every K animals (default 100; 0:
never) and started again. Then checks the plant and the stand-in's requests and prints the
counts; exit status 1 when a promise was broken. DIR (default: a new temporary folder) keeps the
plant, the host logs and report.txt; it is removed after a clean run unless --keep is given.

--engine postgres (or SOAK_ENGINE=postgres) puts the plant in a database of its own on the test
server PCR1_TEST_POSTGRES (scripts/with-private-postgres), each station with a login of its own,
and adds the server's faults at planned animals: R restarts of the server (PCR1_TEST_PGCTL;
default 1) and T sessions of a station ended by the server (default 2 plus one every 100
animals), alternately between two animals and inside a confirmation. Without a test server the
run is skipped (exit status 77).

--full-disk (or SOAK_FULL_DISK=1) puts the plant folder on a tmpfs of its own and, while the
stations work, fills it every 50 to 400 ms to between none and 200 KiB of free space for 50 to 400 ms.
It needs root (mounting); without it the phase is skipped with a word and the run goes on. A kept
run leaves the tmpfs mounted over DIR/plant.
)";

// Accepts only a whole non-negative decimal: "12x", "" and "-3" each throw, naming the option or
// variable.
long long number(const std::string& option, const char* text) {
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || v < 0) throw std::invalid_argument(option + ": not a number: " + text);
  return v;
}

Options parse(int argc, char** argv) {
  Options o;
  // Environment values are read before the arguments, so a command-line option overrides its
  // variable.
  if (const char* n = std::getenv("SOAK_ANIMALS"); n && *n) o.animals = number("SOAK_ANIMALS", n);
  if (const char* s = std::getenv("SOAK_SEED"); s && *s) o.seed = static_cast<std::uint64_t>(number("SOAK_SEED", s));
  if (const char* n = std::getenv("SOAK_STATIONS"); n && *n) o.stations = static_cast<int>(number("SOAK_STATIONS", n));
  std::string engine;
  if (const char* e = std::getenv("SOAK_ENGINE"); e && *e) engine = e;
  // Only the exact value "1" turns the full-disk phase on.
  if (const char* d = std::getenv("SOAK_FULL_DISK"); d && std::string(d) == "1") o.fullDisk = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (a == "--keep") {
      o.keep = true;
      continue;
    }
    if (a == "--full-disk") {
      o.fullDisk = true;
      continue;
    }
    // Every other option takes the next argument as its value, and ++i skips past it.
    if (i + 1 >= argc) throw std::invalid_argument(a + ": missing value");
    const char* v = argv[++i];
    if (a == "--animals")
      o.animals = number(a, v);
    else if (a == "--seed")
      o.seed = static_cast<std::uint64_t>(number(a, v));
    else if (a == "--stations")
      o.stations = static_cast<int>(number(a, v));
    else if (a == "--kill-every")
      o.killEvery = static_cast<int>(number(a, v));
    else if (a == "--engine")
      engine = v;
    else if (a == "--restarts")
      o.restarts = static_cast<int>(number(a, v));
    else if (a == "--terminations")
      o.terminations = static_cast<int>(number(a, v));
    else if (a == "--dir")
      o.dir = v;
    else
      throw std::invalid_argument("unknown option " + a);
  }
  if (o.stations < 1 || o.stations > kMaxStations) throw std::invalid_argument("--stations: 1 to 4");
  if (o.animals < 1) throw std::invalid_argument("--animals: at least 1");
  if (!engine.empty() && engine != "folder" && engine != "postgres")
    throw std::invalid_argument("--engine: folder or postgres");
  o.servidor = engine == "postgres";
  if (o.servidor && o.fullDisk) throw std::invalid_argument("--full-disk is a plant folder's phase (--engine folder)");
  if (!o.servidor && (o.restarts > 0 || o.terminations > 0))
    throw std::invalid_argument("--restarts and --terminations are faults of the server plant (--engine postgres)");
  // Defaults from the engine. Example: 2000 animals on the server give 1 restart and 2 + 20 = 22
  // session ends; a folder gets none.
  if (o.restarts < 0) o.restarts = o.servidor ? 1 : 0;
  if (o.terminations < 0) o.terminations = o.servidor ? 2 + static_cast<int>(o.animals / 100) : 0;
  // Keeping the faults fewer than the animals gives each one a key of its own in planoDeFalhas,
  // from 1 to animals − 1.
  if (o.restarts + o.terminations >= o.animals) throw std::invalid_argument("more server faults than animals");
  return o;
}

// The server's faults at evenly spaced animals (counted by how many the run still had to go),
// the sessions' ends alternating between two animals and inside a confirmation, the restarts
// among them from the middle of the day on.
std::map<long long, FalhaDoServidor> planoDeFalhas(const Options& o) {
  // Session ends alternate, starting between animals. Each restart is inserted at half the list's
  // current size plus its index, capped at the end.
  std::vector<FalhaDoServidor> falhas;
  for (int i = 0; i < o.terminations; ++i)
    falhas.push_back(i % 2 == 0 ? FalhaDoServidor::SessaoEntreAnimais : FalhaDoServidor::SessaoNaConfirmacao);
  for (int i = 0; i < o.restarts; ++i) {
    const auto onde = static_cast<std::ptrdiff_t>(falhas.size() / 2 + static_cast<std::size_t>(i));
    falhas.insert(falhas.begin() + std::min<std::ptrdiff_t>(onde, static_cast<std::ptrdiff_t>(falhas.size())),
                  FalhaDoServidor::Reinicio);
  }
  std::map<long long, FalhaDoServidor> plano;
  const auto total = static_cast<long long>(falhas.size());
  for (long long i = 0; i < total; ++i)
    plano[o.animals - (i + 1) * o.animals / (total + 1)] = falhas[static_cast<std::size_t>(i)];
  return plano;
}

fs::path besideThisProgram(const char* name) {
  std::error_code ec;
  // If /proc/self/exe cannot be read, self stays empty and the result is the bare name, relative
  // to the working directory.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return self.parent_path() / name;
}

} // namespace

// Exit status 2 for bad options or setup, 77 for a skipped server run, 1 for a broken promise or a
// failed run, and 0 otherwise.
int main(int argc, char** argv) {
  Options o;
  try {
    o = parse(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "pcr1-soak: " << e.what() << "\n" << kUsage;
    return 2;
  }
  std::optional<std::string> servidor;
  std::string reiniciaServidor;
  if (o.servidor) {
    servidor = pcr1::testsupport::BancoServidorDeTeste::servidorDeTeste();
    // With no test server, ctest counts the run as skipped, not as failed.
    if (!servidor) {
      std::cout << "pcr1-soak: skipped: --engine postgres needs a test server (scripts/with-private-postgres)\n";
      return kSkipped;
    }
    if (const char* c = std::getenv("PCR1_TEST_PGCTL"); c && *c) reiniciaServidor = c;
    // Restarts run the PCR1_TEST_PGCTL command, so asking for any without it is refused before
    // anything is built.
    if (o.restarts > 0 && reiniciaServidor.empty()) {
      std::cerr << "pcr1-soak: restarting the server needs PCR1_TEST_PGCTL (scripts/with-private-postgres)\n";
      return 2;
    }
  }
  const bool temporary = o.dir.empty();
  if (temporary) {
    std::string model = (fs::temp_directory_path() / "pcr1-soak-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer.
    if (::mkdtemp(model.data()) == nullptr) {
      std::cerr << "pcr1-soak: cannot make a temporary folder\n";
      return 2;
    }
    o.dir = model;
  }
  const auto started = std::chrono::steady_clock::now();
  try {
    fs::create_directories(o.dir);
    std::cout << fmt::format("pcr1-soak: {} animals, {} station(s), seed {}, {}, in {}\n", o.animals, o.stations,
                             o.seed, o.servidor ? "on the server" : "in a folder", o.dir.string())
              << std::flush;
    // Started first: the plant is made with the service's URL.
    SoakService service(o.seed);
    std::optional<SoakFullDisk> discoCheio;
    // Without root the phase is left out and the run goes on. Otherwise it is set up on o.dir /
    // plant before SoakPlant builds the plant there.
    if (o.fullDisk && ::geteuid() != 0)
      std::cout << "pcr1-soak: full-disk phase skipped: mounting its tmpfs needs root\n" << std::flush;
    else if (o.fullDisk)
      discoCheio.emplace(o.dir / "plant", o.seed);
    SoakPlant plant(o.dir / "plant", static_cast<int>(o.animals), o.seed, service.url(), servidor, o.stations);
    const auto plano = o.servidor ? planoDeFalhas(o) : std::map<long long, FalhaDoServidor>{};
    const long long room = plant.capacidade() - plant.registradosAntes();
    // The schedule must hold the run's animals plus a fifth and 20 more beyond what the day
    // already has; 2000 animals need 2420.
    if (room < o.animals + o.animals / 5 + 20)
      throw std::runtime_error(fmt::format("the demo schedule holds {} more animals: too few for {}", room, o.animals));
    // The plant's state before any station has started, for checa to compare against.
    const Antes antes = antesDoTurno(plant);

    SoakJournal journal;
    // Shared by every operator; a failing station sets it to 0 to stop the rest.
    std::atomic<long long> remaining{o.animals};
    const char* host = std::getenv("PCR1_HOST");
    const char* library = std::getenv("PCR1_LIBRARY");
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(o.stations));
    std::vector<std::thread> threads;
    if (discoCheio) discoCheio->start();
    for (int e = 1; e <= o.stations; ++e) {
      StationSetup station;
      station.host = host ? fs::path(host) : besideThisProgram("pcr1-host");
      station.library = library ? fs::path(library) : besideThisProgram("../lib/libpcr1.so");
      station.connectionFile = plant.conexaoDaEstacao(e);
      station.settingsFile = plant.demo().settingsFile;
      station.logFile = o.dir / fmt::format("host{}.log", e);
      station.company = SoakPlant::kEmpresa;
      station.workstation = SoakPlant::kEstacao;
      OperatorSetup setup;
      setup.estacao = e;
      // Distinct per station: seed 1 gives 1001 and 1002, and badges begin at 8,000,000 for
      // station 1 and 9,000,000 for station 2.
      setup.seed = o.seed * 1'000 + static_cast<std::uint64_t>(e);
      setup.primeiroCracha = 7'000'000 + 1'000'000LL * e;
      setup.killEvery = o.killEvery;
      // Every station writes its labels to this one port file in the plant folder.
      setup.printerPort = plant.dir() / "printer" / "LPT1.txt";
      if (plant.noServidor()) {
        setup.loginServidor = plant.loginDaEstacao(e);
        // Every station gets the whole plan; the header has the operator who takes the animal at
        // that count bring the fault about.
        setup.falhas = plano;
        setup.reiniciaServidor = reiniciaServidor;
      }
      // station and setup are copied because the loop's locals end with each pass. The rest are
      // captured by reference and outlive the threads, which are joined below.
      threads.emplace_back([&, station, setup, e] {
        try {
          SoakOperator op(setup, plant, service, journal, station, remaining);
          op.trabalha();
        } catch (...) {
          failures[static_cast<std::size_t>(e - 1)] = std::current_exception();
          // Other operators see no animals left and finish, so the joins below end.
          remaining = 0;
        }
      });
    }
    for (auto& t : threads) t.join();
    if (discoCheio) discoCheio->stop();
    // All threads are joined first; then only the lowest-numbered station's failure is rethrown,
    // into the outer catch.
    for (auto& f : failures)
      if (f) std::rethrow_exception(f);

    // The soak's own session may have gone with a restarted server.
    if (plant.noServidor()) plant.reconecta();
    const auto pedidos = service.pedidos();
    {
      // The service's side of the run, with how each request was answered.
      std::ofstream out(o.dir / "service-requests.jsonl");
      // The replace handler writes invalid UTF-8 in a body as a replacement character instead of
      // throwing.
      for (const auto& p : pedidos)
        out << nlohmann::json{{"path", p.path},
                              {"answer", p.answer},
                              {"status", p.status},
                              {"delay_ms", p.delayMs},
                              {"body", p.body}}
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
    }
    const ResultadoChecagem r = checa(plant, antes, journal, pedidos, SoakService::kCorrelacionamento);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::ostringstream report;
    report << fmt::format("Soak of {} animals, {} station(s), seed {}, {}: {:.0f} s\n", o.animals, o.stations, o.seed,
                          o.servidor ? "on the server" : "in a folder", seconds);
    // The pace line is printed only when the journal reports a pace greater than 0.
    if (const auto [inicio, fim] = journal.ritmo(); inicio > 0)
      report << fmt::format("Pace: {:.1f} ms per animal over the first tenth of the animals, {:.1f} ms over the last\n",
                            inicio, fim);
    report << "What the operators did and met:\n";
    for (const auto& [k, v] : journal.contagem()) report << fmt::format("  {:>7}  {}\n", v, k);
    if (discoCheio) report << fmt::format("Full-disk spells (0 to 200 KiB free): {}\n", discoCheio->spells());
    report << "Service failure spells:\n";
    for (const auto& [k, v] : service.falhas()) report << fmt::format("  {:>7}  {}\n", v, k);
    report << "What the plant and the service hold:\n";
    for (const auto& [k, v] : r.contagem) report << fmt::format("  {:>7}  {}\n", v, k);
    if (r.violacoes.empty()) {
      report << "Every promise held.\n";
    } else {
      report << "Broken promises:\n";
      for (const auto& v : r.violacoes) report << "  " << v << "\n";
    }
    std::cout << report.str() << std::flush;
    std::ofstream(o.dir / "report.txt") << report.str();
    // A broken promise keeps the folder, and the tmpfs when there is one, whatever --keep says.
    if (!r.violacoes.empty()) {
      if (discoCheio) std::cout << "Its plant stays on the tmpfs mounted at " << (o.dir / "plant").string() << "\n";
      std::cout << "The run is kept in " << o.dir.string() << "\n";
      return 1;
    }
    // The tmpfs is unmounted before the folder it is mounted on is deleted; a folder given with
    // --dir is never deleted.
    if (discoCheio && temporary && !o.keep) discoCheio->unmount();
    if (temporary && !o.keep) fs::remove_all(o.dir);
    return 0;
  } catch (const std::exception& e) {
    // Any failure during the run leaves the folder in place and names it.
    std::cerr << "pcr1-soak: " << e.what() << "\nThe run is kept in " << o.dir.string() << "\n";
    return 1;
  }
}
