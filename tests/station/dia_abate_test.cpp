// A slaughter day at the first control point, end to end: a demo plant, the traceability
// service stand-in on loopback and the real host program for the company whose lots follow the
// slaughter schedule. Two hundred animals go through as the readers and the operator bring
// them, continuing the day the demo left half done; afterwards the plant database, the
// service's requests and the printed labels must tell the same story.

#include "HostSession.h"
#include "support/EscalaDoDia.h"

#include "database/Connection.h"
#include "database/Query.h"
#include "database/plant/DemoPlant.h"
#include "ecotrace-standin/EcoTraceStandin.h"
#include "station/Keys.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace pcr1::station {
namespace {

namespace fs = std::filesystem;
using database::Query;
using database::Value;

constexpr int kEmpresa = 1;
constexpr int kAnimais = 200;
constexpr const char* kEstacao = "DIAABATE";
// Badges of the day start far from the demo's and never spell a command code ("900000").
constexpr int kPrimeiroCracha = 700'001;

using testsupport::Especie;
using testsupport::Lote;

// What went through the station for one slaughter sequence.
struct Animal {
  long long lote = 0;
  std::string brinco, cracha;
};

class DiaAbateTest : public ::testing::Test {
protected:
  fs::path raiz, dir;
  database::plant::DemoSetup demo;
  std::unique_ptr<standin::EcoTraceStandin> servico;
  std::unique_ptr<database::Connection> db;
  std::vector<Lote> lotes;
  long long registradosAntes = 0;

  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "pcr1-dia-abate-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
    raiz = modelo;
    dir = raiz / "plant";
    // Today, so the station opens on the demo day; enough documents that company 1's
    // schedule holds far more than the day's animals.
    database::plant::DemoOptions opcoes;
    opcoes.documents = 600;
    opcoes.workstation = kEstacao;
    demo = database::plant::setupDemo(dir, opcoes, 1'000);
    db = conecta();

    standin::StandinConfig config;
    config.port = 0;
    servico = std::make_unique<standin::EcoTraceStandin>(config);
    servico->start();
    Query(*db, "UPDATE VORTA_MAT.INTEGRACAO_API SET URL = :URL WHERE NOME = 'ECOTRACE'")
        .bindText("URL", servico->baseUrl())
        .execSql();

    // A lot of a destination without traceability acronyms of its own counts its second "NR"
    // as read already; the plant registers its untraced lots by acronym.
    testsupport::siglasEmTodosOsDestinos(*db);
    carregaLotes();
  }

  void TearDown() override {
    db.reset();
    if (servico) servico->stop();
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }

  std::unique_ptr<database::Connection> conecta() const { return testsupport::conectaDemo(demo, dir, kEmpresa); }

  Value dia() const { return Value(demo.result.date); }

  void carregaLotes() {
    lotes = testsupport::carregaEscala(*db, kEmpresa, demo.result.date);
    Query r(*db,
            "SELECT COUNT(*) N FROM VORTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = :EMPRESA AND DATA_ABATE = :DATA");
    r.bindInteger("EMPRESA", kEmpresa).bind("DATA", dia()).open();
    registradosAntes = r.field("N").asInteger();
  }

  // The lot whose block of the schedule holds that slaughter sequence.
  Lote* loteDaSequencia(long long sequencia) {
    for (auto& l : lotes)
      if (sequencia > l.ultimaSequencia - l.cabecas && sequencia <= l.ultimaSequencia) return &l;
    return nullptr;
  }

