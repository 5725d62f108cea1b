#pragma once

// The promises checked after a soak run, against the plant database and the service's log:
// every confirmation seen has exactly one registration with its whole history; no registration
// without its confirmation; no slaughter sequence and no document twice on the day; every
// registration kept known to the service; no other table written.

#include "PlantSnapshot.h"
#include "SoakJournal.h"
#include "SoakPlant.h"

#include "ecotrace-standin/EcoTraceStandin.h"

#include <map>
#include <string>
#include <vector>

namespace pcr1::soak {

struct Antes {
  long long ultimoRegistro = 0, ultimoHistorico = 0;
  PlantSnapshot tabelas;
};

struct ResultadoChecagem {
  std::vector<std::string> violacoes;
  std::map<std::string, long long> contagem;
};

Antes antesDoTurno(SoakPlant& plant);
ResultadoChecagem checa(SoakPlant& plant, const Antes& antes, const SoakJournal& journal,
                        const std::vector<standin::RecordedRequest>& pedidos, const std::string& caminhoCorrelacao);

} // namespace pcr1::soak
