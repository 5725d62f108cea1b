#include "SoakChecks.h"

#include "database/Query.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace pcr1::soak {

namespace {

using database::Query;
using database::Value;

// What the run may write: the registrations and their history, the service's integration log,
// the sequences those take, and the layouts' last-use stamp the label printing keeps.
const std::set<std::string> kPodeEscrever = {
    "VORTA_PEC.REGISTRO_ABATE", "VORTA_PEC.HISTORICO_ANOMALIA", "VORTA_MAT.INTEGRACAO_LOG", "VORTA.PCR1_SEQUENCES",
    "VORTA_PEC.PCR1_SEQUENCES", "VORTA_MAT.PCR1_SEQUENCES",     "VORTA_VEN.LAYOUT_EXP",
};

struct Registro {
  long long id = 0, sequencia = 0, lote = 0;
  std::string cracha;
  bool temDia = false;
};

// The sequence the station names in "Brinco já registrado na sequência N"; 0 when none.
long long sequenciaDita(const std::string& mensagem) {
  const std::string marca = "sequência ";
  const auto p = mensagem.find(marca);
  return p == std::string::npos ? 0 : std::atoll(mensagem.c_str() + p + marca.size());
}

PlantSnapshot fotografia(SoakPlant& plant) {
  if (!plant.noServidor()) return snapshot(plant.dir());
  auto servidor = plant.administrador();
  return snapshot(servidor);
}

} // namespace

Antes antesDoTurno(SoakPlant& plant) {
  Antes a;
  a.ultimoRegistro = Query(plant.db(), "SELECT NVL(MAX(ID_REGISTRO_ABATE), 0) FROM VORTA_PEC.REGISTRO_ABATE")
                         .open()
                         .field(0)
                         .asInteger();
  a.ultimoHistorico = Query(plant.db(), "SELECT NVL(MAX(ID_HISTORICO_ANOMALIA), 0) FROM VORTA_PEC.HISTORICO_ANOMALIA")
                          .open()
                          .field(0)
                          .asInteger();
  a.tabelas = fotografia(plant);
  return a;
}

