#include "BenchServer.h"

#include "database/plant/AcrescentaIndices.h"

#include "BenchPlants.h"
#include "database/DatabaseError.h"
#include "database/Settings.h"
#include "database/plant/Ddl.h"
#include "database/plant/server/PlantaServidor.h"
#include "database/postgres/PgLink.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

extern char** environ;

namespace pcr1::bench {

namespace fs = std::filesystem;
using database::Value;

namespace {

// The socket lives in a folder of its own, so the port only names the socket file.
constexpr int kPort = 5432;
constexpr const char* kOwner = "postgres";
// The comment a plant database gets once its copy is complete and checked: it names the folder's
// build, so a folder built again (new secrets, new rows) is copied again.
std::string completeMark(int documents) {
  const auto built = fs::last_write_time(benchPlant(documents) / "complete").time_since_epoch().count();
  return fmt::format("pcr1 bench plant, complete, from the folder built at {}", built);
}

bool asRoot() { return ::geteuid() == 0; }

std::optional<fs::path> serverBin() {
  for (const int v : {17, 16, 15}) {
    const fs::path bin = fmt::format("/usr/lib/postgresql/{}/bin", v);
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl")) return bin;
  }
  return std::nullopt;
}

// Hands a folder to the cluster's owner when the bench runs as root.
void giveToOwner(const fs::path& path) {
  if (!asRoot()) return;
  const passwd* owner = ::getpwnam(kOwner);
  if (owner == nullptr) throw std::runtime_error(fmt::format("no user {} to own the server", kOwner));
  if (::chown(path.c_str(), owner->pw_uid, owner->pw_gid) != 0)
    throw std::runtime_error("cannot hand " + path.string() + " to " + kOwner);
}

// Runs a server program (as its owner when root) without a shell, its output appended to log.
int run(std::vector<std::string> args, const fs::path& log) {
  if (asRoot()) args.insert(args.begin(), {"runuser", "-u", kOwner, "--"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 127;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void mustRun(const std::vector<std::string>& args, const fs::path& log) {
  if (run(args, log) != 0) throw std::runtime_error(fmt::format("{} failed; see {}", args.front(), log.string()));
}

// A value inside a single-quoted setting of the server's configuration file.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

std::string plantDatabase(int documents) {
  return fmt::format("pcr1_bench_{}_schema{}", documents, database::plant::kSchemaVersion);
}
std::string runDatabase(int documents) { return fmt::format("pcr1_bench_{}_run", documents); }

struct FolderLogin {
  std::string user, password, rolePassword;
};

// Every bench plant folder has the same demo login with a password of its own, but a server's
// logins belong to the whole cluster, not to one database: under the one name, giving a plant its
// folder's password would take it from the plant prepared before it (the next station there would
// be refused). So each plant size logs in under a name of its own, the folder's name and the size.
FolderLogin loginOf(int documents) {
  const fs::path folder = benchPlant(documents);
  const auto text = readConnectionFile(folder / "demo.conn");
  return {fmt::format("{}_{}", text.at("USER NAME"), documents), text.at("PASSWORD"),
          database::Settings::loadFile(folder / "pcr1.conf").rolePassword.value()};
}

} // namespace

BenchServer* BenchServer::get() {
  static const std::unique_ptr<BenchServer> server = []() -> std::unique_ptr<BenchServer> {
    if (const char* engines = std::getenv("PCR1_BENCH_ENGINES");
        engines != nullptr && std::string_view(engines) == "embedded") {
      std::cerr << "PCR1_BENCH_ENGINES=embedded: the server database's benchmarks are skipped\n";
      return nullptr;
    }
    const auto bin = serverBin();
    if (!bin) {
      std::cerr << "no PostgreSQL server installed (scripts/install-deps): the server database's benchmarks are "
                   "skipped\n";
      return nullptr;
    }
    try {
      std::unique_ptr<BenchServer> s(
          new BenchServer(*bin, cacheFolder() / fmt::format("server-pg{}", bin->parent_path().filename().string())));
      s->start();
      return s;
    } catch (const std::exception& e) {
      std::cerr << "cannot start the bench's PostgreSQL server: " << e.what()
                << "\nthe server database's benchmarks are skipped\n";
      return nullptr;
    }
  }();
  return server.get();
}

BenchServer::BenchServer(fs::path bin, fs::path data) : bin_(std::move(bin)), data_(std::move(data)) {}

BenchServer::~BenchServer() { stop(); }

void BenchServer::start() {
  // The server writes its own log, so the file is the owner's: only the server opens it.
  const fs::path cluster = data_ / "data", log = data_ / "server.log";
  const fs::path made = data_ / "initialised";
  if (!fs::exists(made)) {
    fs::remove_all(data_);
    fs::create_directories(data_);
    ::chmod(data_.c_str(), 0755);
    giveToOwner(data_);
    std::cerr << "making the bench's PostgreSQL cluster in " << cluster << " ...\n";
    mustRun({(bin_ / "initdb").string(), "-D", cluster.string(), "-U", "postgres", "-A", "trust", "-E", "UTF8",
             "--locale=C.UTF-8"},
            data_ / "initdb.log");
    // Socket only, durable commits as in production; the socket's folder changes with every run.
    std::ofstream(cluster / "postgresql.conf", std::ios::app) << "listen_addresses = ''\n"
                                                              << "port = " << kPort << "\n"
                                                              << "fsync = on\n"
                                                              << "synchronous_commit = on\n"
                                                              << "shared_buffers = 512MB\n"
                                                              << "max_connections = 50\n"
                                                              << "log_min_messages = warning\n"
                                                              << "include_if_exists = 'bench-socket.conf'\n";
    // Only the superuser is trusted; the stations log in with their password as in a plant.
    std::ofstream(cluster / "pg_hba.conf", std::ios::trunc) << "local all postgres trust\n"
                                                            << "local all all scram-sha-256\n";
    std::ofstream(made) << "ok\n";
  }
  // A server left running by an interrupted run is ours: stop it first.
  const fs::path ctlLog = data_ / "pg_ctl.log";
  if (run({(bin_ / "pg_ctl").string(), "-D", cluster.string(), "status"}, ctlLog) == 0)
    run({(bin_ / "pg_ctl").string(), "-D", cluster.string(), "-m", "fast", "-w", "stop"}, ctlLog);

  std::string pattern = (fs::temp_directory_path() / "pcr1-bench-pg-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make the socket's folder");
  socket_ = pattern;
  ::chmod(socket_.c_str(), 0755);
  giveToOwner(socket_);
  std::ofstream(cluster / "bench-socket.conf", std::ios::trunc)
      << "unix_socket_directories = " << quoted(socket_.string()) << "\n";
  mustRun({(bin_ / "pg_ctl").string(), "-D", cluster.string(), "-l", log.string(), "-w", "-t", "120", "start"}, ctlLog);
  running_ = true;
}

void BenchServer::stop() noexcept {
  if (!running_) return;
  running_ = false;
  try {
    database::postgres::PgLink admin(address("postgres"), {});
    for (const int documents : prepared_)
      admin.executa(fmt::format("DROP DATABASE IF EXISTS {} WITH (FORCE)", runDatabase(documents)));
  } catch (const std::exception& e) {
    std::cerr << "cannot drop the bench's writable plants: " << e.what() << "\n";
  }
  try {
    run({(bin_ / "pg_ctl").string(), "-D", (data_ / "data").string(), "-m", "fast", "-w", "stop"},
        data_ / "pg_ctl.log");
    std::error_code ec;
    fs::remove_all(socket_, ec);
  } catch (const std::exception& e) {
    std::cerr << "cannot stop the bench's server: " << e.what() << "\n";
  }
}

std::string BenchServer::address(std::string_view database) const {
  return fmt::format("postgresql:///{}?host={}&port={}&user=postgres", database, socket_.string(), kPort);
}

void BenchServer::prepare(int documents) {
  if (prepared_.count(documents) != 0) return;
  const FolderLogin login = loginOf(documents);
  const std::string plant = plantDatabase(documents), copy = runDatabase(documents);
  database::postgres::PgLink admin(address("postgres"), {});
  const Value name[] = {Value(plant)};
  const auto rows = admin.consulta("SELECT pg_catalog.shobj_description(oid, 'pg_database') FROM "
                                   "pg_catalog.pg_database WHERE datname = $1",
                                   name);
  if (rows.empty() || rows[0][0].isNull() || rows[0][0].asText() != completeMark(documents)) {
    const auto start = std::chrono::steady_clock::now();
    std::cerr << "copying the demo plant of " << documents << " documents to the bench's server ...\n";
    if (!rows.empty()) admin.executa(fmt::format("DROP DATABASE {} WITH (FORCE)", plant));
    admin.executa(fmt::format("CREATE DATABASE {} ENCODING 'UTF8' TEMPLATE template0", plant));
    database::plant::InitOptions init;
    init.rolePassword = login.rolePassword;
    database::plant::criaPlantaServidor(address(plant), {}, init);
    (void)database::plant::copiaPlanta(benchPlant(documents), address(plant), {});
    admin.executa(fmt::format("COMMENT ON DATABASE {} IS '{}'", plant, completeMark(documents)));
    std::cerr << fmt::format("copied in {:.1f} s\n",
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  for (const auto& index : database::plant::acrescentaIndicesServidor(address(plant), {}))
    std::cerr << "added to " << plant << ": " << index << "\n";
  // Logins are the server's: the folder's login is given its password on every run.
  database::plant::defineUsuarioServidor(address(plant), {}, login.user, login.password);
  const auto start = std::chrono::steady_clock::now();
  // One left by an interrupted run goes first.
  const Value copyName[] = {Value(copy)};
  if (!admin.consulta("SELECT 1 FROM pg_catalog.pg_database WHERE datname = $1", copyName).empty())
    admin.executa(fmt::format("DROP DATABASE {} WITH (FORCE)", copy));
  // A file copy: the plant's files as they are, without writing them all to the log first.
  admin.executa(fmt::format("CREATE DATABASE {} TEMPLATE {} STRATEGY FILE_COPY", copy, plant));
  database::plant::defineUsuarioServidor(address(copy), {}, login.user, login.password);
  // The benchmarks set their rows up (the service row, clearing the cycles' registrations)
  // through the station's login, as on the plant folder.
  database::postgres::PgLink(address(copy), {})
      .executa("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
               "vorta, vorta_pec, vorta_ven, vorta_pcp, vorta_mat, vorta_fis, vorta_fro TO vorta_user");
  prepared_.insert(documents);
  std::cerr << fmt::format("writable copy of the server plant made in {:.1f} s\n",
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

std::string BenchServer::plant(int documents) {
  prepare(documents);
  return address(plantDatabase(documents));
}

std::string BenchServer::writablePlant(int documents) {
  prepare(documents);
  return address(runDatabase(documents));
}

std::unique_ptr<database::Connection> BenchServer::connect(const std::string& address, int documents, int company) {
  const FolderLogin login = loginOf(documents);
  auto c = std::make_unique<database::Connection>();
  c->setDatabase(address);
  c->setUserName(database::plant::nomeDoLoginServidor(login.user));
  c->setPassword(login.password);
  c->setRolePassword(login.rolePassword);
  c->setParam("DEFAULT COMPANY", std::to_string(company));
  c->open();
  return c;
}

} // namespace pcr1::bench
