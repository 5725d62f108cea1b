// The whole animal cycle at the first control point, on the bench plants (a year of
// registrations behind 20,000 and 2,000,000 documents): the reader delivers the ear tag, the
// sex and age steps and the confirmation code; the confirmation registers the animal with its
// anomaly-history rows, reports the correlation to the service stand-in on loopback, prints
// the identification label to a file port and prepares the next animal. Company 2 is the
// station's company: it identifies animals by printed label, chooses its lot by hand and marks
// a disagreement with the document by activating the field, so the sex and age steps record the
// animal as differing from its document (two history rows). The lot is a traced one of the
// bench day whose destination disqualifies for the document's motives.
//
// StationCycle runs with the service row in the plant; StationCycleNoService without it (the
// row is deleted, and the window is opened without it, as the station probes for the service
// when it opens).
//
// Every confirmation commits durably, so each run works on copies of the cached plants (the
// cache itself is never written), made in a temporary folder: $PCR1_BENCH_CYCLE_DIR, or the
// system's. Point it at a tmpfs folder (/dev/shm) to see the cycle without the disk's flush.
// When a lot's documents are used up, the cycle's registrations are deleted with the timers
// stopped and the documents read again.
//
// On the server database (BenchServer.h) the cycle runs on the run's writable copy of the
// 2,000,000-document plant, over the Unix socket with durable commits: StationCycle/server with
// one station, StationCycleFour/server with four stations (threads, a connection each) confirming
// back to back on the same lot, each its own share of the documents, three rounds through it.
//
// Goals (lookup_bench.cpp checks them): a cycle's process time under 2 ms with the correlation
// and under 1 ms without; 2,000,000 documents at most 1.5 x the time at 20,000; on the server, a
// median cycle at most 1.5 x the embedded one's, and with four stations at most 2 x one
// station's; the day's 10,000th animal at most 1.2 x its 100th. Counters: median_ms and max_ms,
// the wall time of the cycles; user_ms and system_ms, the process time of one cycle;
// history_rows per cycle.

#include "BenchPlants.h"
#include "BenchServer.h"
#include "Guarded.h"

#include "database/Query.h"
#include "database/Settings.h"
#include "database/SharedHelpers.h"
#include "database/plant/DemoPlant.h"
#include "database/postgres/PgLink.h"
#include "ecotrace-standin/EcoTraceStandin.h"
#include "station/ScriptedDialogs.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace {

namespace fs = std::filesystem;
using namespace pcr1;

constexpr int kEmpresa = 2;
constexpr int kLarge = 2'000'000;
constexpr int kStations = 4;
// Cycles each of the four stations runs (fewer when the lot has fewer documents).
constexpr std::size_t kCyclesPerStation = 60;
// The station of the day-scale benchmark, opened afresh for each point of the day.
constexpr int kDayScaleStation = 10;

enum class Engine { Embedded, Server };

struct NoHost : station::StationHost {
  void ProcessMessages() override {}
  void Beep() override {}
  void TimerChanged(const std::string&) override {}
  void Hide() override {}
};

