#pragma once

// A whole slaughter cycle on a small plant, driven through the headless station: a lot of
// 15 March 2024 with documents, a destination that disqualifies for chosen motives, the
// identification and leather labels on file ports, and the traceability stand-in on loopback.

#include "RegrasFixture.h"

#include "database/plant/DemoPlant.h"
#include "ecotrace-standin/EcoTraceStandin.h"
#include "station/HeadlessStation.h"
#include "support/ScopedSettings.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pcr1::testsupport {

class ConfirmaFixture : public RegrasFixture {
protected:
  std::filesystem::path printer = plant.dir() / "printer";
  std::unique_ptr<ScopedSettings> settings;
  std::unique_ptr<standin::EcoTraceStandin> standin;
  std::ostringstream out;
  std::unique_ptr<station::HeadlessStation> driver;
  station::TF_PontoControleRastreabilidade1* f = nullptr;

  void SetUp() override {
    RegrasFixture::SetUp();
    std::filesystem::create_directories(printer);
    settings = std::make_unique<ScopedSettings>(plant.dir() / "pcr1.conf",
                                                ScopedSettings::withRolePassword(plant.rolePassword()) +
                                                    fmt::format("[ports]\nTSPRN = {0}/id.txt\nLPT2 = {0}/couro.txt\n"
                                                                "[labels]\nfile_port_folder = {0}\n",
                                                                printer.string()));
    faixas();
    motivos();
    destino = destinoUE({"B#D.I.A.", "S#D.I.A.", "I#D.I.A.", "R#D.I.A.", "M#HEMAT"});
    plant.insert("VORTA_PEC.DESTINO_ABATE_MOTIVO", {{"ID_DESTINO_ABATE", static_cast<long long>(destino)},
                                                    {"MOTIVO_DESCLASSIFICACAO", "M#CONTUS"},
                                                    {"DESCLASSIFICA", 0}});
    layout(1,
           "SELECT R.SEQUENCIA_ABATE AS SEQ, R.CRACHA AS C FROM VORTA_PEC.REGISTRO_ABATE R\n"
           " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE",
           "ID <<SEQ>> <<C>>");
    layout(2,
           "SELECT R.SEQUENCIA_ABATE AS SEQ FROM VORTA_PEC.REGISTRO_ABATE R\n"
           " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE",
           "COURO <<SEQ>>");
  }

  // Company 1 identifying by label at this point, printing leather labels, comparing the animal
  // with its document as it is read (mode 2); `extra` overrides.
  void empresa(const Row& extra = {}) {
    Row p{{"PONTO_LEITURA_CRACHA_RASTREAB", 1},    {"MODO_DESCLASSIFICACAO_RASTREAB", 2},
          {"METODO_IDENTIFICA_ANIMAL_ABATE", "E"}, {"ID_LAYOUT_ETQ_IDENTIFICA_ABATE", 1},
          {"IMPRIMIR_ETIQUETA_COURO_P1", 1},       {"ID_LAYOUT_ETIQUETA_COURO", 2},
          {"PORTA_IMPRESSAO_PONTO1_COURO", "LPT2"}};
    for (const auto& c : extra) p.push_back(c);
    company(p);
  }

  // The lot with `documentos` documents for this destination, its order printing leather labels
  // and carrying what the service's correlation reports.
  void lot(int documentos = 5, int cabecas = 10) {
    LotOptions o;
    o.documents = documentos;
    o.heads = cabecas;
    o.destinationId = destino;
    lote = plant.addLot(o);
    plant.insert("VORTA_PEC.PROPRIEDADE_RURAL",
                 {{"ID_PROPRIEDADE_RURAL", 1}, {"DESCRICAO", "FAZENDA"}, {"INSCRICAO_PRODUTOR", "123"}});
    plant.insert("VORTA_VEN.ENTIDADE", {{"ID_ENTIDADE", 1}, {"NOME", "PECUARISTA"}, {"CPF_CNPJ", "98765432100"}});
    plant.exec(fmt::format("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET ID_PROPRIEDADE_RURAL = 1, "
                           "ID_ENTIDADE_PROPRIETARIO = 1, IMPRIMIR_ETIQUETA_COURO = 1 WHERE ID_ORDEM_COMPRA_GADO = {}",
                           lote.order));
  }

