#pragma once

// The plant of a soak run: a demo plant in a folder or in a database of its own on a server,
// its connection for the soak's own queries, and what an operator knows of the day's lots (the
// schedule's blocks, each lot's documents not yet registered, the stamp of each truck, the
// species its order bought).

#include "database/Connection.h"
#include "database/DateTime.h"
#include "database/plant/DemoPlant.h"
#include "database/postgres/PgLink.h"
#include "support/BancoServidorDeTeste.h"
#include "support/EscalaDoDia.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pcr1::soak {

using testsupport::Documento;
using testsupport::Especie;
using testsupport::Lote;

class SoakPlant {
public:
  static constexpr int kEmpresa = 1;
  static constexpr const char* kEstacao = "SOAK";

  // Makes the demo plant in `dir` with room in the schedule for `animais` and more, its
  // traceability service at `urlDoServico`. With
  // `servidor` (a superuser's address) the plant goes to a new database on that server, each of
  // the `estacoes` stations with a login of its own (so the server tells their sessions apart);
  // `dir` keeps the connection texts, the settings and the printer ports.
  SoakPlant(const std::filesystem::path& dir, int animais, std::uint64_t seed, const std::string& urlDoServico,
            const std::optional<std::string>& servidor = std::nullopt, int estacoes = 2);

  const std::filesystem::path& dir() const { return dir_; }
  const database::plant::DemoSetup& demo() const { return demo_; }
  bool noServidor() const { return banco_ != nullptr; }
  // The connection text station `estacao` (1, 2, ...) starts with.
  std::filesystem::path conexaoDaEstacao(int estacao) const;
  // The server login of station `estacao` (0: the soak's own), as the server names its sessions.
  std::string loginDaEstacao(int estacao) const;
  // A new superuser link to the server plant (the soak's checks and faults; one per thread).
  database::postgres::PgLink administrador() const;
  // The soak's own connection again, after the server was restarted under it.
  void reconecta() { db_ = conecta(); }
  const database::DateTime& dia() const { return demo_.result.date; }
  long long registradosAntes() const { return registradosAntes_; }
  long long capacidade() const { return lotes_.empty() ? 0 : lotes_.back().ultimaSequencia; }
  const std::string& raca() const { return raca_; }
  const std::vector<std::string>& motivosDaCalha() const { return motivosDaCalha_; }

  // A new connection to the plant (the soak's own, as any other client of the plant).
  std::unique_ptr<database::Connection> conecta() const;
  database::Connection& db() { return *db_; }

  // The lot of the schedule shown as this number on a station's screen.
  Lote* lotePorSequencia(long long sequenciaDoLote);
  // The next unread document of the lot, for one station only (shared by the stations).
  std::optional<Documento> tomaDocumento(Lote& lote);
  // A document some station already took (to read it again), if any.
  std::optional<Documento> documentoJaTomado(const Lote& lote);

private:
  void levaAoServidor(const std::string& servidor, int estacoes);

  std::filesystem::path dir_;
  std::unique_ptr<testsupport::BancoServidorDeTeste> banco_;
  std::string senhaDemo_;
  database::plant::DemoSetup demo_;
  std::unique_ptr<database::Connection> db_;
  std::vector<Lote> lotes_;
  long long registradosAntes_ = 0;
  std::string raca_;
  std::vector<std::string> motivosDaCalha_;
  std::mutex mutex_;
};

} // namespace pcr1::soak
