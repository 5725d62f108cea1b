#include "SoakOperator.h"

#include "database/DatabaseError.h"
#include "database/Query.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace pcr1::soak {

namespace {

constexpr int kF4 = 0x73, kF5 = 0x74;
constexpr const char* kFaultPoints[] = {"confirmacao-apos-insercao", "confirmacao-historico",
                                        "confirmacao-antes-commit"};

// The station is gone (killed by the soak or ended on its own) in the middle of an animal.
struct Morte {};

bool comecaCom(const std::string& s, const std::string& prefixo) { return s.rfind(prefixo, 0) == 0; }

// How long an operator keeps trying an action the server plant refused for a lost session: a
// restarted server takes a second or two to come back.
constexpr int kTentativasNaQueda = 60;
constexpr auto kPausaNaQueda = std::chrono::milliseconds(250);

// What the station shows for the event: its message lines and the dialogs it opened.
std::string oQueDisse(const nlohmann::json& s) {
  std::string t = s.value("message", "") + " / " + s.value("technical", "");
  if (s.contains("dialogs"))
    for (const auto& d : s["dialogs"]) t += " / " + d.value("text", "");
  return t;
}

bool falaDeSessaoPerdida(const std::string& t) {
  return t.find("Conexão com o servidor de banco de dados perdida") != std::string::npos ||
         t.find("Não foi possível conectar ao servidor de banco de dados") != std::string::npos;
}

bool falaDeBloqueio(const std::string& t) {
  for (const char* e :
       {"lock timeout", "deadlock", "could not serialize", "database is locked", "ORA-00054", "ORA-00060", "bloqueio"})
    if (t.find(e) != std::string::npos) return true;
  return false;
}

// The station tells of a failed statement in an error dialog of that event (its message lines
// keep older texts): this event was refused for a lost session.
bool dialogoDeSessaoPerdida(const nlohmann::json& s) {
  if (s.contains("dialogs"))
    for (const auto& d : s["dialogs"])
      if (falaDeSessaoPerdida(d.value("text", ""))) return true;
  return false;
}

// Actions an operator repeats as they are when the station refused them: all but typing and
// ticking (those would add to what the field or the list already holds).
bool repetivel(const std::string& acao) {
  return !comecaCom(acao, "type ") && !comecaCom(acao, "check ") && !comecaCom(acao, "answer ") &&
         acao != "key Backspace";
}

// Runs a shell command (the test server's own restart command) and waits for it.
int executa(const std::string& comando) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", comando.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

SoakOperator::SoakOperator(OperatorSetup setup, SoakPlant& plant, SoakService& service, SoakJournal& journal,
                           StationSetup station, std::atomic<long long>& restantes)
    : setup_(std::move(setup)), plant_(plant), service_(service), journal_(journal), station_(std::move(station)),
      restantes_(restantes), random_(setup_.seed), proximoCracha_(setup_.primeiroCracha) {
  db_ = plant_.conecta();
}

bool SoakOperator::chance(int emCada) { return std::uniform_int_distribution<int>(1, emCada)(random_) == 1; }

int SoakOperator::sorteia(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(random_); }

std::string SoakOperator::texto(const char* campo) const {
  const auto& v = s_["fields"][campo];
  return v.is_string() ? v.get<std::string>() : std::string();
}

int SoakOperator::passo() const { return s_.value("step", 0); }

nlohmann::json SoakOperator::ev(const std::string& line) {
  ++evento_;
  if (evento_ == matarNoEvento_) morre(line, false);
  for (int vez = 1;; ++vez) {
    try {
      s_ = station_.event(line);
    } catch (const StationEnded& e) {
      terminou(e.what());
    }
    if (s_.contains("error")) throw std::runtime_error("the host refused the event '" + line + "': " + s_.dump());
    if (!sessaoPerdida(line) || line == "key F12" || !repetivel(line) || !dialogoDeSessaoPerdida(s_) ||
        vez == kTentativasNaQueda)
      return s_;
    journal_.conta("actions done again after a lost session");
    std::this_thread::sleep_for(kPausaNaQueda);
  }
}

nlohmann::json SoakOperator::scan(const std::string& code, bool torn) {
  if (++evento_ == matarNoEvento_) morre(code, true);
  for (int vez = 1;; ++vez) {
    try {
      s_ = station_.scan(code, torn && vez == 1);
    } catch (const StationEnded& e) {
      terminou(e.what());
    }
    if (!sessaoPerdida("scan") || !dialogoDeSessaoPerdida(s_) || vez == kTentativasNaQueda) return s_;
    journal_.conta("reads done again after a lost session");
    std::this_thread::sleep_for(kPausaNaQueda);
  }
}

bool SoakOperator::sessaoPerdida(const std::string& acao) {
  if (setup_.loginServidor.empty()) return false;
  const std::string disse = oQueDisse(s_);
  if (falaDeBloqueio(disse)) {
    journal_.conta("broken: a lock error reached the operator");
    std::cerr << "station " << setup_.estacao << ", " << acao << ": " << disse << "\n";
  }
  if (!falaDeSessaoPerdida(disse)) return false;
  journal_.conta("state lines telling of a lost session");
  if (std::getenv("SOAK_DEBUG")) std::cerr << "station " << setup_.estacao << ", " << acao << ": " << s_.dump() << "\n";
  return true;
}

database::postgres::PgLink SoakOperator::administrador(const std::string& login) {
  // Another operator may be restarting the server right now.
  for (int vez = 1;; ++vez) {
    try {
      auto servidor = plant_.administrador();
      const database::Value valor(login);
      (void)servidor.consulta("SELECT set_config('pcr1soak.login', $1, false)", std::span(&valor, 1));
      return servidor;
    } catch (const database::DatabaseError&) {
      if (vez == kTentativasNaQueda) throw;
      std::this_thread::sleep_for(kPausaNaQueda);
    }
  }
}

int SoakOperator::terminaSessoes() {
  for (int vez = 1;; ++vez) {
    try {
      auto servidor = administrador(setup_.loginServidor);
      return static_cast<int>(servidor
                                  .consulta("SELECT pg_terminate_backend(pid) FROM pg_stat_activity\n"
                                            " WHERE datname = current_database()\n"
                                            "   AND usename = current_setting('pcr1soak.login')\n"
                                            "   AND application_name = 'pcr1'")
                                  .size());
    } catch (const database::DatabaseError&) {
      if (vez == kTentativasNaQueda) throw;
      std::this_thread::sleep_for(kPausaNaQueda);
    }
  }
}

void SoakOperator::falhaEntreAnimais(FalhaDoServidor f) {
  if (f == FalhaDoServidor::Reinicio) {
    journal_.conta("server restarts");
    if (executa(setup_.reiniciaServidor + " restart -m fast -w >/dev/null") != 0)
      throw std::runtime_error("the test server did not restart");
  } else if (terminaSessoes() > 0) {
    journal_.conta("sessions ended between animals");
  } else {
    journal_.conta("terminations between animals that found no session");
    return;
  }
  // The operator takes the lot again: the station tells of the lost session and goes on.
  ++evento_;
  try {
    s_ = station_.event("key F3");
  } catch (const StationEnded& e) {
    terminou(e.what());
  }
  if (sessaoPerdida("key F3 after a lost session"))
    journal_.conta("lost sessions the station told of at the next lot taken");
  else
    journal_.conta("lost sessions the station did not tell of at the next lot taken");
  ev("key F3");
  ev("key F2");
  loteDoF3_ = texto("lblDescricaoLote");
}

void SoakOperator::confirmaCortando() {
  // F12, and the station's session ended as soon as its confirmation holds a transaction open
  // (one begun before the statement it runs, or idle in it). The server itself watches for it,
  // for up to 5 s: far quicker than a round trip per look.
  constexpr const char* kCorta = R"(DO $$
DECLARE n integer := 0;
BEGIN
  FOR i IN 1..25000 LOOP
    PERFORM pg_stat_clear_snapshot();
    SELECT count(*) INTO n FROM (
      SELECT pg_terminate_backend(pid) FROM pg_stat_activity
       WHERE datname = current_database() AND usename = current_setting('pcr1soak.login')
         AND application_name = 'pcr1' AND xact_start IS NOT NULL
         AND (state <> 'active' OR xact_start < query_start)) t;
    EXIT WHEN n > 0;
    PERFORM pg_sleep(0.0002);
  END LOOP;
  PERFORM set_config('pcr1soak.cortadas', n::text, false);
END $$)";
  auto servidor = administrador(setup_.loginServidor);
  ++evento_;
  station_.send("key F12");
  long long cortadas = 0;
  try {
    servidor.executa(kCorta);
    cortadas = servidor.consulta("SELECT current_setting('pcr1soak.cortadas')").at(0).at(0).asInteger();
    journal_.conta(cortadas > 0 ? "sessions ended inside a confirmation" : "confirmations that ended before their cut");
  } catch (const database::DatabaseError&) {
    // Another operator restarted the server meanwhile: that ended the session instead.
    journal_.conta("cuts of a confirmation a server restart overtook");
  }
  try {
    s_ = station_.answer();
  } catch (const StationEnded& e) {
    terminou(e.what());
  }
  sessaoPerdida("key F12 cut");
  if (cortadas == 0 && std::getenv("SOAK_DEBUG")) std::cerr << "F12 not cut: " << s_.dump() << "\n";
}