ResultadoChecagem checa(SoakPlant& plant, const Antes& antes, const SoakJournal& journal,
                        const std::vector<standin::RecordedRequest>& pedidos, const std::string& caminhoCorrelacao) {
  ResultadoChecagem r;
  const auto viola = [&](std::string v) {
    if (r.violacoes.size() < 50) r.violacoes.push_back(std::move(v));
    ++r.contagem["violations"];
  };

  // The run's registrations, by badge (each animal of the run has a badge of its own).
  std::map<std::string, std::vector<Registro>> porCracha;
  std::map<long long, Registro> porId;
  {
    Query q(plant.db(), "SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE, ID_LOTE_ABATE, CRACHA, ID_DIA\n"
                        "  FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE > :ULTIMO");
    for (q.bindInteger("ULTIMO", antes.ultimoRegistro).open(); !q.eof(); q.next()) {
      Registro g{q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(), q.field(3).asText(),
                 !q.field(4).isNull()};
      porCracha[g.cracha].push_back(g);
      porId[g.id] = g;
    }
  }
  r.contagem["registrations written"] = static_cast<long long>(porId.size());

  // History of the run, by registration.
  std::map<long long, std::multiset<std::string>> historico;
  {
    Query q(plant.db(), "SELECT ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO FROM VORTA_PEC.HISTORICO_ANOMALIA\n"
                        " WHERE ID_HISTORICO_ANOMALIA > :ULTIMO");
    long long n = 0;
    for (q.bindInteger("ULTIMO", antes.ultimoHistorico).open(); !q.eof(); q.next(), ++n) {
      const long long id = q.field(0).asInteger();
      if (!porId.count(id)) viola(fmt::format("history row of registration {}, which does not exist", id));
      historico[id].insert(q.field(1).asText());
    }
    r.contagem["history rows written"] = n;
  }

  // Every animal against what the plant holds.
  std::set<std::string> crachasVistos;
  for (const Animal& a : journal.animais()) {
    crachasVistos.insert(a.cracha);
    const auto it = porCracha.find(a.cracha);
    const std::size_t n = it == porCracha.end() ? 0 : it->second.size();
    switch (a.desfecho) {
    case Desfecho::Confirmado:
    case Desfecho::FalhaEtiqueta:
    case Desfecho::RegistradoSemAviso: {
      ++r.contagem[a.desfecho == Desfecho::Confirmado ? "animals confirmed"
                   : a.desfecho == Desfecho::FalhaEtiqueta
                       ? "animals registered, label failed"
                       : "animals registered as the station died or lost its session"];
      // Only the port broken on purpose may fail a label: never the other station's lock.
      if (a.desfecho == Desfecho::FalhaEtiqueta && !a.impressoraQuebrada)
        viola(fmt::format("badge {}: its label failed with the port working: {}", a.cracha, a.mensagem));
      if (n != 1) {
        viola(fmt::format("badge {} (ear tag {}): {} registrations for one confirmation", a.cracha, a.brinco, n));
        break;
      }
      const Registro& g = it->second.front();
      if (g.lote != a.lote)
        viola(fmt::format("badge {}: registered in lot {}, read in lot {}", a.cracha, g.lote, a.lote));
      const auto& h = historico[g.id];
      for (const auto& m : a.motivos)
        if (!h.count(m)) viola(fmt::format("badge {}: ticked reason {} has no history row", a.cracha, m));
      for (auto m = h.begin(); m != h.end(); m = h.upper_bound(*m))
        if (h.count(*m) > 1) viola(fmt::format("badge {}: reason {} recorded {} times", a.cracha, *m, h.count(*m)));
      break;
    }
    case Desfecho::Recusado:
      // A session lost while the server was committing leaves the station unsure: the server may
      // have kept it. Pressed again, the station then names the sequence the plant holds.
      if (n == 1 && a.cortada && sequenciaDita(a.mensagem) == it->second.front().sequencia) {
        ++r.contagem["animals whose cut confirmation the server had committed (said already registered)"];
        break;
      }
      ++r.contagem["animals refused (document already registered)"];
      if (n != 0) viola(fmt::format("badge {}: refused with '{}' but registered", a.cracha, a.mensagem));
      break;
    case Desfecho::Abandonado:
      ++r.contagem["animals abandoned: " + a.mensagem];
      if (n != 0) viola(fmt::format("badge {}: abandoned ('{}') but registered", a.cracha, a.mensagem));
      break;
    }
  }
  for (const auto& [cracha, registros] : porCracha)
    if (!crachasVistos.count(cracha))
      viola(fmt::format("registration {} (badge {}) that no operator confirmed", registros.front().id, cracha));

  // No sequence and no document twice on a day.
  {
    Query q(plant.db(), "SELECT CODIGO_EMPRESA, DATA_ABATE, SEQUENCIA_ABATE, COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE\n"
                        " GROUP BY CODIGO_EMPRESA, DATA_ABATE, SEQUENCIA_ABATE HAVING COUNT(*) > 1");
    for (q.open(); !q.eof(); q.next())
      viola(fmt::format("company {} date {}: sequence {} taken {} times", q.field(0).asText(), q.field(1).asText(),
                        q.field(2).asText(), q.field(3).asText()));
    Query d(plant.db(), "SELECT DATA_ABATE, ID_DIA, COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_DIA IS NOT NULL\n"
                        " GROUP BY DATA_ABATE, ID_DIA HAVING COUNT(*) > 1");
    for (d.open(); !d.eof(); d.next())
      viola(fmt::format("date {}: document {} registered {} times", d.field(0).asText(), d.field(1).asText(),
                        d.field(2).asText()));
  }
  // Each confirmation takes the day's next sequence: the run's follow one another without a gap,
  // whatever the faults undid on the way.
  if (!porId.empty()) {
    std::set<long long> sequencias;
    for (const auto& [id, g] : porId) sequencias.insert(g.sequencia);
    const long long faixa = *sequencias.rbegin() - *sequencias.begin() + 1;
    if (faixa != static_cast<long long>(sequencias.size()))
      viola(fmt::format("the run's sequences {}..{} hold {} of {} numbers: a gap", *sequencias.begin(),
                        *sequencias.rbegin(), sequencias.size(), faixa));
  }

  // The service: a correlation is delivered when an HTTP success status reached the client
  // before its time-out, whatever the body says ("success": false or a reply that is not JSON
  // count as delivered and go to the integration log as failures, for the plant to follow up).
  // Its key is the lot's place in the schedule and the sequence.
  std::map<std::pair<long long, long long>, int> aceitas;
  long long total = 0, tarde = 0;
  for (const auto& p : pedidos) {
    if (p.path != caminhoCorrelacao) continue;
    ++total;
    const auto corpo = nlohmann::json::parse(p.body, nullptr, false);
    if (corpo.is_discarded()) {
      viola("a correlation whose body is not JSON: " + p.body);
      continue;
    }
    const bool sucesso = p.status >= 200 && p.status <= 299 && p.answer != "drop";
    if (sucesso && p.delayMs >= 1'000) ++tarde;
    if (!sucesso || p.delayMs >= 1'000) continue;
    ++aceitas[{corpo.value("v_nr_escala_abate", -1LL), corpo.value("v_nr_sequencial", -1LL)}];
  }
  r.contagem["correlation requests"] = total;
  r.contagem["correlation answers after the time-out"] = tarde;
  std::map<long long, long long> escalaDoLote;
  {
    Query q(plant.db(), "SELECT ID_LOTE_ABATE, SEQUENCIA, ID_ORDEM_COMPRA_GADO FROM VORTA_PEC.LOTE_ABATE");
    for (q.open(); !q.eof(); q.next()) {
      escalaDoLote[q.field(0).asInteger()] = q.field(1).asInteger();
    }
  }
  // A registration whose report the plant's rows cannot make (an order without its owner or
  // rural property) is reported empty: lot schedule 0, sequence 0. Each such delivery stands for
  // one registration that has no report of its own.
  long long vazios = 0;
  if (const auto it = aceitas.find({0, 0}); it != aceitas.end()) {
    vazios = it->second;
    aceitas.erase(it);
  }
  long long semRelatorio = 0;
  std::set<std::pair<long long, long long>> mantidas;
  long long reenviadas = 0;
  for (const auto& [id, g] : porId) {
    const std::pair<long long, long long> chave{escalaDoLote[g.lote], g.sequencia};
    mantidas.insert(chave);
    const int n = aceitas.count(chave) ? aceitas[chave] : 0;
    if (n == 0 && semRelatorio < vazios) {
      ++semRelatorio;
      continue;
    }
    if (n == 0) viola(fmt::format("registration {} (sequence {}) was never correlated", id, g.sequencia));
    if (n > 1) reenviadas += n - 1;
  }
  // The service hears of a registration before its commit, so a station that dies in between
  // leaves the service with a sequence the plant does not hold, unless the animal is confirmed
  // again under the same sequence (then it is a second delivery instead).
  long long orfas = 0;
  std::vector<std::string> semRegistro;
  for (const auto& [chave, n] : aceitas)
    if (!mantidas.count(chave)) {
      orfas += n;
      semRegistro.push_back(fmt::format("lot {} sequence {}", chave.first, chave.second));
    }
  r.contagem["correlations delivered"] = 0;
  for (const auto& [chave, n] : aceitas) r.contagem["correlations delivered"] += n;
  r.contagem["correlations sent again for a sequence (a station died before its commit)"] = reenviadas;
  r.contagem["registrations whose order cannot make a report (reported empty)"] = semRelatorio;
  const auto contagem = journal.contagem();
  const auto conta = [&](const char* k) { return contagem.count(k) ? contagem.at(k) : 0; };
  const long long mortesNoCommit = conta("kills during a confirmation") + conta("deaths at fault points") +
                                   conta("confirmations cut by a lost session");
  r.contagem["correlations the service holds for a registration a death rolled back"] = orfas;
  if (reenviadas + orfas > mortesNoCommit) {
    viola(fmt::format("{} correlations sent again and {} held by the service only, more than the {} deaths during "
                      "a confirmation",
                      reenviadas, orfas, mortesNoCommit));
    for (const auto& s : semRegistro) viola("the service holds " + s + ", which the plant does not");
  }

  // Nothing else written.
  const PlantSnapshot depois = fotografia(plant);
  for (const auto& [tabela, hash] : depois) {
    const auto it = antes.tabelas.find(tabela);
    if (it != antes.tabelas.end() && it->second == hash) continue;
    if (!kPodeEscrever.count(tabela)) viola("table " + tabela + " was written");
  }
  for (const auto& [tabela, hash] : antes.tabelas)
    if (!depois.count(tabela)) viola("table " + tabela + " is gone");

  for (const auto& [k, v] : contagem)
    if (k.rfind("station ended on its own", 0) == 0 || k.rfind("broken: ", 0) == 0)
      viola(fmt::format("{} ({} times)", k, v));
  return r;
}

} // namespace pcr1::soak
