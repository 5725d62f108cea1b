// pcr1-plantdb: creates a plant database (a folder, or a database on the plant's server), manages
// its logins, fills it with a demo plant, checks that every object the station relies on is
// there, and moves a folder's plant onto the server.

#include "database/Connection.h"
#include "database/DateTime.h"
#include "database/PasswordHash.h"
#include "database/Settings.h"
#include "database/plant/AcrescentaIndices.h"
#include "database/plant/CheckLayouts.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/postgres/EnderecoServidor.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace fs = std::filesystem;
using namespace pcr1::database;
using namespace pcr1::database::plant;

namespace {

// Returned when a UsageError reaches main; any other failure exits 1.
constexpr int kUsage = 2;

// Printed verbatim by -h or --help. The options it lists per command must match the allowed map in
// main, which is what parse actually enforces.
constexpr const char* kHelp =
    R"(usage: pcr1-plantdb COMMAND PLANT [OPTIONS]

PLANT is a plant folder (the embedded plant) or the address of the plant's database on the
server: postgresql://HOST[:PORT]/DATABASE, or postgresql:///DATABASE?host=/run/postgresql for
the server's socket. On an address the commands run as the server login libpq finds (the
address's user, PGUSER, PGPASSWORD or ~/.pgpass, or the socket's peer); it needs no password
on the command line. [database] ca_file of the settings file names the server's authority.

Commands:
  init PLANT [--user U --password P] [--output DIR]
      Create an empty plant, optionally with a login. The role password comes from the
      settings file when it has one; otherwise a random one is written to pcr1.conf (readable
      by its owner only) in the folder, or for an address in --output DIR. On an address the
      database must exist (UTF8) and hold no plant.
  user PLANT --user U --password P
      Add a login, or give an existing login a new password. On an address the login is a
      server role that connects to this plant only and takes the role VORTA_USER.
  demo PLANT [--output DIR] [--documents N] [--history-days D] [--date DD/MM/YYYY] [--seed S]
             [--service-url URL] [--workstation NAME]
      Fill PLANT with a demo plant (creating the plant first when it has none): two
      companies, N individual documents (default 300) spread over the slaughter day (default
      today) and D registered days before it (default 0), layouts, the service row (default
      http://127.0.0.1:8089) and this workstation's peripheral rows. Writes demo.conn (login
      DEMO) and pcr1.conf, both readable by their owner only, in the folder, or for an address
      in --output DIR (required); the demo is built in a temporary folder and copied over.
  check PLANT
      List every missing object the station relies on; exit status 1 when anything is missing.
  check-layouts PLANT
      Run every stored layout's data statement (VORTA_VEN.LAYOUT_EXP, every company and
      workstation) as a print runs it, with the label parameters of the plant's newest
      registration, each inside a transaction that is rolled back. One line per layout: "ok",
      or the construct that fails and the database's message; exit status 1 when any fails.
      Run it before moving a plant onto pcr1 or onto the server.
  upgrade PLANT
      Create the indexes a plant made by an older pcr1 lacks (check lists them as missing),
      and list them. Run it with the stations stopped: an index over a long history takes a
      while to build and holds the plant's write lock meanwhile.
  copy FOLDER ADDRESS
      Move the plant in FOLDER onto the empty server plant at ADDRESS (made by init) in one
      transaction, counting every table's rows on both sides. The role row goes along, so the
      stations keep their role password; the folder's logins do not: make them with user.

Options:
  --password -    read the password from standard input instead of the command line
  -h, --help      show this text
)";

// A separate type lets main give argument mistakes status 2 and a pointer to --help, while
// failures during the work get status 1.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Arguments {
  std::string command;
  // dir holds argv[2] even when that is an address. Folder code uses dir only when endereco is
  // empty.
  fs::path dir;         // the plant folder, or the address as written
  // For copy this is argv[3] and dir is the folder. For other commands it is argv[2] when that is
  // an address, else empty, and each command picks the folder or server path by its emptiness.
  std::string endereco; // the address, when the plant is on the server; copy's target
  // Option name (with its "--") mapped to its value. parse lets each name appear at most once.
  std::map<std::string, std::string> options;
};

bool isAddress(const std::string& text) { return postgres::ehEnderecoServidor(text); }

