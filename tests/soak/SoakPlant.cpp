/*
 * Builds the soak's plant: a demo plant with the soak's own edits, and, given a server address,
 * copied into a new server database with one login per station. The soak's own connection opens
 * only after that. The constructor then reads, once, the breed, the chute's disqualification
 * reasons, the day's lots and how many animals the day already had. The stations' threads take lot
 * documents through tomaDocumento and documentoJaTomado, which share one mutex. Whether banco_ is
 * set decides between folder and server in every method that connects.
 */
#include "SoakPlant.h"

#include "database/PasswordHash.h"
#include "database/Query.h"
#include "database/Settings.h"
#include "database/plant/server/PlantaServidor.h"

#include <fmt/format.h>

#include <algorithm>

namespace pcr1::soak {

namespace {
using database::Query;
using database::Value;
} // namespace

SoakPlant::SoakPlant(const std::filesystem::path& dir, int animais, std::uint64_t seed, const std::string& urlDoServico,
                     const std::optional<std::string>& servidor, int estacoes)
    : dir_(dir) {
  database::plant::DemoOptions opcoes;
  // Company 1's schedule takes about a third of the day's documents; room for every animal
  // of the run, the ones read without documents included.
  opcoes.documents = std::clamp(animais * 3 + 600, 600, database::plant::kMaxDocumentsPerDay);
  opcoes.workstation = kEstacao;
  opcoes.seed = seed;
  // On a server the demo is built in the embedded subfolder, which levaAoServidor deletes after
  // copying, so dir_ keeps only the connection texts, the settings and the printer ports.
  const auto pasta = servidor ? dir_ / "embedded" : dir_;
  demo_ = database::plant::setupDemo(pasta, opcoes, 1'000);
  {
    // The soak's own changes to the demo go in before a server plant is copied from it: the
    // station's role may not write these tables there.
    auto c = testsupport::conectaDemo(demo_, pasta, kEmpresa);
    testsupport::siglasEmTodosOsDestinos(*c);
    Query(*c, "UPDATE VORTA_MAT.INTEGRACAO_API SET URL = :URL WHERE NOME = 'ECOTRACE'")
        .bindText("URL", urlDoServico)
        .execSql();
  }
  if (servidor) levaAoServidor(*servidor, estacoes);
  // Opened after the move, so on a server this connection logs in as login 0 with the password
  // levaAoServidor kept.
  db_ = conecta();

  raca_ = Query(*db_, "SELECT MIN(CODIGO_RACA) FROM VORTA_PEC.RACA").open().field(0).asText();
  Query m(*db_, "SELECT SIGLA FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO\n"
                " WHERE VISIB_CALHA = 1 AND NVL(ATIVO,1) = 1 ORDER BY SIGLA");
  for (m.open(); !m.eof(); m.next()) motivosDaCalha_.push_back(m.field(0).asText());
  lotes_ = testsupport::carregaEscala(*db_, kEmpresa, dia());
  Query r(*db_,
          "SELECT COUNT(*) N FROM VORTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = :EMPRESA AND DATA_ABATE = :DATA");
  r.bindInteger("EMPRESA", kEmpresa).bind("DATA", Value(dia())).open();
  // The day's count before the run, taken from the soak's own connection, so later checks can set
  // the run's registrations apart from the demo's.
  registradosAntes_ = r.field("N").asInteger();
}

void SoakPlant::levaAoServidor(const std::string& servidor, int estacoes) {
  // What `pcr1-plantdb demo ADDRESS --output DIR` does, with a login per station besides DEMO.
  namespace plant = database::plant;
  const auto pasta = demo_.connectionFile.parent_path();
  // value() throws std::bad_optional_access if the demo's settings hold no role password; the
  // server plant is created with that same password.
  const std::string papel = database::Settings::loadFile(demo_.settingsFile).rolePassword.value();
  banco_ = std::make_unique<testsupport::BancoServidorDeTeste>(servidor);
  const std::string& endereco = banco_->endereco();
  plant::InitOptions init;
  init.rolePassword = papel;
  init.hashIterations = 1'000;
  plant::criaPlantaServidor(endereco, {}, init);
  (void)plant::copiaPlanta(pasta, endereco, {});
  std::filesystem::remove_all(pasta);
  demo_.settingsFile = plant::writePlantSettings(dir_, papel, true);
  demo_.connectionFile = dir_ / "demo.conn";
  // Login 0 is the soak's own; server roles outlive a database, so each run has logins of its
  // own and drops them at the end.
  for (int e = 0; e <= estacoes; ++e) {
    const std::string senha = database::randomSecret(20);
    plant::defineUsuarioServidor(endereco, {}, loginDaEstacao(e), senha);
    banco_->removeAoFim(loginDaEstacao(e));
    plant::writeConnectionFile(e == 0 ? demo_.connectionFile : conexaoDaEstacao(e), endereco, loginDaEstacao(e), senha,
                               kEmpresa);
    if (e == 0) senhaDemo_ = senha;
  }
}

std::filesystem::path SoakPlant::conexaoDaEstacao(int estacao) const {
  // A folder plant has one connection text, shared by every station.
  return banco_ ? dir_ / fmt::format("station{}.conn", estacao) : demo_.connectionFile;
}

std::string SoakPlant::loginDaEstacao(int estacao) const {
  const std::string banco = banco_ ? banco_->nome() : std::string();
  // Only the database name's last 8 characters go in. Example: a 12-character name keeps
  // characters 5 to 12, so station 1 becomes soak1_ plus those 8. A folder plant has no name,
  // which leaves soak1_.
  return database::plant::nomeDoLoginServidor(
      fmt::format("soak{}_{}", estacao, banco.substr(banco.size() > 8 ? banco.size() - 8 : 0)));
}

database::postgres::PgLink SoakPlant::administrador() const {
  if (!banco_) throw std::logic_error("the plant is a folder");
  return database::postgres::PgLink(banco_->endereco(), {});
}

std::unique_ptr<database::Connection> SoakPlant::conecta() const {
  if (!banco_) return testsupport::conectaDemo(demo_, dir_, kEmpresa);
  auto c = std::make_unique<database::Connection>();
  c->setDatabase(banco_->endereco());
  c->setUserName(loginDaEstacao(0));
  c->setPassword(senhaDemo_);
  c->setRolePassword(database::Settings::loadFile(demo_.settingsFile).rolePassword.value());
  c->setParam("DEFAULT COMPANY", std::to_string(kEmpresa));
  c->open();
  return c;
}

Lote* SoakPlant::lotePorSequencia(long long sequenciaDoLote) {
  for (auto& l : lotes_)
    if (l.sequencia == sequenciaDoLote) return &l;
  return nullptr;
}

std::optional<Documento> SoakPlant::tomaDocumento(Lote& lote) {
  std::lock_guard lock(mutex_);
  // The index advances under the lock, so two stations never take the same document; an exhausted
  // lot gives nullopt.
  if (lote.proximo >= lote.documentos.size()) return std::nullopt;
  return lote.documentos[lote.proximo++];
}

std::optional<Documento> SoakPlant::documentoJaTomado(const Lote& lote) {
  std::lock_guard lock(mutex_);
  // The last document any station took from this lot, not necessarily this caller's; nullopt
  // before the first take.
  if (lote.proximo == 0) return std::nullopt;
  return lote.documentos[lote.proximo - 1];
}

} // namespace pcr1::soak