  // Every file the ports wrote since the last look, by name, and the folder emptied.
  std::map<std::string, std::string> etiquetas() {
    std::map<std::string, std::string> out;
    for (const auto& f : fs::directory_iterator(dir / "printer")) {
      std::ifstream in(f.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      out[f.path().filename().string()] = s.str();
    }
    for (const auto& [nome, conteudo] : out) fs::remove(dir / "printer" / nome);
    return out;
  }

  static std::string texto(const nlohmann::json& s, const char* campo) {
    const auto& v = s["fields"][campo];
    return v.is_string() ? v.get<std::string>() : std::string();
  }
};

TEST_F(DiaAbateTest, TwoHundredAnimalsFollowTheScheduleWithCorrelationAndLabels) {
  const long long primeira = registradosAntes + 1, ultima = registradosAntes + kAnimais;
  ASSERT_NE(loteDaSequencia(ultima + 1), nullptr) << "the schedule must hold the whole run and one more";
  // Any open statement of this side would hold off the station's writes: each is closed at once.
  const std::string raca = Query(*db, "SELECT MIN(CODIGO_RACA) FROM VORTA_PEC.RACA").open().field(0).asText();

  testsupport::HostSession host(demo.connectionFile, kEmpresa, raiz / "host.out",
                                {{"PCR1_CONFIG", demo.settingsFile.string()}, {"ClientName", kEstacao}});
  auto s = nlohmann::json::parse(host.line());
  ASSERT_TRUE(s.contains("step")) << s.dump();
  const auto evento = [&](const std::string& e) {
    s = host.event(e);
    if (s.contains("error")) ADD_FAILURE() << e << ": " << s.dump();
    return s;
  };
  // The day the plant was made for, whatever the clock says by now; F2 gives the keyboard
  // reader its field.
  for (const auto& e : {"answer " + demo.result.date.toBr(), std::string("key Shift+Ctrl+D"), std::string("key F3"),
                        std::string("key F2")})
    evento(e);

  std::map<long long, Animal> enviados;
  for (long long seq = primeira; seq <= ultima; ++seq) {
    SCOPED_TRACE(fmt::format("sequence {}", seq));
    Lote& lote = *loteDaSequencia(seq);
    ASSERT_EQ(texto(s, "lblDescricaoLote"), std::to_string(lote.sequencia)) << "the schedule's lot";

    // The lot's documents in order; the animals that came without one go by acronym.
    Animal a{lote.id, lote.rastreado ? "SB" : "NR", std::to_string(kPrimeiroCracha + seq - primeira)};
    long long recebimento = lote.carimbo.begin()->second;
    if (lote.proximo < lote.documentos.size()) {
      const testsupport::Documento& d = lote.documentos[lote.proximo++];
      a.brinco = d.numero;
      recebimento = lote.carimbo.at(d.recebimento);
    }
    ASSERT_EQ(evento("scan " + a.brinco)["step"], VK_F4) << "ear tag accepted, badge next: " << s.dump();
    ASSERT_EQ(evento("scan " + a.cracha)["step"], VK_F5) << "badge accepted: " << s.dump();

    // The document (or the pen registration) gives sex, age band and race. The gender must be
    // a species the order bought, of that sex and admitting that band; when none is, the
    // operator goes by the species the order bought and sets sex and band to match it.
    const std::string sexo = texto(s, "edtSexo"), idade = texto(s, "edtIdade");
    const int faixa = idade.empty() ? 0 : std::stoi(idade);
    const auto cabe = std::find_if(lote.especies.begin(), lote.especies.end(),
                                   [&](const Especie& e) { return e.sexo == sexo && faixa > 0 && e.admite(faixa); });
    ASSERT_FALSE(lote.especies.empty());
    const Especie& especie = cabe != lote.especies.end() ? *cabe : lote.especies.front();
    if (especie.sexo != sexo) evento(especie.sexo == "M" ? "scan S1" : "scan S2");
    if (faixa == 0 || !especie.admite(faixa))
      evento(fmt::format("scan I{}", especie.faixas.empty() ? 3 : especie.faixas.front()));
    if (s["fields"]["dblkRaca"].is_null()) evento("scan R" + raca);
    evento(fmt::format("scan G{}", especie.id));
    evento("key F10");
    evento(fmt::format("select dblkCarimbo {}", recebimento));

    evento("key F12");
    ASSERT_EQ(s["message"], "CONFIRMADO!") << s.dump();
    enviados[seq] = a;

    // The next sequence, and the next lot once this one is full, without the operator.
    EXPECT_EQ(texto(s, "lblDescricaoSeqAbate"), std::to_string(seq + 1));
    const Lote& seguinte = *loteDaSequencia(seq + 1);
    ASSERT_EQ(texto(s, "lblDescricaoLote"), std::to_string(seguinte.sequencia)) << "the lot moved on by itself";

    // Badge identification prints no identification label; the leather label goes to its
    // port only for lots whose order asks for it.
    const auto impressas = etiquetas();
    if (lote.couro) {
      ASSERT_EQ(impressas.size(), 1u);
      ASSERT_TRUE(impressas.count("LPT1.txt")) << impressas.begin()->first;
      const std::string& couro = impressas.at("LPT1.txt");
      EXPECT_NE(couro.find(fmt::format("^FD{:04}^FS", seq)), std::string::npos) << couro;
      EXPECT_NE(couro.find(a.brinco), std::string::npos) << couro;
    } else {
      EXPECT_TRUE(impressas.empty()) << impressas.begin()->first;
    }

    // The stamp list belongs to the lot chosen with F3: at a new lot the operator takes the
    // lot again so the new lot's trucks are listed.
    if (seguinte.id != lote.id) {
      evento("key F3");
      evento("key F2");
    }
  }
  EXPECT_EQ(host.finish(), 0);

  // The day's register: sequences 1 .. last without gap or repeat, the run's animals in the
  // schedule's lots, each as read.
  Query q(*db, "SELECT SEQUENCIA_ABATE, ID_LOTE_ABATE, NUMERO_BRINCO, CRACHA FROM VORTA_PEC.REGISTRO_ABATE\n"
               " WHERE CODIGO_EMPRESA = :EMPRESA AND DATA_ABATE = :DATA ORDER BY SEQUENCIA_ABATE");
  q.bindInteger("EMPRESA", kEmpresa).bind("DATA", dia()).open();
  std::vector<long long> sequencias;
  for (; !q.eof(); q.next()) {
    const long long seq = q.field(0).asInteger();
    sequencias.push_back(seq);
    if (seq < primeira) continue;
    const auto it = enviados.find(seq);
    ASSERT_NE(it, enviados.end()) << "sequence " << seq << " was not confirmed by the run";
    EXPECT_EQ(q.field(1).asInteger(), it->second.lote) << "sequence " << seq;
    EXPECT_EQ(q.field(2).asText(), it->second.brinco) << "sequence " << seq;
    EXPECT_EQ(q.field(3).asText(), it->second.cracha) << "sequence " << seq;
  }
  std::vector<long long> esperadas(static_cast<std::size_t>(ultima));
  std::iota(esperadas.begin(), esperadas.end(), 1);
  EXPECT_EQ(sequencias, esperadas);

  // One correlation per registration, each naming its own sequence.
  const auto pedidos = servico->requests("/abate/correlacionamento");
  ASSERT_EQ(pedidos.size(), static_cast<std::size_t>(kAnimais));
  std::map<long long, long long> correlacionados; // sequence -> the lot's place in the schedule
  for (const auto& p : pedidos) {
    const auto corpo = nlohmann::json::parse(p.body);
    correlacionados[corpo.at("v_nr_sequencial").get<long long>()] = corpo.at("v_nr_escala_abate").get<long long>();
  }
  ASSERT_EQ(correlacionados.size(), static_cast<std::size_t>(kAnimais)) << "a sequence correlated twice";
  for (const auto& [seq, escala] : correlacionados) {
    ASSERT_TRUE(seq >= primeira && seq <= ultima) << "sequence " << seq;
    EXPECT_EQ(escala, loteDaSequencia(seq)->sequencia) << "sequence " << seq;
  }
}

} // namespace
} // namespace pcr1::station
