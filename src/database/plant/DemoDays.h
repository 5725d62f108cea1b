#pragma once

// Slaughter days of the demo: for each company, the day's lots in schedule order with their
// orders, receptions, pens, GTAs, documents, pre-slaughter anomalies and pen registrations;
// past days are fully registered, on the demo day company 1 has started its line.

#include "database/DateTime.h"
#include "database/plant/DemoDatabase.h"
#include "database/plant/DemoLot.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/DemoRandom.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace pcr1::database::plant::demo {

struct DemoDay {
  DateTime date;
  int index = 0;                  // 0 = the demo day, n = the n-th slaughter day before it
  std::array<int, 2> documents{}; // per company
};

class DayWriter {
public:
  DayWriter(DemoDatabase& db, DemoRandom& rng, DemoResult& result);
  ~DayWriter();
  DayWriter(const DayWriter&) = delete;
  DayWriter& operator=(const DayWriter&) = delete;

  void write(const DemoDay& day);

private:
  struct Statements;
  struct LotRows;

  void writeCompany(const DemoDay& day, int empresa);
  // Returns the lot's heads and documents.
  std::pair<int, int> writeLot(const DemoDay& day, int empresa, int sequencia, int destino, int remaining,
                               int primeiraSequencia);
  void writeDocuments(const DemoDay& day, const DemoLot& lot, LotRows& rows);
  void registerHead(const DemoDay& day, int empresa, const DemoLot& lot, const LotRows& rows, std::size_t head,
                    int sequencia);
  std::string numeroDia(const DemoDay& day, int comprimento);
  const char* motivoPreAbate(int destino);

  DemoRandom& rng_;
  DemoResult& result_;
  std::unique_ptr<Statements> insert_;

  struct Ids {
    std::int64_t ordem = 0, itemOrdem = 0, nota = 0, lote = 0, recebimento = 0, item = 0, curral = 0, gta = 0, dia = 0,
                 historicoGta = 0, historicoDia = 0, registroCurral = 0, registro = 0, historico = 0;
  } ids_;
  std::array<int, 2> numeroLote_{};
  // Per day: the next document's place in the day's short-code permutation, its offset and
  // the badge counter of the badge company.
  int codigoDia_ = 0, deslocamentoDia_ = 0, cracha_ = 0;
};

} // namespace pcr1::database::plant::demo
