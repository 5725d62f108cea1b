#pragma once

// The operator of one station in a soak run: animal after animal as the readers and the
// keyboard bring them, with the day's accidents (reader noise, torn packets, a document read
// twice, lot changes, a label printer that fails, the station killed and started again).

#include "SoakJournal.h"
#include "SoakPlant.h"
#include "SoakService.h"
#include "SoakStation.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace pcr1::soak {

// Faults of the server plant, each at the animal the run still had this many to go when it
// started (the operator who takes that animal brings it about).
enum class FalhaDoServidor {
  Reinicio,            // the server restarted (every session of the plant ends)
  SessaoEntreAnimais,  // the station's session ended between two animals
  SessaoNaConfirmacao, // the station's session ended inside the animal's confirmation
};

struct OperatorSetup {
  int estacao = 0; // 1 or 2
  std::uint64_t seed = 1;
  long long primeiroCracha = 0;      // badges of this station start here
  int killEvery = 100;               // on average one kill every this many animals; 0: none
  std::filesystem::path printerPort; // the leather label's file port
  // The server plant only: the station's server login, the faults and how to restart the server.
  std::string loginServidor;
  std::map<long long, FalhaDoServidor> falhas;
  std::string reiniciaServidor; // a shell command
};

class SoakOperator {
public:
  SoakOperator(OperatorSetup setup, SoakPlant& plant, SoakService& service, SoakJournal& journal, StationSetup station,
               std::atomic<long long>& restantes);
  // Works until no animal is left; throws on what the soak cannot go on from (a hung host).
  void trabalha();

private:
  enum class Resultado { Feito, Morreu };
  Resultado animal(Animal& a);
  void abre(bool reinicio);
  void comeca(); // the start of a shift: the day, the lot, the reader's field
  nlohmann::json ev(const std::string& line);
  nlohmann::json scan(const std::string& code, bool torn = false);
  // After a state line on the server plant: a lock error is counted as broken; a lost session
  // tells whether the operator should do the same again.
  bool sessaoPerdida(const std::string& acao);
  void falhaEntreAnimais(FalhaDoServidor f);
  // The server plant's superuser, with the station's login at hand (pcr1soak.login).
  database::postgres::PgLink administrador(const std::string& login);
  int terminaSessoes();
  void confirmaCortando();
  [[noreturn]] void morre(const std::string& line, bool leitor);
  [[noreturn]] void terminou(const std::string& como);
  // The same, for a station that ended while it was being started (the loop there tries again).
  void terminouAoAbrir(const std::string& como);
  std::string texto(const char* campo) const;
  int passo() const;
  bool chance(int emCada);
  int sorteia(int de, int ate);
  bool registrado(const std::string& cracha);
  void quebraImpressora();
  void consertaImpressora();

  OperatorSetup setup_;
  SoakPlant& plant_;
  SoakService& service_;
  SoakJournal& journal_;
  SoakStation station_;
  std::atomic<long long>& restantes_;
  std::mt19937_64 random_;
  nlohmann::json s_;
  long long proximoCracha_;
  std::string loteDoF3_;   // the lot the stamp list was loaded for
  int matarNoEvento_ = -1; // index of the event of this animal to kill the station at
  int evento_ = 0;
  bool impressoraQuebrada_ = false;
  std::optional<std::string> armado_; // the fault point the running station dies at
  bool cortarConfirmacao_ = false;    // this animal's confirmation loses its session
  std::unique_ptr<database::Connection> db_;
};

} // namespace pcr1::soak
