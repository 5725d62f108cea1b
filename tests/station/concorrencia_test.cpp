#include "ConfirmaFixture.h"
#include "HostProcess.h"

#include <set>
#include <thread>

#include <sys/wait.h>

namespace pcr1::station {
namespace {

using database::Value;
using testsupport::HostProcess;

// Stations on one plant: the slaughter sequence is computed under the write lock, and a station
// killed in the middle of a confirmation leaves all of it or nothing.
class ConcorrenciaTest : public testsupport::ConfirmaFixture {
protected:
  std::filesystem::path conexao = plant.dir() / "station.conn";

  void SetUp() override {
    ConfirmaFixture::SetUp();
    // Badge identification at the second point, no leather label: nothing but the registration.
    empresa({{"PONTO_LEITURA_CRACHA_RASTREAB", 2},
             {"METODO_IDENTIFICA_ANIMAL_ABATE", "C"},
             {"IMPRIMIR_ETIQUETA_COURO_P1", 0}});
    workstation({{"TIPO_LEITOR", "S"}});
    lot(40, 100);
    std::ofstream(conexao, std::ios::binary) << plant.connectionText(1);
  }

  std::vector<std::string> abertura() const {
    return {"answer 15/03/2024", "key Shift+Ctrl+D", fmt::format("answer {}", lote.lot), "key F3"};
  }
  // Documented animals `primeiro` .. `primeiro + n - 1` of the lot.
  std::vector<std::string> animais(int primeiro, int n) const {
    std::vector<std::string> e;
    for (int i = primeiro; i < primeiro + n; ++i)
      for (const auto& x : {"scan " + lote.numbers[static_cast<std::size_t>(i)], std::string("scan S1"),
                            std::string("scan I2"), std::string("key F12")})
        e.push_back(x);
    return e;
  }

