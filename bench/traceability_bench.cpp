// The correlation of one registration against the service stand-in on loopback, as the
// confirmation runs it: the report's statement, login, send and the integration-log row (written
// when the registration's transaction ends). Goal: median under 3 ms.
//
// Also the worst cases the operator can meet: a service that refuses connections and one that
// accepts and never answers. Both must stay within three attempts of 1000 ms time-outs.
//
// Counters: median_ms and max_ms over the iterations of each benchmark.

#include "ecotrace-standin/EcoTraceStandin.h"
#include "traceability/EnviaCorrelacionamentoEcoTrace.h"

#include "database/Connection.h"
#include "database/Query.h"
#include "database/plant/Plant.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {

namespace fs = std::filesystem;
using namespace pcr1;

constexpr int kEmpresa = 1;
constexpr int kLote = 1;
constexpr int kRegistro = 3;

// A listening loopback socket; with `accepting` false, connections wait in the backlog unanswered.
struct Listener {
  int fd = -1;
  int port = 0;
  explicit Listener(int backlog) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0)
      throw std::runtime_error("cannot listen on loopback");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~Listener() { ::close(fd); }
};

class BenchPlant {
public:
  BenchPlant() {
    std::string pattern = (fs::temp_directory_path() / "pcr1-trace-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    const fs::path conf = root_ / "pcr1.conf";
    std::ofstream(conf) << "[traceability]\n";
    ::setenv("PCR1_CONFIG", conf.c_str(), 1);

    database::plant::InitOptions options;
    options.rolePassword = "BENCHROLEPASSWORD0123456789AB";
    options.userName = "BENCH";
    options.password = "bench";
    options.hashIterations = 1000;
    database::plant::createPlant(root_ / "plant", options);
    connection.setDatabase((root_ / "plant").string());
    connection.setUserName("BENCH");
    connection.setPassword("bench");
    connection.setRolePassword(options.rolePassword);
    connection.setParam("DEFAULT COMPANY", std::to_string(kEmpresa));
    connection.open();

    standin.start();
    fill();
  }
  ~BenchPlant() {
    standin.stop();
    connection.close();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  void setServiceUrl(const std::string& url) {
    database::Query(connection, "UPDATE VORTA_MAT.INTEGRACAO_API SET URL = :URL").bindText("URL", url).execSql();
  }

  database::Connection connection;
  standin::EcoTraceStandin standin{[] {
    standin::StandinConfig config;
    config.port = 0;
    return config;
  }()};

private:
  void exec(const std::string& sql) { database::Query(connection, sql).execSql(); }

  void fill() {
    exec("INSERT INTO VORTA_FIS.EMPRESA (CODIGO_EMPRESA, CGC) VALUES (1, '12.345.678/0001-90')");
    exec("INSERT INTO VORTA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CNPJ_PROPRIEDADE, "
         "INSCRICAO_PRODUTOR) VALUES (1, 'FAZENDA BOA VISTA', '11222333000144', '123456')");
    exec("INSERT INTO VORTA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (1, 'PECUARISTA', '98765432100')");
    exec("INSERT INTO VORTA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_ABATE, "
         "ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL) VALUES (57, 1, '2024-03-15 00:00:00', 1, 1)");
    exec("INSERT INTO VORTA_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_ORDEM_COMPRA_GADO, "
         "NUMERO_NOTA_FISCAL_PRODUTOR) VALUES (1, 57, '1001')");
    exec("INSERT INTO VORTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, DATA, SEQUENCIA) "
         "VALUES (1, 57, '2024-03-15 00:00:00', 2)");
    exec("INSERT INTO VORTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE_CURRAL, ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, "
         "QUANTIDADE, CURRAL) VALUES (1, 1, 1, 40, 'C01')");
    for (int i = 1; i <= 30; ++i)
      exec(fmt::format("INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                       "NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, MANUAL) "
                       "VALUES ({0}, '2024-03-15 00:00:00', 1, 'SB', 1, {0}, 'NR', 0)",
                       i));
    database::Query(connection, "INSERT INTO VORTA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, USUARIO, SENHA, URL) "
                                "VALUES (1, 'ECOTRACE', 'bench@frigorifico.local', 'bench', :URL)")
        .bindText("URL", standin.baseUrl())
        .execSql();
    exec("INSERT INTO VORTA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
         "STORED_PROCEDURE) VALUES (1, 1, 'EnviaCorrelacionamentoAbate', '/abate/correlacionamento')");
  }

  fs::path root_;
};

BenchPlant& benchPlant() {
  static BenchPlant plant;
  return plant;
}

// One confirmation's share: the report inside the registration's transaction, then its end.
bool correlate(BenchPlant& p) {
  database::Transaction transaction(p.connection);
  try {
    traceability::EnviaCorrelacionamentoEcoTrace(p.connection, kEmpresa, database::Value(double{kLote}),
                                                 database::Value(double{kRegistro}));
  } catch (const std::exception&) {
    return false; // the transaction rolls back; the attempts' log rows are written all the same
  }
  transaction.commit();
  return true;
}

void run(benchmark::State& state, BenchPlant& p, bool expectSuccess) {
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = correlate(p);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (ok != expectSuccess) {
      state.SkipWithError(expectSuccess ? "the correlation failed" : "the correlation did not fail");
      break;
    }
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
}

void BM_Correlacao(benchmark::State& state) {
  auto& p = benchPlant();
  p.setServiceUrl(p.standin.baseUrl());
  run(state, p, true);
}
BENCHMARK(BM_Correlacao)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same with an empty reply, which writes no log row: the service's share alone, apart from
// the durable commit of the log row (on a slow disk that commit is most of the figure above).
void BM_CorrelacaoSemLinhaDeLog(benchmark::State& state) {
  auto& p = benchPlant();
  p.setServiceUrl(p.standin.baseUrl());
  p.standin.setBehaviour("/abate/correlacionamento", {.mode = standin::ReplyMode::Empty});
  run(state, p, true);
  p.standin.setBehaviour("/abate/correlacionamento", {});
}
BENCHMARK(BM_CorrelacaoSemLinhaDeLog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CorrelacaoServicoRecusaConexao(benchmark::State& state) {
  auto& p = benchPlant();
  int port = 0;
  {
    Listener released(1);
    port = released.port;
  }
  p.setServiceUrl(fmt::format("http://127.0.0.1:{}", port));
  run(state, p, false);
}
BENCHMARK(BM_CorrelacaoServicoRecusaConexao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CorrelacaoServicoNuncaResponde(benchmark::State& state) {
  auto& p = benchPlant();
  Listener silent(64); // never accepts: the kernel completes the connections, nobody answers
  p.setServiceUrl(fmt::format("http://127.0.0.1:{}", silent.port));
  run(state, p, false);
}
BENCHMARK(BM_CorrelacaoServicoNuncaResponde)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
