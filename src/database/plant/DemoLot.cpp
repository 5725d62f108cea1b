/*
 * Plans one lot in memory from random draws. First come the head count and how many heads lack a
 * document, then a sex profile chosen by destination. The heads are then split into receptions,
 * and each reception into species items. After that comes one DemoHead per animal with its age,
 * age band and breed, and last the documents that are removed and the ordinals that are numbered.
 * Every draw comes from the one DemoRandom, so the same seed and the same call sequence give the
 * same lot.
 */
#include "database/plant/DemoLot.h"

#include "database/plant/DemoCatalog.h"

#include <algorithm>

namespace pcr1::database::plant::demo {

namespace {

enum Perfil { kMachos, kFemeas, kMisto };

int especieMacho(DemoRandom& rng) { return 1 + rng.weighted({50, 35, 15}); } // BOI, NOVILHO, TOURO
int especieFemea(DemoRandom& rng) { return 4 + rng.weighted({60, 40}); }     // VACA, NOVILHA

// Walks the breed weights cumulatively against a pick in [0, 100). With weights 40 and 30, a pick
// of 55 passes the first breed (55 - 40 = 15) and returns the second. A pick beyond the sum of all
// weights falls back to the first breed.
int racaQualquer(DemoRandom& rng) {
  int pick = rng.below(100);
  for (const auto& r : kRacas) {
    if (pick < r.peso) return r.id;
    pick -= r.peso;
  }
  return kRacas.front().id;
}

// Keeps each reception's item count in step with the items appended for it.
void addItem(DemoLot& lot, int reception, int especie, int heads) {
  lot.items.push_back({especie, reception, heads});
  ++lot.receptions[static_cast<std::size_t>(reception)].items;
}

} // namespace

DemoLot planLot(DemoRandom& rng, int destino, bool rastreado, int maxDocuments) {
  DemoLot lot;
  lot.destino = destino;
  lot.rastreado = rastreado;

  int heads = rng.between(12, 45);
  // An untraced lot counts every head as undocumented. A traced lot lacks one or two documents
  // with 30 % chance, and none otherwise.
  const int semDocumento = !rastreado ? heads : rng.perMille(300) ? rng.between(1, 2) : 0;
  if (rastreado) {
    // The lot is shrunk to fit the cap. For example, 30 heads with 2 missing and maxDocuments 10
    // give 10 documents and 12 heads.
    lot.documents = std::min(heads - semDocumento, maxDocuments);
    heads = lot.documents + semDocumento;
  }

  // Trucks of up to ~20 heads; each reception brings one or two species.
  // Traced lots are mostly young males; cows mostly go to the home market.
  const bool exigente = destino != kMercadoInterno;
  const Perfil perfil = static_cast<Perfil>(exigente ? rng.weighted({80, 8, 12}) : rng.weighted({50, 32, 18}));
  // Up to 20 heads make 1 reception, 21 to 38 make 2, and more make 3. The min with heads keeps
  // every reception at least one head.
  const int receptions = std::min(heads, heads <= 20 ? 1 : heads <= 38 ? 2 : 3);
  lot.receptions.resize(static_cast<std::size_t>(receptions));
  for (int r = 0; r < receptions; ++r) {
    // The remainder goes to the first receptions: 41 heads in 3 receptions give 14, 14 and 13.
    const int h = heads / receptions + (r < heads % receptions ? 1 : 0);
    lot.receptions[static_cast<std::size_t>(r)].heads = h;
    // At least two heads are needed so that both sexes get one or more heads.
    if (perfil == kMisto && h >= 2) {
      const int machos = rng.between(1, h - 1);
      addItem(lot, r, especieMacho(rng), machos);
      addItem(lot, r, especieFemea(rng), h - machos);
    } else if (perfil == kMachos && h >= 4 && rng.perMille(300)) {
      const int bois = rng.between(1, h - 1);
      addItem(lot, r, 1, bois);
      addItem(lot, r, 2, h - bois);
    } else {
      addItem(lot, r, perfil == kFemeas ? especieFemea(rng) : especieMacho(rng), h);
    }
  }

  // Most of a lot comes from one breed.
  const int racaDoLote = racaQualquer(rng);
  for (std::size_t i = 0; i < lot.items.size(); ++i) {
    const auto& item = lot.items[i];
    const auto& e = especie(item.especie);
    auto& reception = lot.receptions[static_cast<std::size_t>(item.reception)];
    for (int n = 0; n < item.heads; ++n) {
      DemoHead head;
      head.item = static_cast<int>(i);
      head.sexo = e.sexo;
      head.meses = rng.between(e.mesesMin, e.mesesMax);
      head.faixa = faixaDeMeses(head.meses);
      head.raca = rng.perMille(700) ? racaDoLote : racaQualquer(rng);
      head.documento = rastreado;
      // The index is band * 2 plus 0 for males or 1 for females, matching the FAIXA order of
      // DemoReception.
      ++reception.faixas[static_cast<std::size_t>(head.faixa) * 2 + (e.sexo == 'M' ? 0 : 1)];
      lot.heads.push_back(head);
    }
  }

  // The animals that came without a document, anywhere in the lot.
  for (int missing = rastreado ? semDocumento : 0; missing > 0;) {
    auto& head = lot.heads[static_cast<std::size_t>(rng.below(heads))];
    if (!head.documento) continue;
    head.documento = false;
    --missing;
  }
  // Documented heads are numbered in lot order, so the ordinals run from 0 to documents - 1.
  int ordinal = 0;
  for (auto& head : lot.heads)
    if (head.documento) head.ordinal = ordinal++;
  return lot;
}

} // namespace pcr1::database::plant::demo