  // Sequences taken on the day, each once; their count.
  void sequenciasUnicas(std::size_t esperadas) {
    const auto rows = plant.query("SELECT SEQUENCIA_ABATE FROM VORTA_PEC.REGISTRO_ABATE ORDER BY SEQUENCIA_ABATE");
    std::set<long long> vistas;
    for (const auto& r : rows) EXPECT_TRUE(vistas.insert(r[0].asInteger()).second) << "sequence " << r[0].asText();
    EXPECT_EQ(rows.size(), esperadas);
    if (!vistas.empty()) {
      EXPECT_EQ(*vistas.begin(), 1);
      EXPECT_EQ(*vistas.rbegin(), static_cast<long long>(esperadas)) << "no gap";
    }
  }
  long long confirmados(const HostProcess& p) {
    long long n = 0;
    for (const auto& l : p.lines())
      if (l.find("\"message\":\"CONFIRMADO!\"") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(ConcorrenciaTest, TwoConnectionsConfirmingTogetherNeverShareASequence) {
  struct Estacao {
    std::unique_ptr<database::Connection> db;
    std::ostringstream out;
    std::unique_ptr<HeadlessStation> driver;
    std::unique_ptr<TF_PontoControleRastreabilidade1> form;
  };
  Estacao estacoes[2];
  for (auto& e : estacoes) {
    e.db = plant.connect(1);
    e.driver = std::make_unique<HeadlessStation>(e.out);
    e.form = std::make_unique<TF_PontoControleRastreabilidade1>(*e.db, e.driver->dialogs(), *e.driver);
    e.driver->attach(*e.form);
    e.form->FormShow();
    for (const auto& ev : abertura()) e.driver->handleLine(ev);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&e = estacoes[i], eventos = animais(15 * i, 15)] {
      for (const auto& ev : eventos) e.driver->handleLine(ev);
    });
  for (auto& t : threads) t.join();
  sequenciasUnicas(30);
}

TEST_F(ConcorrenciaTest, TwoHostProcessesOnOnePlantFolderNeverShareASequence) {
  HostProcess a(conexao, 1, plant.dir() / "a.out"), b(conexao, 1, plant.dir() / "b.out");
  for (HostProcess* p : {&a, &b}) p->send(abertura());
  a.send(animais(0, 15));
  b.send(animais(15, 15));
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
  EXPECT_EQ(confirmados(a) + confirmados(b), 30);
  sequenciasUnicas(30);
}

TEST_F(ConcorrenciaTest, AStationKilledInsideTheCycleLeavesTheWholeRegistrationOrNothing) {
  // The sex differs from the document, so the registration has a history row to be cut inside.
  plant.exec("UPDATE VORTA_PEC.PARAMETROS SET MODO_DESCLASSIFICACAO_RASTREAB = 2");
  const std::vector<std::string> animal = {"scan " + lote.numbers[0], "scan S2", "scan I2", "key F12"};
  for (const char* ponto : {"confirmacao-apos-insercao", "confirmacao-historico", "confirmacao-antes-commit"}) {
    SCOPED_TRACE(ponto);
    HostProcess p(conexao, 1, plant.dir() / "killed.out", {{"PCR1_FAULT_POINT", ponto}});
    p.send(abertura());
    p.send(animal);
    const int status = p.finish();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the switch must fire at " << ponto;
    EXPECT_EQ(registros(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_PEC.HISTORICO_ANOMALIA"), 0);
  }
  // The next start registers the animal whole, with the first sequence of the day.
  HostProcess p(conexao, 1, plant.dir() / "after.out");
  p.send(abertura());
  p.send(animal);
  EXPECT_EQ(p.finish(), 0);
  EXPECT_EQ(confirmados(p), 1);
  const auto r = registro(1);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(historico(r[0].asInteger()), std::vector<std::string>{"NE S#D.I.A. CAL"});
}

// Two stations identifying by label, each confirming 100 documented animals with the service told
// of every registration: a station whose label reads the layout while the other holds the write
// lock for its confirmation waits for it, and nothing after the commit takes a registration back.
class EtiquetasConcorrentesTest : public testsupport::ConfirmaFixture {
protected:
  std::filesystem::path conexao = plant.dir() / "station.conn";

  void SetUp() override {
    ConfirmaFixture::SetUp();
    empresa({{"IMPRIMIR_ETIQUETA_COURO_P1", 0}, {"MODO_DESCLASSIFICACAO_RASTREAB", 1}});
    workstation({{"TIPO_LEITOR", "S"}});
    lot(200, 200);
    service();
    std::ofstream(conexao, std::ios::binary) << plant.connectionText(1);
  }
};

TEST_F(EtiquetasConcorrentesTest, TwoStationsPrintEveryLabelAndKeepEveryRegistrationTheServiceWasToldOf) {
  constexpr int kPorEstacao = 100;
  HostProcess a(conexao, 1, plant.dir() / "a.out"), b(conexao, 1, plant.dir() / "b.out");
  int primeiro = 0;
  for (HostProcess* p : {&a, &b}) {
    std::vector<std::string> e{"answer 15/03/2024", "key Shift+Ctrl+D", fmt::format("answer {}", lote.lot), "key F3"};
    for (int i = primeiro; i < primeiro + kPorEstacao; ++i)
      for (const auto& x :
           {"scan " + lote.numbers[static_cast<std::size_t>(i)], std::string("scan S1"), std::string("key F12")})
        e.push_back(x);
    p->send(e);
    primeiro += kPorEstacao;
  }
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);

  long long confirmados = 0;
  for (const HostProcess* p : {&a, &b})
    for (const auto& l : p->lines()) {
      EXPECT_EQ(l.find("Falha na Impress"), std::string::npos) << l;
      EXPECT_EQ(l.find("locked"), std::string::npos) << l;
      if (l.find("\"message\":\"CONFIRMADO!\"") != std::string::npos) ++confirmados;
    }
  EXPECT_EQ(confirmados, 2 * kPorEstacao);
  // Every correlation the service holds names a registration the plant keeps, each once.
  const auto sequencias = plant.query("SELECT SEQUENCIA_ABATE FROM VORTA_PEC.REGISTRO_ABATE ORDER BY 1");
  ASSERT_EQ(sequencias.size(), static_cast<std::size_t>(2 * kPorEstacao));
  for (std::size_t i = 0; i < sequencias.size(); ++i)
    EXPECT_EQ(sequencias[i][0].asInteger(), static_cast<long long>(i + 1));
  EXPECT_EQ(standin->requests("/abate/correlacionamento").size(), sequencias.size());
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_MAT.INTEGRACAO_LOG WHERE SITUACAO <> 'Executada'"), 0);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT IDENTIFICADOR) FROM VORTA_MAT.INTEGRACAO_LOG"), 2 * kPorEstacao);
  EXPECT_EQ(count("SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1 AND DATA_UTILIZACAO IS NOT NULL"),
            1);
}

} // namespace
} // namespace pcr1::station