Arguments parse(int argc, char** argv, const std::map<std::string, std::set<std::string>>& allowed) {
  Arguments a;
  if (argc < 2) throw UsageError("missing command");
  a.command = argv[1];
  const auto it = allowed.find(a.command);
  if (it == allowed.end()) throw UsageError(fmt::format("unknown command '{}'", a.command));
  // The plant argument must be present, non-empty and not an option. For example, "init --user U"
  // fails here instead of treating "--user" as a folder.
  if (argc < 3 || std::string(argv[2]).rfind("--", 0) == 0 || std::string(argv[2]).empty())
    throw UsageError(fmt::format("'{}' needs the plant folder or address", a.command));
  a.dir = argv[2];
  if (isAddress(argv[2])) a.endereco = argv[2];
  int first = 3;
  if (a.command == "copy") {
    if (argc < 4 || !isAddress(argv[3]))
      throw UsageError("'copy' needs the plant folder and then the server address (postgresql://...)");
    // copy reads in one direction only, folder to server, so an address in the folder position is
    // refused.
    if (!a.endereco.empty()) throw UsageError("'copy' takes a plant folder first, not an address");
    a.endereco = argv[3];
    first = 4;
  }
  for (int i = first; i < argc; ++i) {
    const std::string name = argv[i];
    // Every remaining argument must be a "--name value" pair; there are no value-less flags.
    if (name.rfind("--", 0) != 0) throw UsageError(fmt::format("unexpected argument '{}'", name));
    // Checked against the command's allowed set, so "check --user U" is refused.
    if (it->second.count(name) == 0) throw UsageError(fmt::format("'{}' does not take {}", a.command, name));
    if (i + 1 >= argc) throw UsageError(fmt::format("{} needs a value", name));
    // emplace fails on an existing key, which is how a repeated option is caught.
    if (!a.options.emplace(name, argv[++i]).second) throw UsageError(fmt::format("{} given twice", name));
  }
  return a;
}

