#pragma once

// One slaughter lot of the demo as a plan in memory: its receptions (each with its GTA and
// pen), the species items of each reception, and every head with the document it carries.
// The plan is consistent by construction: the lot's heads are the sum of its pens, each GTA
// declares exactly the heads of its reception by age band and sex, and every document sits on
// the GTA of the reception its animal came in.

#include "database/plant/DemoRandom.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pcr1::database::plant::demo {

struct DemoHead {
  int item = 0; // index into DemoLot::items
  char sexo = 'M';
  int meses = 0; // age in months on the slaughter day
  int faixa = 0; // index into kFaixas
  int raca = 0;  // RACA id
  bool documento = false;
  int ordinal = -1; // place among the lot's documents (-1 without one)
};

struct DemoItem {
  int especie = 0;
  int reception = 0; // index into DemoLot::receptions
  int heads = 0;
};

struct DemoReception {
  int items = 0;
  int heads = 0;
  // FAIXA1_M, FAIXA1_F, FAIXA2_M ... FAIXA5_F
  std::array<int, 10> faixas{};
};

struct DemoLot {
  int destino = 0;
  bool rastreado = false;
  std::vector<DemoReception> receptions;
  std::vector<DemoItem> items;
  std::vector<DemoHead> heads;
  int documents = 0;
};

// A traced lot gets documents for all but a few heads, never more than `maxDocuments`
// (> 0); an untraced lot gets none.
DemoLot planLot(DemoRandom& rng, int destino, bool rastreado, int maxDocuments);

} // namespace pcr1::database::plant::demo