// The folder the copies go to, removed with everything in it when the run ends.
struct WorkFolder {
  fs::path dir;
  WorkFolder() {
    const char* base = std::getenv("PCR1_BENCH_CYCLE_DIR");
    std::string pattern =
        ((base != nullptr && *base != '\0') ? fs::path(base) : fs::temp_directory_path()) / "pcr1-bench-cycle-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

struct Station {
  std::unique_ptr<database::Connection> db;
  station::ScriptedDialogs dialogs;
  NoHost host;
  std::unique_ptr<station::TF_PontoControleRastreabilidade1> form;
};

// One size's copy of the bench plant, its lot, its documents and a station per variant.
struct CyclePlant {
  fs::path dir;       // the copy's folder; on the server, its settings and printer ports only
  std::string server; // the server copy's address, or empty
  int documents = 0;
  std::unique_ptr<database::Connection> admin;
  std::vector<std::pair<std::string, database::Value>> serviceRow; // the service row, column by column
  double lot = 0;
  std::vector<std::string> numbers; // the lot's documents, none registered at the start
  std::size_t next = 0;
  database::Value lastDemoRegistration;                              // registrations above it are the cycle's
  std::map<std::pair<bool, int>, std::unique_ptr<Station>> stations; // by service variant and number

  std::unique_ptr<database::Connection> connect() const {
    if (server.empty()) return bench::connectBenchPlant(dir, kEmpresa);
    return bench::BenchServer::get()->connect(server, documents, kEmpresa);
  }

  ~CyclePlant() {
    stations.clear();
    admin.reset();
  }

  void exec(const std::string& sql) { database::Query(*admin, sql).execSql(); }

  void setService(bool present) {
    database::Query q(*admin, "SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_API WHERE NOME = 'ECOTRACE'");
    const bool found = q.open().field(0).asInteger() > 0;
    if (found == present) return;
    if (!present) {
      exec("DELETE FROM VORTA_MAT.INTEGRACAO_API WHERE NOME = 'ECOTRACE'");
      return;
    }
    std::string columns, values;
    for (const auto& [name, value] : serviceRow) {
      columns += (columns.empty() ? "" : ", ") + name;
      values += (values.empty() ? ":" : ", :") + name;
    }
    database::Query insert(*admin,
                           fmt::format("INSERT INTO VORTA_MAT.INTEGRACAO_API ({}) VALUES ({})", columns, values));
    for (const auto& [name, value] : serviceRow) insert.bind(name, value);
    insert.execSql();
  }

  // The cycle's registrations and their history go; the lot's documents can be read again.
  // Returns the registrations and history rows removed.
  std::pair<long long, long long> reset() {
    const auto count = [&](const char* table) {
      database::Query q(*admin, fmt::format("SELECT COUNT(*) FROM VORTA_PEC.{} WHERE ID_REGISTRO_ABATE > :ID", table));
      return q.bind("ID", lastDemoRegistration).open().field(0).asInteger();
    };
    const long long registrations = count("REGISTRO_ABATE"), history = count("HISTORICO_ANOMALIA");
    for (const char* table : {"HISTORICO_ANOMALIA", "REGISTRO_ABATE"})
      database::Query(*admin, fmt::format("DELETE FROM VORTA_PEC.{} WHERE ID_REGISTRO_ABATE > :ID", table))
          .bind("ID", lastDemoRegistration)
          .execSql();
    next = 0;
    for (auto& [service, s] : stations) {
      s->form->RecarregaLote();
      s->form->operacaoTela.atalhoAcionado = station::VK_F2;
    }
    return {registrations, history};
  }
};

struct Bench {
  WorkFolder work;
  std::unique_ptr<standin::EcoTraceStandin> service;
  std::map<std::pair<int, Engine>, std::unique_ptr<CyclePlant>> plants;

  Bench() {
    standin::StandinConfig config;
    config.port = 0;
    service = std::make_unique<standin::EcoTraceStandin>(config);
    service->start();
  }
  ~Bench() {
    plants.clear();
    service->stop();
  }
};

// A copy of the cached plant folder with its own settings and login file (label ports write into
// its printer folder), on disk before the first cycle: the first commit would otherwise wait
// for the whole copy.
void copyFolder(const fs::path& source, const fs::path& dir, const std::string& rolePassword) {
  fs::copy(source, dir, fs::copy_options::recursive);
  for (const auto& f : fs::directory_iterator(dir)) {
    if (!f.is_regular_file()) continue;
    const int fd = ::open(f.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + f.path().string());
    ::close(fd);
  }
  database::plant::writePlantSettings(dir, rolePassword, true);
  const auto login = bench::readConnectionFile(source / "demo.conn");
  database::plant::writeConnectionFile(dir / "demo.conn", dir, login.at("USER NAME"), login.at("PASSWORD"), 1);
}

Bench& bench() {
  static Bench b;
  return b;
}

// Null when the engine cannot run here (no server).
CyclePlant* plantOf(int documents, Engine engine = Engine::Embedded) {
  Bench& b = bench();
  bench::BenchServer* server = engine == Engine::Server ? bench::BenchServer::get() : nullptr;
  if (engine == Engine::Server && server == nullptr) return nullptr;
  auto& slot = b.plants[{documents, engine}];
  if (slot) return slot.get();
  const fs::path source = bench::benchPlant(documents);
  auto p = std::make_unique<CyclePlant>();
  p->documents = documents;
  const auto rolePassword = database::Settings::loadFile(source / "pcr1.conf").rolePassword.value();
  if (server != nullptr) {
    p->server = server->writablePlant(documents);
    p->dir = b.work.dir / fmt::format("server-{}", documents);
    fs::create_directories(p->dir);
    database::plant::writePlantSettings(p->dir, rolePassword, true);
  } else {
    p->dir = b.work.dir / fmt::format("demo-{}", documents);
    copyFolder(source, p->dir, rolePassword);
  }
  setenv("ClientName", bench::kBenchWorkstation, 1);
  p->admin = p->connect();

  database::Query(*p->admin, "UPDATE VORTA_MAT.INTEGRACAO_API SET URL = :URL WHERE NOME = 'ECOTRACE'")
      .bindText("URL", b.service->baseUrl())
      .execSql();
  {
    database::Query q(*p->admin, "SELECT * FROM VORTA_MAT.INTEGRACAO_API WHERE NOME = 'ECOTRACE'");
    q.open();
    for (int c = 0; c < q.fieldCount(); ++c) p->serviceRow.emplace_back(q.fieldName(c), q.field(c));
  }
  {
    database::Query q(*p->admin, "SELECT MAX(ID_REGISTRO_ABATE) FROM VORTA_PEC.REGISTRO_ABATE");
    p->lastDemoRegistration = q.open().field(0);
  }

  // The company's traced lot of the bench day with the most documents still to slaughter,
  // kept at its own destination (one that disqualifies for the document's motives), whose
  // order names its owner and property (the correlation reports them).
  {
    database::Query q(*p->admin,
                      "SELECT L.ID_LOTE_ABATE, COUNT(*) N FROM VORTA_PEC.LOTE_ABATE L\n"
                      "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
                      "  JOIN VORTA_PEC.GTA G ON G.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
                      "  JOIN VORTA_PEC.DIA D ON D.ID_GTA = G.ID_GTA\n"
                      " WHERE O.CODIGO_EMPRESA = :EMPRESA AND L.DATA = :DATA AND L.RASTREADO = 1\n"
                      "   AND L.ID_DESTINO_REBAIXADO IS NULL AND L.ID_DESTINO_ABATE IN\n"
                      "       (SELECT M.ID_DESTINO_ABATE FROM VORTA_PEC.DESTINO_ABATE_MOTIVO M\n"
                      "         WHERE M.MOTIVO_DESCLASSIFICACAO = 'B#D.I.A.' AND M.DESCLASSIFICA = 1)\n"
                      "   AND O.ID_ENTIDADE_PROPRIETARIO IS NOT NULL AND O.ID_PROPRIEDADE_RURAL IS NOT NULL\n"
                      "   AND LENGTH(D.NUMERO_DIA) = 15\n"
                      "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)\n"
                      " GROUP BY L.ID_LOTE_ABATE\n"
                      " ORDER BY N DESC, L.ID_LOTE_ABATE\n"
                      " LIMIT 1");
    q.bindInteger("EMPRESA", kEmpresa).bindDate("DATA", bench::kBenchDay).open();
    if (q.eof()) throw std::runtime_error("no traced lot of company 2 on the bench day in " + p->dir.string());
    p->lot = q.field(0).asFloat();
  }
  {
    database::Query q(*p->admin,
                      "SELECT D.NUMERO_DIA FROM VORTA_PEC.DIA D\n"
                      "  JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
                      " WHERE G.ID_LOTE_ABATE = :LOTE AND LENGTH(D.NUMERO_DIA) = 15\n"
                      "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)\n"
                      " ORDER BY D.ID_DIA");
    q.bindFloat("LOTE", p->lot).open();
    for (; !q.eof(); q.next()) p->numbers.push_back(q.field(0).asText());
  }
  slot = std::move(p);
  return slot.get();
}

// The station of that variant (and number, for several on one plant), opened with the service
// row present or not, on the lot.
Station& stationOf(CyclePlant& p, bool service, int number = 0) {
  auto& slot = p.stations[{service, number}];
  if (slot) return *slot;
  p.setService(service);
  auto s = std::make_unique<Station>();
  s->db = p.connect();
  s->form = std::make_unique<station::TF_PontoControleRastreabilidade1>(*s->db, s->dialogs, s->host);
  s->form->FormShow();
  s->form->SetText(s->form->edtDataAbate, bench::kBenchDay.toBr());
  s->dialogs.queueAnswer(fmt::format("{}", static_cast<long long>(p.lot)));
  s->form->operacaoTela.atalhoAcionado = station::VK_F3;
  s->form->ExecutaPasso();
  slot = std::move(s);
  return *slot;
}

// The process's user and system processor time so far, in milliseconds.
std::pair<double, double> processTimes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  return {ms(u.ru_utime), ms(u.ru_stime)};
}

// The server's flushes of its log so far (each durable commit is one), or nothing on a folder
// plant or when the statistics cannot be read. The reset's deletes between lots count too.
std::optional<long long> walSyncs(CyclePlant& p) {
  if (p.server.empty()) return std::nullopt;
  try {
    database::Query q(*p.admin, "SELECT wal_sync FROM pg_stat_wal");
    return q.open().field(0).asInteger();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// One animal through the station (ear tag, sex, age, confirmation code) and what it took: the
// wall time and the process's user and system time. False, with the run failed, when the
// station did not confirm it.
struct CycleTimes {
  std::vector<double> ms;
  double userMs = 0, systemMs = 0;

  bool cycle(station::TF_PontoControleRastreabilidade1& f, const std::string& earTag, benchmark::State& state) {
    const auto [user0, system0] = processTimes();
    const auto start = std::chrono::steady_clock::now();
    f.ComDataPacketPacket(earTag);
    f.ComDataPacketPacket("F5");
    f.ComDataPacketPacket("F6");
    f.ComDataPacketPacket("900000");
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    const auto [user1, system1] = processTimes();
    userMs += user1 - user0;
    systemMs += system1 - system0;
    if (f.lblMensagem.caption == "CONFIRMADO!") return true;
    state.SkipWithError(
        fmt::format("not confirmed: {} {}", f.lblMensagem.caption, f.lblMensagemTecnica.caption).c_str());
    return false;
  }
};

// Points PCR1_CONFIG at a copy's settings for one run, and back.
class ConfigFor {
public:
  explicit ConfigFor(const fs::path& file) {
    if (const char* old = std::getenv("PCR1_CONFIG")) previous_ = old;
    setenv("PCR1_CONFIG", file.c_str(), 1);
  }
  ~ConfigFor() {
    if (previous_)
      setenv("PCR1_CONFIG", previous_->c_str(), 1);
    else
      unsetenv("PCR1_CONFIG");
  }
  ConfigFor(const ConfigFor&) = delete;
  ConfigFor& operator=(const ConfigFor&) = delete;

private:
  std::optional<std::string> previous_;
};

void cycleRun(benchmark::State& state, bool service, Engine engine) {
  const int documents = static_cast<int>(state.range(0));
  CyclePlant* plant = plantOf(documents, engine);
  if (plant == nullptr) {
    state.SkipWithError("no server database here");
    return;
  }
  CyclePlant& p = *plant;
  const ConfigFor config(p.dir / "pcr1.conf");
  Station& s = stationOf(p, service);
  auto& f = *s.form;
  p.setService(service);
  if (f.Q_TestaMetodo.Found != service) {
    state.SkipWithError("the station's service probe does not match the variant");
    return;
  }
  if (!f.operacaoTela.selecionouLoteAbate || p.numbers.empty()) {
    state.SkipWithError("no lot with documents selected");
    return;
  }
  p.reset();
  const fs::path label = p.dir / "printer" / "TSPRN.txt";
  fs::remove(label);

  CycleTimes times;
  auto& ms = times.ms;
  long long registrations = 0, history = 0;
  const auto walSyncs0 = walSyncs(p);
  for (auto _ : state) {
    if (p.next == p.numbers.size()) {
      state.PauseTiming();
      const auto [r, h] = p.reset();
      registrations += r;
      history += h;
      state.ResumeTiming();
    }
    if (!times.cycle(f, p.numbers[p.next++], state)) break;
  }
  const auto [r, h] = p.reset();
  registrations += r;
  history += h;
  if (ms.empty()) return;
  std::error_code ec;
  if (fs::file_size(label, ec) == 0 || ec) state.SkipWithError("no identification label reached its port");
  // One correlation per confirmation with the service, none without it.
  if (bench().service->requests("/abate/correlacionamento").size() != (service ? ms.size() : 0))
    state.SkipWithError("the service did not get one correlation per cycle");
  bench().service->clearRequests();

  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
  state.counters["user_ms"] = times.userMs / static_cast<double>(ms.size());
  state.counters["system_ms"] = times.systemMs / static_cast<double>(ms.size());
  if (const auto walSyncs1 = walSyncs(p); walSyncs0 && walSyncs1)
    state.counters["server_flushes"] = static_cast<double>(*walSyncs1 - *walSyncs0) / static_cast<double>(ms.size());
  state.counters["history_rows"] =
      registrations > 0 ? static_cast<double>(history) / static_cast<double>(registrations) : 0.0;
  state.SetLabel(fmt::format("median {:.2f} ms", ms[ms.size() / 2]));
}

void cycle(benchmark::State& state, bool service, Engine engine = Engine::Embedded) {
  bench::guarded(state, [&] { cycleRun(state, service, engine); });
}

void StationCycle(benchmark::State& state) { cycle(state, true); }
void StationCycleNoService(benchmark::State& state) { cycle(state, false); }

// Four stations on the server confirming back to back: each its own connection and thread,
// started together, each through its share of the lot (every fourth document). The cycles'
// wall times, all stations together, give median_ms and max_ms.
void stationCycleFourRun(benchmark::State& state) {
  CyclePlant* plant = plantOf(static_cast<int>(state.range(0)), Engine::Server);
  if (plant == nullptr) {
    state.SkipWithError("no server database here");
    return;
  }
  CyclePlant& p = *plant;
  const ConfigFor config(p.dir / "pcr1.conf");
  std::vector<Station*> stations;
  for (int i = 0; i < kStations; ++i) stations.push_back(&stationOf(p, true, i));
  p.setService(true);
  p.reset();
  const std::size_t cycles = std::min(kCyclesPerStation, p.numbers.size() / kStations);
  if (cycles == 0 || !stations.front()->form->operacaoTela.selecionouLoteAbate) {
    state.SkipWithError("no lot with documents selected");
    return;
  }
  bench().service->clearRequests();

  std::vector<std::vector<double>> ms(kStations);
  std::vector<std::string> failures(kStations);
  long long registrations = 0, history = 0;
  for (auto _ : state) {
    std::barrier start(kStations);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStations; ++i)
      threads.emplace_back([&, i] {
        auto& f = *stations[static_cast<std::size_t>(i)]->form;
        auto& times = ms[static_cast<std::size_t>(i)];
        start.arrive_and_wait();
        for (std::size_t k = 0; k < cycles; ++k) {
          const auto begin = std::chrono::steady_clock::now();
          f.ComDataPacketPacket(p.numbers[k * kStations + static_cast<std::size_t>(i)]);
          f.ComDataPacketPacket("F5");
          f.ComDataPacketPacket("F6");
          f.ComDataPacketPacket("900000");
          times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
          if (f.lblMensagem.caption != "CONFIRMADO!") {
            failures[static_cast<std::size_t>(i)] = fmt::format("station {} not confirmed: {} {}", i + 1,
                                                                f.lblMensagem.caption, f.lblMensagemTecnica.caption);
            return;
          }
        }
      });
    for (auto& t : threads) t.join();
    state.PauseTiming();
    const auto [r, h] = p.reset();
    registrations += r;
    history += h;
    state.ResumeTiming();
  }
  for (const auto& failure : failures)
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      return;
    }
  std::vector<double> all;
  for (const auto& times : ms) all.insert(all.end(), times.begin(), times.end());
  if (static_cast<long long>(all.size()) != registrations) {
    state.SkipWithError("the stations' registrations do not match their confirmations");
    return;
  }
  if (bench().service->requests("/abate/correlacionamento").size() != all.size())
    state.SkipWithError("the service did not get one correlation per cycle");
  bench().service->clearRequests();
  std::sort(all.begin(), all.end());
  state.counters["median_ms"] = all[all.size() / 2];
  state.counters["max_ms"] = all.back();
  state.counters["cycles"] = static_cast<double>(all.size());
  state.counters["history_rows"] = static_cast<double>(history) / static_cast<double>(registrations);
  state.SetLabel(fmt::format("median {:.2f} ms", all[all.size() / 2]));
}

void StationCycleFour(benchmark::State& state) {
  bench::guarded(state, [&] { stationCycleFourRun(state); });
}

// One day filling up: the cycle of StationCycle at the day's 100th and at its 10,000th
// registration of the company, on the single-day plant (kOneDayDocuments), with the station's
// generated-sequences grid shown. The registrations before the measured ones are written
// straight into the plant as copies of one of the day's own (with its history rows) for the
// company, spread
// over the company's other lots of the day in schedule order and numbered 1, 2, ... so that
// both points have the same lots and the same mix; the measured cycles then read their
// documents on the bench lot. Besides the cycle, the schedule steps the station runs for every
// animal when the lot follows the schedule (SelecionaLoteEscala and CalculaSequenciaAbate) are
// timed at the same point (schedule_ms). Goal: the 10,000th at most 1.2 x the 100th.
constexpr std::size_t kDayScaleCycles = 30;

// Registrations of the company on the bench day.
long long dayRegistrations(CyclePlant& p) {
  database::Query q(*p.admin, "SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = :E AND "
                              "DATA_ABATE = :D");
  return q.bindInteger("E", kEmpresa).bindDate("D", bench::kBenchDay).open().field(0).asInteger();
}

// Writes registrations until the company's day holds `total`, in one transaction.
void fillDay(CyclePlant& p, long long total) {
  long long have = dayRegistrations(p);
  if (have >= total) return;
  database::Connection& db = *p.admin;
  std::vector<std::string> columns;
  database::Value model;
  {
    database::Query q(db, "SELECT * FROM VORTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :D "
                          "AND ID_IDADE IS NOT NULL ORDER BY ID_REGISTRO_ABATE");
    q.bindDate("D", bench::kBenchDay).open();
    if (q.eof()) throw std::runtime_error("no registration of the bench day to copy");
    model = q.field("ID_REGISTRO_ABATE");
    for (int c = 0; c < q.fieldCount(); ++c) columns.push_back(q.fieldName(c));
  }
  // The company's lots of the day in schedule order with their heads, the bench lot left out.
  std::vector<std::pair<database::Value, long long>> lots;
  {
    database::Query q(db, "SELECT L.ID_LOTE_ABATE, SUM(C.QUANTIDADE) N FROM VORTA_PEC.LOTE_ABATE L\n"
                          "  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
                          "  JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE\n"
                          " WHERE O.CODIGO_EMPRESA = :E AND L.DATA = :D AND L.ID_LOTE_ABATE <> :LOTE\n"
                          " GROUP BY L.ID_LOTE_ABATE, L.SEQUENCIA ORDER BY L.SEQUENCIA, L.ID_LOTE_ABATE");
    q.bindInteger("E", kEmpresa).bindDate("D", bench::kBenchDay).bindFloat("LOTE", p.lot).open();
    for (; !q.eof(); q.next()) lots.emplace_back(q.field(0), q.field(1).asInteger());
  }
  std::string names, values;
  for (const auto& c : columns) {
    names += (names.empty() ? "" : ", ") + c;
    const bool replaced = c == "ID_REGISTRO_ABATE" || c == "SEQUENCIA_ABATE" || c == "ID_LOTE_ABATE" ||
                          c == "NUMERO_BRINCO" || c == "ID_DIA" || c == "CRACHA" || c == "TAG_RFID" ||
                          c == "CODIGO_EMPRESA";
    values += (values.empty() ? "" : ", ") + (replaced ? ":" + c : "R." + c);
  }
  const std::string insert = fmt::format("INSERT INTO VORTA_PEC.REGISTRO_ABATE ({}) SELECT {} FROM "
                                         "VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = :MODELO",
                                         names, values);
  const std::string history =
      "INSERT INTO VORTA_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO,\n"
      "  MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)\n"
      "SELECT NEXTVAL('VORTA_PEC.SQ_HISTORICO_ANOMALIA'), :ID, H.RESULTADO_CLASSIFICACAO, H.MOTIVO_DESCLASSIFICACAO,\n"
      "       H.PONTO_CONTROLE FROM VORTA_PEC.HISTORICO_ANOMALIA H WHERE H.ID_REGISTRO_ABATE = :MODELO";
  db.begin();
  std::size_t lot = 0;
  long long inLot = 0;
  while (have < total) {
    while (lot < lots.size() && inLot >= lots[lot].second) {
      ++lot;
      inLot = 0;
    }
    if (lot == lots.size()) throw std::runtime_error("the bench day's lots hold too few heads");
    ++inLot;
    ++have;
    const double id = database::ProximoSequencial(db, "VORTA_PEC.SQ_REGISTRO_ABATE");
    database::Query(db, insert)
        .bindFloat("ID_REGISTRO_ABATE", id)
        .bindInteger("SEQUENCIA_ABATE", have)
        .bind("ID_LOTE_ABATE", lots[lot].first)
        .bindText("NUMERO_BRINCO", fmt::format("DIA{:07}", have))
        .bindNull("ID_DIA")
        .bindNull("CRACHA")
        .bindNull("TAG_RFID")
        .bindInteger("CODIGO_EMPRESA", kEmpresa)
        .bind("MODELO", model)
        .execSql();
    database::Query(db, history).bindFloat("ID", id).bind("MODELO", model).execSql();
  }
  db.commit();
}

void dayScaleRun(benchmark::State& state, Engine engine) {
  const long long position = state.range(0);
  CyclePlant* plant = plantOf(bench::kOneDayDocuments, engine);
  if (plant == nullptr) {
    state.SkipWithError("no server database here");
    return;
  }
  CyclePlant& p = *plant;
  const ConfigFor config(p.dir / "pcr1.conf");
  p.setService(true);
  p.reset();
  if (p.numbers.size() < kDayScaleCycles) {
    state.SkipWithError("the bench lot has too few documents");
    return;
  }
  fillDay(p, position - 1);
  // The server's autovacuum brings the planner's statistics up to date within a minute of so
  // large a change; the benchmark does not wait for it.
  if (!p.server.empty()) database::postgres::PgLink(p.server, {}).executa("ANALYZE");
  // A station opened on the filled day, as one running since the morning shows it.
  p.stations.erase({true, kDayScaleStation});
  Station& s = stationOf(p, true, kDayScaleStation);
  auto& f = *s.form;
  if (!f.pnlSequenciaGerada.visible || static_cast<long long>(f.grdSequenciaGerada.rows.size()) < position - 1) {
    state.SkipWithError("the station does not show the day's generated sequences");
    return;
  }
  CycleTimes times;
  auto& ms = times.ms;
  const auto walSyncs0 = walSyncs(p);
  for (auto _ : state) {
    if (!times.cycle(f, p.numbers[p.next++], state)) break;
  }
  // The schedule's steps at the same point of the day.
  std::vector<double> schedule, sequence;
  for (std::size_t i = 0; i < kDayScaleCycles; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f.SelecionaLoteEscala();
    const auto chosen = std::chrono::steady_clock::now();
    f.CalculaSequenciaAbate();
    const auto end = std::chrono::steady_clock::now();
    schedule.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    sequence.push_back(std::chrono::duration<double, std::milli>(end - chosen).count());
  }
  const auto walSyncs1 = walSyncs(p);
  p.stations.erase({true, kDayScaleStation});
  bench().service->clearRequests();
  p.reset();
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::sort(schedule.begin(), schedule.end());
  std::sort(sequence.begin(), sequence.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["sequence_ms"] = sequence[sequence.size() / 2];
  if (walSyncs0 && walSyncs1)
    state.counters["server_flushes"] = static_cast<double>(*walSyncs1 - *walSyncs0) / static_cast<double>(ms.size());
  state.counters["max_ms"] = ms.back();
  state.counters["user_ms"] = times.userMs / static_cast<double>(ms.size());
  state.counters["system_ms"] = times.systemMs / static_cast<double>(ms.size());
  state.counters["schedule_ms"] = schedule[schedule.size() / 2];
  state.SetLabel(fmt::format("median {:.2f} ms, schedule {:.2f} ms", ms[ms.size() / 2], schedule[schedule.size() / 2]));
}

void dayScale(benchmark::State& state, Engine engine) {
  bench::guarded(state, [&] { dayScaleRun(state, engine); });
}

// One write of a page and its flush, as many times as a cycle flushes, in the folder the cycle
// benchmarks' plants are copied to: the disk's own price for a cycle's durability, beside it in
// the same run (the argument is the number of flushes; docs/decisions.md, "A day at plant scale", gives the count).
void RawFlushes(benchmark::State& state) {
  const fs::path file = bench().work.dir / "raw-flush";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot open a file in the work folder");
    return;
  }
  std::vector<char> page(4096, 'x');
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < state.range(0); ++i) {
      page[0] = static_cast<char>(i);
      if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i % 8) * 4096) < 0 || ::fdatasync(fd) != 0) {
        state.SkipWithError("write or flush failed");
        break;
      }
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  ::close(fd);
  fs::remove(file);
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
}

// Process CPU time, so the stand-in's share of the correlation counts; the wall time of a
// cycle, the disk's flush included, is in median_ms.
BENCHMARK(StationCycle)
    ->Arg(20'000)
    ->Arg(2'000'000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(StationCycleNoService)
    ->Arg(20'000)
    ->Arg(2'000'000)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// On the server the wall time is the measure: the server's work is not the process's CPU time.
BENCHMARK_CAPTURE(cycle, server, true, Engine::Server)
    ->Name("StationCycle/server")
    ->Arg(kLarge)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dayScale, embedded, Engine::Embedded)
    ->Name("DayScale")
    ->Arg(100)
    ->Arg(10'000)
    ->Iterations(kDayScaleCycles)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dayScale, server, Engine::Server)
    ->Name("DayScale/server")
    ->Arg(100)
    ->Arg(10'000)
    ->Iterations(kDayScaleCycles)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// The embedded cycle's flushes: 7 without the correlation's log row, 11 with it.
BENCHMARK(RawFlushes)->Arg(7)->Arg(11)->Iterations(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(StationCycleFour)
    ->Name("StationCycleFour/server")
    ->Arg(kLarge)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
