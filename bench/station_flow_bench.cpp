// Scan-to-ready: a reader delivers an ear tag in the ear-tag step and the station shows the
// animal (document lookup, duplicate checks, pre-slaughter list, pen registration, rules,
// colours), on demo plants with a year of registrations. Full 15-digit numbers and six-character
// short codes, on 20,000 and 2,000,000 documents; on the server database (BenchServer.h), the same
// scans on its copy of the 2,000,000-document plant over the Unix socket, timed on the wall clock
// (the server's work is not the process's CPU time). Counter median_ms: the median scan's wall time.

#include "BenchPlants.h"
#include "BenchServer.h"
#include "Guarded.h"

#include "database/Query.h"
#include "station/ScriptedDialogs.h"
#include "station/TF_PontoControleRastreabilidade1.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace pcr1;

struct NoHost : station::StationHost {
  void ProcessMessages() override {}
  void Beep() override {}
  void TimerChanged(const std::string&) override {}
  void Hide() override {}
};

struct Station {
  std::unique_ptr<database::Connection> db;
  station::ScriptedDialogs dialogs;
  NoHost host;
  std::unique_ptr<station::TF_PontoControleRastreabilidade1> form;
  std::vector<std::string> numeros; // unslaughtered documents of the lot in progress
};

enum class Engine { Embedded, Server };

// Null when the engine cannot run here (no server).
Station* stationOf(int documents, Engine engine) {
  static std::map<std::pair<int, Engine>, std::unique_ptr<Station>> stations;
  auto& slot = stations[{documents, engine}];
  if (slot) return slot.get();
  bench::BenchServer* server = engine == Engine::Server ? bench::BenchServer::get() : nullptr;
  if (engine == Engine::Server && server == nullptr) return nullptr;
  slot = std::make_unique<Station>();
  Station& s = *slot;
  setenv("ClientName", bench::kBenchWorkstation, 1);
  s.db = server != nullptr ? server->connect(server->plant(documents), documents)
                           : bench::connectBenchPlant(bench::benchPlant(documents));
  s.form = std::make_unique<station::TF_PontoControleRastreabilidade1>(*s.db, s.dialogs, s.host);
  s.form->FormShow();
  // The demo's slaughter day, and its lot from the schedule.
  s.form->SetText(s.form->edtDataAbate, bench::kBenchDay.toBr());
  s.form->operacaoTela.atalhoAcionado = station::VK_F3;
  s.form->ExecutaPasso();
  database::Query q(*s.db,
                    "SELECT D.NUMERO_DIA FROM VORTA_PEC.DIA D\n"
                    "  JOIN VORTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA\n"
                    "  JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
                    "  JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO\n"
                    " WHERE C.ID_LOTE_ABATE = :LOTE AND LENGTH(D.NUMERO_DIA) = 15\n"
                    "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)\n"
                    " LIMIT 200");
  q.bind("LOTE", s.form->RegistroAbate.idLoteAbate).open();
  for (; !q.eof(); q.next()) s.numeros.push_back(q.field(0).asText());
  return &s;
}

void scanToReadyRun(benchmark::State& state, bool codigoCurto, Engine engine) {
  Station* estacao = stationOf(static_cast<int>(state.range(0)), engine);
  if (estacao == nullptr) {
    state.SkipWithError("no server database here");
    return;
  }
  Station& s = *estacao;
  if (s.numeros.empty()) {
    state.SkipWithError("no unslaughtered document in the day's lot");
    return;
  }
  std::size_t i = 0;
  int lidos = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const std::string& numero = s.numeros[i++ % s.numeros.size()];
    const std::string lido = codigoCurto ? numero.substr(9, 6) : numero;
    const auto inicio = std::chrono::steady_clock::now();
    s.form->operacaoTela.atalhoAcionado = station::VK_F2;
    s.form->ComDataPacketPacket(lido);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    lidos += s.form->operacaoTela.leuBrinco ? 1 : 0;
  }
  state.counters["accepted"] = benchmark::Counter(lidos, benchmark::Counter::kAvgIterations);
  if (ms.empty()) return;
  std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
}

void scanToReady(benchmark::State& state, bool codigoCurto, Engine engine = Engine::Embedded) {
  bench::guarded(state, [&] { scanToReadyRun(state, codigoCurto, engine); });
}

void ScanToReadyNumber(benchmark::State& state) { scanToReady(state, false); }
void ScanToReadyShortCode(benchmark::State& state) { scanToReady(state, true); }

BENCHMARK(ScanToReadyNumber)->Arg(20'000)->Arg(2'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScanToReadyShortCode)->Arg(20'000)->Arg(2'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scanToReady, server, false, Engine::Server)
    ->Name("ScanToReadyNumber/server")
    ->Arg(2'000'000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