void SoakOperator::terminouAoAbrir(const std::string& como) {
  // Before its window opened, the host ends (and says why) when it cannot have the server; any
  // other end there is a crash.
  if (plant_.noServidor() && station_.semServidorAoAbrir())
    journal_.conta("stations that found the server down at start and were started again");
  else
    journal_.conta("station ended on its own: " + como);
}

void SoakOperator::terminou(const std::string& como) {
  // A station armed with a fault point kills itself there; anything else is a crash.
  if (armado_ && como == "killed by signal 9")
    journal_.conta("deaths at fault points");
  else
    journal_.conta("station ended on its own: " + como);
  armado_.reset();
  throw Morte{};
}

void SoakOperator::morre(const std::string& line, bool leitor) {
  if (leitor)
    station_.killDuringScan(line, sorteia(0, 40'000));
  else
    station_.killDuring(line, sorteia(0, 40'000));
  journal_.conta(line == "key F12" && !leitor ? "kills during a confirmation" : "kills at another event");
  throw Morte{};
}

namespace {
constexpr int kTentativasDeAbrir = 60;
} // namespace

void SoakOperator::abre(bool reinicio) {
  std::optional<std::string> faultPoint;
  // Now and then a restarted station dies at a chosen point of its next confirmation.
  if (reinicio && chance(4)) {
    faultPoint = kFaultPoints[sorteia(0, 2)];
    journal_.conta(std::string("restarts armed to die at ") + *faultPoint);
  }
  for (int tentativa = 1;; ++tentativa) {
    try {
      armado_ = faultPoint;
      s_ = station_.start(faultPoint);
      comeca();
      return;
    } catch (const StationEnded& e) {
      terminouAoAbrir(e.what());
    } catch (const Morte&) {
    }
    // A server being restarted refuses new sessions for a few seconds: the operator starts the
    // program again a little later, as often as that takes (about 30 s at most).
    if (tentativa == kTentativasDeAbrir) throw std::runtime_error("the station does not start (see the host log)");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

void SoakOperator::comeca() {
  // The day the plant was made for, whatever the clock says by now; F3 takes the schedule's
  // lot, F2 gives the keyboard reader its field.
  matarNoEvento_ = -1;
  for (const auto& e :
       {"answer " + plant_.dia().toBr(), std::string("key Shift+Ctrl+D"), std::string("key F3"), std::string("key F2")})
    ev(e);
  loteDoF3_ = texto("lblDescricaoLote");
}

bool SoakOperator::registrado(const std::string& cracha) {
  // The soak's own session goes with a restarted server too: it reconnects on the next try.
  for (int vez = 1;; ++vez) {
    try {
      database::Query q(*db_,
                        "SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE CRACHA = :CRACHA AND DATA_ABATE = :DATA");
      q.bindText("CRACHA", cracha).bind("DATA", database::Value(plant_.dia())).open();
      return q.field(0).asInteger() > 0;
    } catch (const database::DatabaseError&) {
      if (vez == kTentativasNaQueda) throw;
      std::this_thread::sleep_for(kPausaNaQueda);
    }
  }
}

void SoakOperator::quebraImpressora() {
  std::error_code ec;
  std::filesystem::remove(setup_.printerPort, ec);
  // A folder where the port's file should be: every print to it fails.
  std::filesystem::create_directory(setup_.printerPort, ec);
  impressoraQuebrada_ = true;
  journal_.conta("label port broken");
}

void SoakOperator::consertaImpressora() {
  if (!impressoraQuebrada_) return;
  std::error_code ec;
  std::filesystem::remove(setup_.printerPort, ec);
  impressoraQuebrada_ = false;
}

void SoakOperator::trabalha() {
  abre(false);
  for (long long n = restantes_.fetch_sub(1); n > 0; n = restantes_.fetch_sub(1)) {
    cortarConfirmacao_ = false;
    if (const auto f = setup_.falhas.find(n); f != setup_.falhas.end()) {
      if (f->second == FalhaDoServidor::SessaoNaConfirmacao) {
        cortarConfirmacao_ = true;
      } else {
        try {
          falhaEntreAnimais(f->second);
        } catch (const Morte&) {
          journal_.conta("restarts");
          abre(true);
        }
      }
    }
    service_.talvezFalhe();
    Animal a;
    a.estacao = setup_.estacao;
    a.cracha = std::to_string(proximoCracha_++);
    for (;;) {
      bool noF12 = false;
      Resultado r = Resultado::Feito;
      evento_ = 0;
      matarNoEvento_ = -1;
      if (setup_.killEvery > 0 && chance(setup_.killEvery)) matarNoEvento_ = chance(2) ? 1000 : sorteia(1, 12);
      try {
        r = animal(a);
      } catch (const Morte&) {
        r = Resultado::Morreu;
        noF12 = evento_ >= 1000;
      }
      if (r == Resultado::Feito) break;
      consertaImpressora();
      journal_.conta("restarts");
      abre(true);
      // The operator looks at the day's registrations: what was committed before the end stays.
      if (noF12 && registrado(a.cracha)) {
        a.desfecho = Desfecho::RegistradoSemAviso;
        break;
      }
      if (!a.brinco.empty()) {
        const Lote* agora = plant_.lotePorSequencia(std::atoll(texto("lblDescricaoLote").c_str()));
        if (agora == nullptr || agora->id != a.lote) {
          a.desfecho = Desfecho::Abandonado;
          a.mensagem = "the schedule moved to another lot while the station was down";
          break;
        }
      }
    }
    consertaImpressora();
    if (a.desfecho == Desfecho::Abandonado && a.mensagem.empty()) a.mensagem = "(no message)";
    journal_.registra(a);
  }
  station_.kill();
}

SoakOperator::Resultado SoakOperator::animal(Animal& a) {
  // Reader noise: bytes outside any packet, and now and then a packet of rubbish.
  if (chance(15)) {
    std::string bytes;
    for (int i = sorteia(1, 40); i > 0; --i) bytes += static_cast<char>(sorteia(0x20, 0x7e));
    station_.noise(bytes);
    journal_.conta("noise bursts");
  }
  if (chance(40)) {
    std::string lixo;
    for (int i = sorteia(3, 12); i > 0; --i) lixo += "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789"[sorteia(0, 33)];
    scan(lixo);
    journal_.conta("rubbish packets");
    // Whatever the rubbish was taken for, the operator goes back to the ear tag: from the badge
    // field, as F2 in the ear-tag field itself only checks what it holds.
    ev("focus edtCracha");
    ev("key F2");
  }
  // The stamp list belongs to the lot taken with F3: at a new lot the operator takes the lot
  // again, and now and then at any animal.
  if (texto("lblDescricaoLote") != loteDoF3_ || chance(40)) {
    ev("key F3");
    ev("key F2");
    loteDoF3_ = texto("lblDescricaoLote");
    journal_.conta("lot taken with F3");
  }

  Lote* lote = plant_.lotePorSequencia(std::atoll(texto("lblDescricaoLote").c_str()));
  if (lote == nullptr) throw std::runtime_error("the station shows no lot of the schedule: " + s_.dump());
  long long recebimento = lote->carimbo.empty() ? 0 : lote->carimbo.begin()->second;
  if (a.brinco.empty()) {
    a.lote = lote->id;
    if (chance(25)) {
      if (const auto d = plant_.documentoJaTomado(*lote)) {
        a.brinco = d->numero;
        a.recebimento = d->recebimento;
        a.repetido = true;
        journal_.conta("documents read again");
      }
    }
    if (a.brinco.empty() && !chance(10)) {
      if (const auto d = plant_.tomaDocumento(*lote)) {
        a.brinco = d->numero;
        a.recebimento = d->recebimento;
      }
    }
    if (a.brinco.empty()) {
      a.brinco = lote->rastreado ? (chance(3) ? "SB-EX" : "SB") : "NR";
      journal_.conta("animals without document");
    }
  } else if (lote->id != a.lote) {
    a.desfecho = Desfecho::Abandonado;
    a.mensagem = "the lot on the screen moved on";
    return Resultado::Feito;
  }

  // The ear tag: scanned (sometimes in two pieces) or typed into its field (F2). A wedge
  // reader's "X" prefix is for when no field has the focus, which this operator never leaves.
  // "X" typed while the window previews keys starts a wedge code: "SB-EX" is always scanned.
  const bool digitado = chance(4) && a.brinco.find('X') == std::string::npos;
  if (!digitado) {
    const bool torn = chance(5);
    scan(a.brinco, torn);
    journal_.conta(torn ? "ear tags scanned torn" : "ear tags scanned");
  } else {
    ev("key F2");
    // What the field still holds goes first, key by key, as the operator clears it.
    const std::string antes = texto("edtBrinco");
    if (s_.value("focused", "") == "edtBrinco" && !antes.empty()) {
      ev("key End");
      for (std::size_t i = 0; i < antes.size(); ++i) ev("key Backspace");
    }
    ev("type " + a.brinco);
    ev("key Enter");
    journal_.conta("ear tags typed");
  }
  const auto debug = [&](const char* onde) {
    if (std::getenv("SOAK_DEBUG")) std::cerr << onde << " " << a.brinco << ": " << s_.dump() << "\n";
  };
  // An animal after one that was not confirmed keeps that one's badge: the operator goes back
  // to the badge.
  if (passo() == kF5) ev("key F4");
  if (passo() != kF4) {
    a.desfecho = a.repetido ? Desfecho::Recusado : Desfecho::Abandonado;
    a.mensagem = s_.value("message", "");
    debug("ear tag");
    return Resultado::Feito;
  }
  scan(a.cracha);
  if (passo() != kF5) {
    a.desfecho = Desfecho::Abandonado;
    a.mensagem = "badge: " + s_.value("message", "");
    debug("badge");
    return Resultado::Feito;
  }

  // Sex, age band, race, gender and stamp agree with the order's species, as the day's
  // operator sets them.
  const std::string sexo = texto("edtSexo"), idade = texto("edtIdade");
  const int faixa = idade.empty() ? 0 : std::atoi(idade.c_str());
  const auto cabe = std::find_if(lote->especies.begin(), lote->especies.end(),
                                 [&](const Especie& e) { return e.sexo == sexo && faixa > 0 && e.admite(faixa); });
  if (lote->especies.empty()) throw std::runtime_error("a lot whose order bought no species");
  const Especie& especie = cabe != lote->especies.end() ? *cabe : lote->especies.front();
  if (especie.sexo != sexo) scan(especie.sexo == "M" ? "S1" : "S2");
  if (faixa == 0 || !especie.admite(faixa))
    scan(fmt::format("I{}", especie.faixas.empty() ? 3 : especie.faixas.front()));
  if (s_["fields"]["dblkRaca"].is_null()) scan("R" + plant_.raca());
  scan(fmt::format("G{}", especie.id));
  // The stamp of the truck that brought the document, the first truck's for the others.
  if (const auto it = lote->carimbo.find(a.recebimento); !a.repetido && it != lote->carimbo.end())
    recebimento = it->second;
  ev("key F10");
  ev(fmt::format("select dblkCarimbo {}", recebimento));

  // Now and then the trimmer ticks a reason or two in the disqualification list.
  a.motivos.clear();
  if (chance(8) && !plant_.motivosDaCalha().empty()) {
    ev("key F8");
    const auto& motivos = plant_.motivosDaCalha();
    std::vector<std::string> marcados;
    for (int i = sorteia(1, 2); i > 0; --i) {
      const std::string& m = motivos[static_cast<std::size_t>(sorteia(0, static_cast<int>(motivos.size()) - 1))];
      if (std::find(marcados.begin(), marcados.end(), m) != marcados.end()) continue;
      ev("check dblkDesclassificacao " + m);
      marcados.push_back(m);
    }
    for (const auto& m : marcados)
      if (std::find(lote->motivosQueDesclassificam.begin(), lote->motivosQueDesclassificam.end(), m) !=
          lote->motivosQueDesclassificam.end())
        a.motivos.push_back(m);
    journal_.conta("reasons ticked", static_cast<long long>(marcados.size()));
  }

  if (setup_.estacao == 1 && chance(40)) quebraImpressora();

  // The confirmation; a service that does not answer, or a plant busy with the other
  // station, gets the operator's F12 again.
  evento_ = std::max(evento_, 999);
  std::string tecnicaAntes = s_.value("technical", "");
  if (cortarConfirmacao_ && matarNoEvento_ != evento_ + 1) {
    cortarConfirmacao_ = false;
    confirmaCortando();
  } else {
    ev("key F12");
  }
  bool cortada = false;
  for (int tentativa = 1;; ++tentativa) {
    const std::string msg = s_.value("message", ""), tecnica = s_.value("technical", "");
    // The technical line keeps its text until another replaces it: only a new one, or a dialog
    // of this event, tells of this confirmation.
    const bool perdida = !setup_.loginServidor.empty() &&
                         (dialogoDeSessaoPerdida(s_) || (falaDeSessaoPerdida(tecnica) && tecnica != tecnicaAntes));
    if (msg == "CONFIRMADO!") {
      a.desfecho = Desfecho::Confirmado;
      break;
    }
    if (comecaCom(msg, "Atenção! Falha na Impressão da Etiqueta!")) {
      a.desfecho = Desfecho::FalhaEtiqueta;
      a.mensagem = msg + (tecnica.empty() ? "" : " / " + tecnica);
      // Both stations print to one port file, so station 1's folder in its place fails the other's
      // labels too; that failure names the folder, a lock would not. A session the server lost
      // after the commit fails the label as well.
      a.impressoraQuebrada = impressoraQuebrada_ || tecnica.find("Is a directory") != std::string::npos || perdida;
      consertaImpressora();
      // The screen keeps the animal whose label failed: the operator takes the lot again.
      ev("key F3");
      ev("key F2");
      loteDoF3_ = texto("lblDescricaoLote");
      break;
    }
    if (comecaCom(msg, "Atenção! Brinco já registrado")) {
      a.desfecho = Desfecho::Recusado;
      a.mensagem = msg;
      break;
    }
    // A confirmation whose session the server lost was undone there; the station says so and
    // keeps the animal on the screen, to be confirmed again once the server is back.
    if (perdida && tentativa < kTentativasNaQueda) {
      if (!cortada) journal_.conta("confirmations cut by a lost session");
      cortada = true;
      a.cortada = true;
      if (texto("edtCracha") != a.cracha || texto("edtBrinco") != a.brinco) {
        // The session went after the commit, as the station moved on to the next animal: the
        // operator finds the animal in the day's registrations.
        a.mensagem = msg + " / " + tecnica;
        if (registrado(a.cracha)) {
          a.desfecho = Desfecho::RegistradoSemAviso;
          journal_.conta("confirmations whose session was lost after their commit");
        } else {
          journal_.conta("broken: a confirmation cut by a lost session took the animal off the screen unregistered");
          a.desfecho = Desfecho::Abandonado;
          debug("F12 cut");
        }
        break;
      }
      std::this_thread::sleep_for(kPausaNaQueda);
      tecnicaAntes = tecnica;
      ev("key F12");
      continue;
    }
    if (tentativa < 8 && (msg.find("Falha na Integra") != std::string::npos || !tecnica.empty())) {
      journal_.conta("confirmations pressed again");
      tecnicaAntes = tecnica;
      ev("key F12");
      continue;
    }
    a.desfecho = Desfecho::Abandonado;
    a.mensagem = msg + (tecnica.empty() ? "" : " / " + tecnica);
    debug("F12");
    break;
  }
  if (cortada && a.desfecho == Desfecho::Abandonado)
    journal_.conta("broken: a confirmation cut by a lost session could not be confirmed again");
  else if (cortada && (a.desfecho == Desfecho::Confirmado || a.desfecho == Desfecho::FalhaEtiqueta))
    journal_.conta("confirmations cut by a lost session and confirmed again");
  return Resultado::Feito;
}

} // namespace pcr1::soak