  // The traceability service registered and answered by the stand-in.
  void service() {
    standin::StandinConfig config;
    config.port = 0;
    standin = std::make_unique<standin::EcoTraceStandin>(config);
    standin->start();
    plant.insert("VORTA_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 1},
                                              {"NOME", "ECOTRACE"},
                                              {"USUARIO", "demo@frigorifico.local"},
                                              {"SENHA", "segredo"},
                                              {"URL", standin->baseUrl()}});
    int id = 11;
    for (const auto& r : database::plant::kDemoServiceResources)
      plant.insert("VORTA_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", id++},
                                                    {"ID_INTEGRACAO_API", 1},
                                                    {"NOME_RECURSO", std::string(r.name)},
                                                    {"STORED_PROCEDURE", std::string(r.path)}});
  }

  // Opens the station headless, on the lot's date, with the lot chosen.
  void start() {
    db = plant.connect(1);
    if (!driver) driver = std::make_unique<station::HeadlessStation>(out);
    form = std::make_unique<station::TF_PontoControleRastreabilidade1>(*db, driver->dialogs(), *driver);
    f = form.get();
    driver->attach(*f);
    f->FormShow();
    run({"answer 15/03/2024", "key Shift+Ctrl+D", fmt::format("answer {}", lote.lot), "key F3"});
  }

  // Sends events; the state line after the last.
  nlohmann::json run(const std::vector<std::string>& events) {
    nlohmann::json last;
    for (const auto& e : events) {
      out.str("");
      driver->handleLine(e);
      std::istringstream lines(out.str());
      for (std::string l; std::getline(lines, l);)
        if (!l.empty()) last = nlohmann::json::parse(l);
    }
    return last;
  }

  // An animal through the station: its ear tag, sex and age code, then F12.
  nlohmann::json animal(const std::string& brinco, const std::string& sexo = "M", int codigoIdade = 2,
                        const std::vector<std::string>& antes = {}) {
    std::vector<std::string> e{"scan " + brinco, fmt::format("scan S{}", sexo == "M" ? 1 : 2),
                               fmt::format("scan I{}", codigoIdade)};
    for (const auto& x : antes) e.push_back(x);
    e.push_back("key F12");
    return run(e);
  }

  void layout(int id, const std::string& sql, const std::string& zpl) {
    plant.insert("VORTA_VEN.LAYOUT_EXP",
                 {{"ID_LAYOUT_EXP", id}, {"SQL", sql}, {"ATIVO", 1}, {"NOVO_LAYOUT", 1}, {"LAYOUT_ETIQUETA", zpl}});
  }

  // What a port's file holds (empty when nothing was printed), and the file removed.
  std::string label(const char* file) {
    std::ifstream in(printer / file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::filesystem::remove(printer / file);
    return s.str();
  }

  long long count(const std::string& sql) { return plant.scalar(sql).asInteger(); }
  long long registros() { return count("SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE"); }
  // (result, motive, point) rows of a registration, in the order written.
  std::vector<std::string> historico(long long idRegistro) {
    std::vector<std::string> h;
    for (const auto& r : plant.query("SELECT RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE"
                                     "  FROM VORTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = ?1"
                                     " ORDER BY ID_HISTORICO_ANOMALIA",
                                     {database::Value(idRegistro)}))
      h.push_back(r[0].asText() + " " + r[1].asText() + " " + r[2].asText());
    return h;
  }
  // The registration with that slaughter sequence: id, ear tag, badge, result. Empty when there is
  // none, so read its columns with at(): a missing registration fails the test instead of crashing it.
  std::vector<database::Value> registro(int sequencia) {
    const auto rows = plant.query("SELECT ID_REGISTRO_ABATE, NUMERO_BRINCO, CRACHA, RESULTADO_CLASSIFICACAO, SEXO,"
                                  " ID_IDADE, MANUAL, ID_DIA FROM VORTA_PEC.REGISTRO_ABATE WHERE SEQUENCIA_ABATE = ?1",
                                  {database::Value(sequencia)});
    return rows.empty() ? std::vector<database::Value>{} : rows[0];
  }
};

} // namespace pcr1::testsupport
