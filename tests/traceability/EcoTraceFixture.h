/*
 * Test fixture whose SetUp prepares a plant with company kEmpresa, a local EcoTraceStandin server,
 * and service row 1 pointing at that server with its nine resources, then opens a station
 * connection. The settings file is written and PCR1_CONFIG set before any rows are added. The
 * connection opens last, after every row exists. Helpers rewrite the service and resource rows and
 * read back the integration log, and count() asks the server how many requests reached a path.
 */
#pragma once

// A plant with the service registered, a stand-in service on a loopback port, and the station's
// connection: what every client test starts from.

#include "ecotrace-standin/EcoTraceStandin.h"
#include "support/ScopedSettings.h"
#include "support/TestPlant.h"

#include "database/Connection.h"
#include "database/Value.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace pcr1::traceability::testing {

inline constexpr int kEmpresa = 1;
inline constexpr const char* kEmail = "demo@frigorifico.local";
inline constexpr const char* kSenha = "s3nh@ secreta";

struct Recurso {
  int id;
  const char* nome;
  const char* caminho;
};

// Resource ids 11 to 19, each with its name and the path that SetUp stores as STORED_PROCEDURE
// under service 1.
inline constexpr std::array<Recurso, 9> kRecursos = {{
    {11, "EnviaCorrelacionamentoAbate", "/abate/correlacionamento"},
    {12, "EnviaClassificacaoAbate", "/abate/classificacao"},
    {13, "SolicitaCodigoBarras", "/abate/codigo-barras"},
    {14, "AtualizaPesoResgate", "/abate/peso-resgate"},
    {15, "AtualizaPeso", "/abate/peso"},
    {16, "EscalaAbate", "/abate/escala"},
    {17, "CancelaPeso", "/abate/cancela-peso"},
    {18, "CancelaPesoMorto", "/abate/cancela-peso-morto"},
    {19, "ConsultaSequencial", "/abate/sequencial"},
}};

// One VORTA_MAT.INTEGRACAO_LOG row, columns in the log's order.
struct LinhaLog {
  database::Value idIntegracaoRecurso, datahora, identificador, chave, situacao, jsonEnvio, jsonRetorno,
      mensagemRetorno;
};

class EcoTraceFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The file sits in the plant's own folder. settings_ is declared after plant and so is
    // destroyed first, restoring PCR1_CONFIG before the folder is removed.
    settings_ = std::make_unique<testsupport::ScopedSettings>(plant.dir() / "pcr1.conf", settingsText());
    plant.addCompany(kEmpresa);
    standin = std::make_unique<standin::EcoTraceStandin>(standinConfig());
    standin->start();
    registerService(standin->baseUrl());
    for (const auto& r : kRecursos) addResource(r.id, r.nome, r.caminho);
    connection = plant.connect(kEmpresa);
  }

  // Virtual and called from SetUp rather than the constructor, so a derived fixture's override
  // takes effect; the default holds only the section header.
  virtual std::string settingsText() const { return "[traceability]\n"; }
  static standin::StandinConfig standinConfig() {
    standin::StandinConfig config;
    // The config asks for port 0, and SetUp reads the address actually in use back through
    // baseUrl().
    config.port = 0;
    return config;
  }

  void registerService(const std::string& url, const std::string& nome = "ECOTRACE", int id = 1) {
    // Deletes any row with this id first, so calling it again replaces the registration instead of
    // adding a duplicate id.
    plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = " + std::to_string(id));
    plant.insert("VORTA_MAT.INTEGRACAO_API",
                 {{"ID_INTEGRACAO_API", id}, {"NOME", nome}, {"USUARIO", kEmail}, {"SENHA", kSenha}, {"URL", url}});
  }
  void setServiceUrl(const std::string& url) {
    // Changes only service 1, the one SetUp registers.
    plant.query("UPDATE VORTA_MAT.INTEGRACAO_API SET URL = ?1 WHERE ID_INTEGRACAO_API = 1", {database::Value(url)});
  }
  void addResource(int id, const std::string& nome, const std::string& endereco, int api = 1) {
    plant.insert("VORTA_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", id},
                                                  {"ID_INTEGRACAO_API", api},
                                                  {"NOME_RECURSO", nome},
                                                  {"STORED_PROCEDURE", endereco}});
  }
  void setResource(const std::string& nome, const std::string& endereco) {
    // Matched by resource name, so every resource with that name is updated.
    plant.query("UPDATE VORTA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = ?1 WHERE NOME_RECURSO = ?2",
                {database::Value(endereco), database::Value(nome)});
  }

  std::vector<LinhaLog> logRows() {
    std::vector<LinhaLog> out;
    // Ordered by the log's ID column, and each row's eight columns are copied by position into
    // LinhaLog's fields.
    for (auto& r : plant.query("SELECT ID_INTEGRACAO_RECURSO, DATAHORA, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, "
                               "JSON_RETORNO, MENSAGEM_RETORNO FROM VORTA_MAT.INTEGRACAO_LOG ORDER BY ID"))
      out.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]});
    return out;
  }

  // Requests the stand-in received on a path.
  std::size_t count(const std::string& path) const { return standin->requests(path).size(); }

  testsupport::TestPlant plant;
  std::unique_ptr<standin::EcoTraceStandin> standin;
  std::unique_ptr<database::Connection> connection;

private:
  std::unique_ptr<testsupport::ScopedSettings> settings_;
};

} // namespace pcr1::traceability::testing