std::optional<std::string> option(const Arguments& a, const std::string& name) {
  const auto it = a.options.find(name);
  // Absent gives nullopt, so callers can tell a missing option from one given as an empty string.
  return it == a.options.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// An absent option gives the fallback. A value must be digits filling the whole text and lie
// within [min, max]. For example, "--documents 12x" fails the end check. "--history-days -1"
// parses but is below 0. A value too big for T makes from_chars report out-of-range.
template <class T> T number(const Arguments& a, const std::string& name, T fallback, T min, T max) {
  const auto text = option(a, name);
  if (!text) return fallback;
  T v{};
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (ec != std::errc() || end != text->data() + text->size() || v < min || v > max)
    throw UsageError(fmt::format("{} takes a whole number from {} to {}, not '{}'", name, min, max, *text));
  return v;
}

// "-" reads one line from standard input, so the password never shows in the process list.
std::string passwordOption(const Arguments& a) {
  auto text = option(a, "--password");
  if (!text) throw UsageError("--password is required");
  if (*text == "-") {
    std::string line;
    if (!std::getline(std::cin, line)) throw UsageError("no password on standard input");
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    text = line;
  }
  // An empty password is refused whether it came from the command line or from standard input.
  if (text->empty()) throw UsageError("the password must not be empty");
  return *text;
}

std::optional<std::pair<std::string, std::string>> login(const Arguments& a, bool required) {
  const auto user = option(a, "--user");
  const bool hasPassword = option(a, "--password").has_value();
  // Only when the login is optional do neither option give "no login". --password without --user
  // is an error, and --user without --password fails in passwordOption as "--password is
  // required".
  if (!user && !hasPassword && !required) return std::nullopt;
  if (!user) throw UsageError("--user is required with --password");
  return std::make_pair(*user, passwordOption(a));
}

// The administrator is whoever libpq finds; only the server's authority comes from the settings.
postgres::Login adminLogin() {
  postgres::Login admin;
  // Only caFile is set; every other field keeps Login's defaults.
  admin.caFile = Settings::load().databaseCaFile;
  return admin;
}

std::optional<fs::path> outputDir(const Arguments& a) {
  const auto dir = option(a, "--output");
  if (!dir) return std::nullopt;
  // --output is refused for a folder. Folder commands call this function only for that check.
  if (a.endereco.empty()) throw UsageError("--output is for a server address; a folder keeps its files itself");
  if (dir->empty()) throw UsageError("--output must not be empty");
  // The path is made absolute so the printed paths and the PCR1_CONFIG hint work from any
  // directory. create_directories does not fail if the folder already exists.
  const fs::path out = fs::absolute(*dir).lexically_normal();
  fs::create_directories(out);
  return out;
}

int initServerCommand(const Arguments& a) {
  const auto user = login(a, false);
  const Settings settings = Settings::load();
  // --output is resolved before anything touches the server, so a missing or bad --output stops
  // the command before the plant is created.
  const auto output = outputDir(a);
  InitOptions init;
  if (settings.rolePassword) {
    init.rolePassword = *settings.rolePassword;
  } else {
    // This check comes before criaPlantaServidor, so the server gets no plant whose role password
    // would be lost.
    if (!output)
      throw UsageError(
          "the settings file has no role password: give --output DIR for the pcr1.conf that gets a new one");
    init.rolePassword = randomSecret(29);
  }
  if (user) {
    init.userName = user->first;
    init.password = user->second;
  }
  criaPlantaServidor(a.endereco, adminLogin(), init);
  fmt::print("Plant database created at {}\n", a.endereco);
  if (!settings.rolePassword) {
    // The settings file is written only after creation succeeds; if criaPlantaServidor throws, no
    // pcr1.conf is left behind.
    const auto file = writePlantSettings(*output, init.rolePassword, false);
    fmt::print("Role password written to {} (owner-only); point PCR1_CONFIG at it or copy it to the settings file.\n",
               file.string());
  } else {
    fmt::print("Role password taken from {}\n", settings.source ? settings.source->string() : "the settings file");
  }
  if (user) fmt::print("Login {} added (server role {})\n", user->first, nomeDoLoginServidor(user->first));
  return 0;
}

int initCommand(const Arguments& a) {
  if (!a.endereco.empty()) return initServerCommand(a);
  (void)outputDir(a);
  const auto user = login(a, false);
  const Settings settings = Settings::load();
  const fs::path dir = fs::absolute(a.dir).lexically_normal();
  const fs::path own = dir / "pcr1.conf";
  InitOptions init;
  std::optional<fs::path> source = settings.source;
  bool ownSettings = false;
  std::error_code ec;
  // The role password comes from the first source that has one: the loaded settings, then a
  // pcr1.conf already in the folder, then a new random secret.
  if (settings.rolePassword) {
    init.rolePassword = *settings.rolePassword;
  } else if (fs::exists(own, ec)) {
    const auto existing = Settings::loadFile(own).rolePassword;
    // An existing pcr1.conf without a role password is left untouched rather than replaced.
    if (!existing)
      throw std::runtime_error(
          fmt::format("{} exists without a role password; refusing to overwrite it", own.string()));
    init.rolePassword = *existing;
    source = own;
  } else {
    init.rolePassword = randomSecret(29);
    // The new secret is written to the folder's pcr1.conf only after createPlant succeeds.
    ownSettings = true;
  }
  if (user) {
    init.userName = user->first;
    init.password = user->second;
  }
  createPlant(dir, init);
  fmt::print("Plant database created in {}\n", dir.string());
  if (ownSettings) {
    const auto file = writePlantSettings(dir, init.rolePassword, false);
    fmt::print("Role password written to {} (owner-only); point PCR1_CONFIG at it or copy it to the settings file.\n",
               file.string());
  } else {
    fmt::print("Role password taken from {}\n", source ? source->string() : "the settings file");
  }
  if (user) fmt::print("Login {} added\n", user->first);
  return 0;
}

int userCommand(const Arguments& a) {
  // With required set, login either throws or returns a value, so u is never empty below.
  const auto u = login(a, true);
  if (!a.endereco.empty()) {
    defineUsuarioServidor(a.endereco, adminLogin(), u->first, u->second);
    fmt::print("Login {} set at {} (server role {})\n", u->first, a.endereco, nomeDoLoginServidor(u->first));
    return 0;
  }
  setUser(a.dir, u->first, u->second);
  fmt::print("Login {} set in {}\n", u->first, a.dir.string());
  return 0;
}

fs::path hostProgram() {
  std::error_code ec;
  // pcr1-host is looked for beside this executable. If /proc/self/exe cannot be read, the bare
  // name is printed, leaving it to the user's PATH.
  const auto self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("pcr1-host") : self.parent_path() / "pcr1-host";
}

DemoOptions demoOptions(const Arguments& a) {
  DemoOptions options;
  // Each option falls back to DemoOptions' own default. Documents range from 0 to 2,000,000,000;
  // history runs from 0 to kMaxHistoryDays; any 64-bit seed is accepted.
  options.documents = number<int>(a, "--documents", options.documents, 0, 2'000'000'000);
  options.historyDays = number<int>(a, "--history-days", options.historyDays, 0, kMaxHistoryDays);
  options.seed = number<std::uint64_t>(a, "--seed", options.seed, 0, UINT64_MAX);
  if (const auto date = option(a, "--date")) {
    const auto parsed = DateTime::parseBr(*date);
    // The length check also refuses forms without leading zeros, even when parseBr would take
    // them.
    if (!parsed || date->size() != 10) throw UsageError(fmt::format("--date takes DD/MM/YYYY, not '{}'", *date));
    // Only the calendar date is kept; any time of day from parsing is dropped.
    options.date = parsed->date();
  }
  if (const auto url = option(a, "--service-url")) {
    if (url->empty()) throw UsageError("--service-url must not be empty");
    options.serviceUrl = *url;
  }
  if (const auto ws = option(a, "--workstation")) options.workstation = *ws;
  return options;
}

void printDemo(const DemoResult& r) {
  fmt::print("  slaughter day {} plus {} registered days before it; workstation {}\n", r.date.toBr(),
             r.slaughterDays - 1, r.workstation);
  fmt::print("  lots {} (today {}), purchase orders {}, receptions {}, GTAs {}\n", r.lots, r.lotsToday,
             r.purchaseOrders, r.receptions, r.gtas);
  fmt::print("  documents {} (today {}), registrations {} (today {})\n", r.documents, r.documentsToday, r.registrations,
             r.registrationsToday);
  fmt::print("  anomaly history {}, pre-slaughter anomalies {}, pen registrations {}\n", r.anomalyHistory,
             r.preSlaughterAnomalies, r.penRegistrations);
}

// A folder removed with everything in it when the command ends, however it ends.
class TemporaryFolder {
public:
  TemporaryFolder() {
    // mkdtemp replaces the XXXXXX in the buffer in place and creates the folder readable by its
    // owner only, so dir_ is taken from pattern afterwards.
    std::string pattern = (fs::temp_directory_path() / "pcr1-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    dir_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing while an exception may already be
    // unwinding.
    fs::remove_all(dir_, ec);
  }
  // Copying is deleted so only one object ever removes the folder.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& dir() const { return dir_; }

private:
  fs::path dir_;
};

int demoServerCommand(const Arguments& a) {
  const auto output = outputDir(a);
  if (!output) throw UsageError("'demo' on an address needs --output DIR for demo.conn and pcr1.conf");
  const DemoOptions options = demoOptions(a);
  const auto start = std::chrono::steady_clock::now();
  const TemporaryFolder work;
  // The demo is built as a folder plant first and reaches the server only through copiaPlanta
  // below. The work folder and its files vanish when the command ends.
  const DemoSetup setup = setupDemo(work.dir() / "plant", options);
  const auto rolePassword = Settings::loadFile(setup.settingsFile).rolePassword;
  if (!rolePassword) throw std::runtime_error("the demo's settings file has no role password");

  const postgres::Login admin = adminLogin();
  const auto missing = verificaPlantaServidor(a.endereco, admin);
  // "schema VORTA" among the missing objects means the address holds no plant yet. Only then is
  // one created, with the demo's own role password. The flag also picks "created" or "loaded" in
  // the message.
  const bool created = std::find(missing.begin(), missing.end(), "schema VORTA") != missing.end();
  if (created) {
    InitOptions init;
    init.rolePassword = *rolePassword;
    criaPlantaServidor(a.endereco, admin, init);
  }
  (void)copiaPlanta(setup.connectionFile.parent_path(), a.endereco, admin);
  // Each run gives the demo login a new random password, written only into this run's demo.conn.
  const std::string password = randomSecret(20);
  defineUsuarioServidor(a.endereco, admin, kDemoUser, password);
  const fs::path settingsFile = writePlantSettings(*output, *rolePassword, true);
  const fs::path connectionFile = *output / "demo.conn";
  writeConnectionFile(connectionFile, a.endereco, nomeDoLoginServidor(kDemoUser), password, 1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  fmt::print("Demo plant {} at {} ({:.1f} s)\n", created ? "created" : "loaded", a.endereco, seconds);
  printDemo(setup.result);
  fmt::print("  login {} in {}; settings in {} (both owner-only)\n", kDemoUser, connectionFile.string(),
             settingsFile.string());
  fmt::print("Start the station:\n  PCR1_CONFIG={} {} {}\n", settingsFile.string(), hostProgram().string(),
             connectionFile.string());
  return 0;
}

int demoCommand(const Arguments& a) {
  if (!a.endereco.empty()) return demoServerCommand(a);
  (void)outputDir(a);
  const DemoOptions options = demoOptions(a);
  const auto start = std::chrono::steady_clock::now();
  const DemoSetup setup = setupDemo(a.dir, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The printed folder comes from the connection file that setupDemo returns, not from the
  // argument as typed.
  const fs::path dir = setup.connectionFile.parent_path();

  fmt::print("Demo plant {} in {} ({:.1f} s)\n", setup.created ? "created" : "loaded", dir.string(), seconds);
  printDemo(setup.result);
  fmt::print("  login {} in {}; settings in {} (both owner-only)\n", kDemoUser, setup.connectionFile.string(),
             setup.settingsFile.string());
  fmt::print("Start the station:\n  PCR1_CONFIG={} {} {}\n", setup.settingsFile.string(), hostProgram().string(),
             setup.connectionFile.string());
  return 0;
}

int checkCommand(const Arguments& a) {
  // A folder is checked directly; an address is checked as the server administrator.
  const auto missing = a.endereco.empty() ? checkPlant(a.dir) : verificaPlantaServidor(a.endereco, adminLogin());
  for (const auto& m : missing) fmt::print("missing: {}\n", m);
  if (missing.empty()) fmt::print("OK: nothing missing\n");
  return missing.empty() ? 0 : 1;
}

int checkLayoutsCommand(const Arguments& a) {
  Connection connection;
  connection.setDatabase(a.endereco.empty() ? a.dir.string() : a.endereco);
  // Both a folder path and an address go through setDatabase.
  connection.openForTools();
  const auto checks = checkStoredStatements(connection);
  std::size_t failed = 0;
  for (const auto& c : checks) {
    fmt::print("{}\n", formatCheck(c));
    // Every layout is still printed after a failure; only the exit status summarizes.
    if (!c.ok) ++failed;
  }
  // The search dialogs take their statements from the station, which writes them itself: the
  // plant stores none to check.
  fmt::print("{} layouts: {} ok, {} failing\n", checks.size(), checks.size() - failed, failed);
  return failed == 0 ? 0 : 1;
}

int upgradeCommand(const Arguments& a) {
  // Exit status is 0 whether or not indexes were created; only the printed list tells them apart.
  const auto made = a.endereco.empty() ? acrescentaIndices(a.dir) : acrescentaIndicesServidor(a.endereco, adminLogin());
  for (const auto& m : made) fmt::print("created: {}\n", m);
  if (made.empty()) fmt::print("OK: nothing to add\n");
  return 0;
}

int copyCommand(const Arguments& a) {
  const auto start = std::chrono::steady_clock::now();
  const auto copied = copiaPlanta(a.dir, a.endereco, adminLogin());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Row counts are summed in 64 bits, since a long history can exceed the range of int.
  std::int64_t rows = 0;
  for (const auto& table : copied) {
    fmt::print("  {:<45} {:>10}\n", table.tabela, table.linhas);
    rows += table.linhas;
  }
  fmt::print("Plant {} copied to {}: {} rows in {} tables, every count checked ({:.1f} s)\n", a.dir.string(),
             a.endereco, rows, copied.size(), seconds);
  // Logins are not carried over, so the message names the user command with "--password -", which
  // keeps the password off the process list.
  fmt::print("The folder's logins stay behind: make each station's login with pcr1-plantdb user {} --user U "
             "--password -\n",
             a.endereco);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  // Help is checked before parse, so -h anywhere wins, even after an unknown command.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      fmt::print("{}", kHelp);
      return 0;
    }
  }
  // Each command mapped to the options it accepts; an empty set means the command takes none.
  const std::map<std::string, std::set<std::string>> allowed = {
      {"init", {"--user", "--password", "--output"}},
      {"user", {"--user", "--password"}},
      {"demo", {"--output", "--documents", "--history-days", "--date", "--seed", "--service-url", "--workstation"}},
      {"check", {}},
      {"check-layouts", {}},
      {"upgrade", {}},
      {"copy", {}},
  };
  try {
    const Arguments a = parse(argc, argv, allowed);
    if (a.command == "init") return initCommand(a);
    if (a.command == "user") return userCommand(a);
    if (a.command == "demo") return demoCommand(a);
    if (a.command == "copy") return copyCommand(a);
    if (a.command == "upgrade") return upgradeCommand(a);
    if (a.command == "check-layouts") return checkLayoutsCommand(a);
    // parse accepts only commands in allowed, so what remains here can only be check.
    return checkCommand(a);
  } catch (const UsageError& e) {
    fmt::print(stderr, "pcr1-plantdb: {}\nTry 'pcr1-plantdb --help'.\n", e.what());
    return kUsage;
  } catch (const std::exception& e) {
    fmt::print(stderr, "pcr1-plantdb: {}\n", e.what());
    return 1;
  }
}
