/*
 * Generates synthetic slaughter days into the plant tables through one prepared Insert per table,
 * held in Statements. write resets the per-day counters and hands each company to writeCompany,
 * which plans lots until the day's document quota is met. writeLot inserts a lot's order,
 * invoices, lot, receptions with their GTAs and pens, then calls writeDocuments for the per-head
 * documents and registerHead for the slaughter registrations. LotRows carries the generated keys
 * between these steps, ids_ keeps issuing keys across days, and result_ counts every row. Day
 * index 0 is the demo day, which plants fixed scenarios; every other day is drawn from rng_.
 */
#include "database/plant/DemoDays.h"

#include "database/engine/OracleFunctions.h"
#include "database/plant/DemoCatalog.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace pcr1::database::plant::demo {

namespace {

// Two-character codes picked at random for the 15- and 16-character document numbers in numeroDia.
constexpr std::array<const char*, 8> kUfs = {"35", "50", "51", "52", "31", "41", "17", "11"};

// The demo day shows every kind of lot early in each company's schedule.
constexpr std::array<int, 4> kCicloEmpresa1 = {kUe, kChina, kTraces, kMercadoInterno};
// Used only on day index 0, where lot s of company 2 takes kCicloEmpresa2[(s - 1) % 4], so its
// fifth lot is kTraces again.
constexpr std::array<int, 4> kCicloEmpresa2 = {kTraces, kUe, kMercadoInterno, kChina};

// Document ordinals of every traced lot of the demo day that carry something to try.
constexpr int kOrdinalAnomaliaDia = 2;
constexpr int kOrdinalCurralSexo = 3;  // pen registration: sex differs
constexpr int kOrdinalCurralIgual = 6; // pen registration equal to the document (3..6)
constexpr int kOrdinalSemIdade = 7;    // only the birth date
constexpr int kOrdinal14 = 8;          // a number of 14 characters
constexpr int kOrdinal16 = 9;          // and one of 16

// Any sex other than 'M' is written as "F".
const char* sexoText(char s) { return s == 'M' ? "M" : "F"; }

} // namespace

// Each member is constructed in the order it is declared, with its columns in the order the Insert
// calls below must pass values. A call whose value count differs from the column count throws.
struct DayWriter::Statements {
  explicit Statements(DemoDatabase& db)
      : ordem(db, "VORTA_PEC.ORDEM_COMPRA_GADO",
              {"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "DATA_ABATE", "ID_ENTIDADE_ACESSOR",
               "ID_ENTIDADE_PROPRIETARIO", "ID_PROPRIEDADE_RURAL", "IMPRIMIR_ETIQUETA_COURO"}),
        itemOrdem(db, "VORTA_PEC.ITEM_ORDEM_COMPRA_GADO",
                  {"ID_ITEM_ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_GADO", "ID_ESPECIE_GADO", "QUANTIDADE"}),
        nota(db, "VORTA_PEC.NOTA_FISCAL_PRODUTOR",
             {"ID_NOTA_FISCAL_PRODUTOR", "ID_ORDEM_COMPRA_GADO", "NUMERO_NOTA_FISCAL_PRODUTOR", "SERIE",
              "CHAVE_ACESSO"}),
        lote(db, "VORTA_PEC.LOTE_ABATE",
             {"ID_LOTE_ABATE", "ID_ORDEM_COMPRA_GADO", "DATA", "SEQUENCIA", "NUMERO_LOTE", "RASTREADO",
              "ID_DESTINO_ABATE", "ID_DESTINO_REBAIXADO"}),
        recebimento(db, "VORTA_PEC.RECEBIMENTO_GADO",
                    {"ID_RECEBIMENTO_GADO", "ID_ORDEM_COMPRA_GADO", "EQUIPAMENTO_CODIGO"}),
        item(db, "VORTA_PEC.ITEM_RECEBIMENTO_GADO",
             {"ID_ITEM_RECEBIMENTO_GADO", "ID_RECEBIMENTO_GADO", "ID_ESPECIE_GADO"}),
        curral(db, "VORTA_PEC.LOTE_ABATE_CURRAL",
               {"ID_LOTE_ABATE_CURRAL", "ID_LOTE_ABATE", "ID_ITEM_RECEBIMENTO_GADO", "QUANTIDADE", "CURRAL"}),
        gta(db, "VORTA_PEC.GTA",
            {"ID_GTA", "ID_RECEBIMENTO_GADO", "ID_LOTE_ABATE", "DESCLASSIFICADO", "FAIXA1_M", "FAIXA1_F", "FAIXA2_M",
             "FAIXA2_F", "FAIXA3_M", "FAIXA3_F", "FAIXA4_M", "FAIXA4_F", "FAIXA5_M", "FAIXA5_F"}),
        historicoGta(db, "VORTA_PEC.HISTORICO_ANOMALIA_GTA",
                     {"ID_HISTORICO_ANOMALIA_GTA", "ID_GTA", "MOTIVO_DESCLASSIFICACAO", "RESULTADO_CLASSIFICACAO"}),
        dia(db, "VORTA_PEC.DIA",
            {"ID_DIA", "ID_GTA", "NUMERO_DIA", "SEXO", "IDADE_MESES", "DATA_NASCIMENTO", "ID_RACA", "DESCLASSIFICADO"}),
        historicoDia(db, "VORTA_PEC.HISTORICO_ANOMALIA_DIA",
                     {"ID_HISTORICO_ANOMALIA_DIA", "ID_DIA", "MOTIVO_DESCLASSIFICACAO", "RESULTADO_CLASSIFICACAO"}),
        registroCurral(db, "VORTA_PEC.REGISTRO_CURRAL",
                       {"ID_REGISTRO_CURRAL", "ID_LOTE_ABATE", "ID_DIA", "ID_IDADE", "SEXO", "ID_RACA", "IDADE_MESES"}),
        registro(db, "VORTA_PEC.REGISTRO_ABATE",
                 {"ID_REGISTRO_ABATE",
                  "DATA_ABATE",
                  "CODIGO_EMPRESA",
                  "CRACHA",
                  "NUMERO_BRINCO",
                  "ID_DIA",
                  "ID_LOTE_ABATE",
                  "SEQUENCIA_ABATE",
                  "SEXO",
                  "ID_IDADE",
                  "IDADE_MESES",
                  "ID_RACA",
                  "RESULTADO_CLASSIFICACAO",
                  "MANUAL",
                  "ID_LINHA_ABATE",
                  "ID_ESPECIE",
                  "ID_RECEBIMENTO_GADO",
                  "TAG_RFID",
                  "ID_TIPIFICACAO",
                  "ID_QUALIDADE",
                  "PROCEDENCIA_CALHA"}),
        historico(db, "VORTA_PEC.HISTORICO_ANOMALIA",
                  {"ID_HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", "RESULTADO_CLASSIFICACAO", "MOTIVO_DESCLASSIFICACAO",
                   "PONTO_CONTROLE"}) {}

  Insert ordem, itemOrdem, nota, lote, recebimento, item, curral, gta, historicoGta, dia, historicoDia, registroCurral,
      registro, historico;
};

// The keys and texts given to one lot's rows, for the rows that refer to them.
struct DayWriter::LotRows {
  // Id of the LOTE_ABATE row.
  std::int64_t lote = 0;
  // rebaixado is 0 when the lot keeps its destination. efetivo is the destination in force: the
  // downgraded one when there is one, otherwise destino.
  int sequencia = 0, destino = 0, rebaixado = 0, efetivo = 0;
  // recebimento and gta are indexed by reception, item by lot item and dia by head. dia is 0 for
  // heads without a document.
  std::vector<std::int64_t> recebimento, gta, item, dia;
  // Pre-slaughter reason per reception (motivoGta) and per head (motivoDia), or nullptr when there
  // is none.
  std::vector<const char*> motivoGta, motivoDia;
  // Document number per head, left empty for heads without a document.
  std::vector<std::string> numero;
};

// Every statement is prepared here, so the plant tables must already exist. rng_ and result_ are
// references that must outlive the writer.
DayWriter::DayWriter(DemoDatabase& db, DemoRandom& rng, DemoResult& result)
    : rng_(rng), result_(result), insert_(std::make_unique<Statements>(db)) {}

DayWriter::~DayWriter() = default;

// codigoDia_ restarts numeroDia's permutation for each day, and deslocamentoDia_ shifts its
// starting point at random. ids_ and numeroLote_ are not reset, so keys and lot numbers keep
// growing across days.
void DayWriter::write(const DemoDay& day) {
  codigoDia_ = 0;
  deslocamentoDia_ = rng_.below(1'000'000);
  cracha_ = 0;
  for (const int empresa : kEmpresas) writeCompany(day, empresa);
  ++result_.slaughterDays;
}

void DayWriter::writeCompany(const DemoDay& day, int empresa) {
  // The quota is indexed by empresa - 1, and .at throws for a company outside the array.
  const int quota = day.documents.at(static_cast<std::size_t>(empresa - 1));
  int documentos = 0, sequencia = 0, primeiraSequencia = 1;
  // primeiraSequencia advances by each lot's head count, so slaughter sequences continue from lot
  // to lot: lots of 20 and 15 heads get 1–20 and 21–35.
  while (documentos < quota) {
    ++sequencia;
    int destino = 0;
    if (day.index == 0) {
      const auto& ciclo = empresa == 1 ? kCicloEmpresa1 : kCicloEmpresa2;
      destino = ciclo[static_cast<std::size_t>(sequencia - 1) % ciclo.size()];
    } else {
      // On other days the destination is drawn at random with weights 35, 25, 25 and 15, offset by
      // one.
      destino = 1 + rng_.weighted({35, 25, 25, 15});
    }
    const auto [heads, docs] = writeLot(day, empresa, sequencia, destino, quota - documentos, primeiraSequencia);
    documentos += docs;
    primeiraSequencia += heads;
  }
}

// Returns {heads, documents} so writeCompany can advance the slaughter sequence and the quota.
std::pair<int, int> DayWriter::writeLot(const DemoDay& day, int empresa, int sequencia, int destino, int remaining,
                                        int primeiraSequencia) {
  const bool hoje = day.index == 0;
  // Only domestic-market lots are untraced.
  const bool rastreado = destino != kMercadoInterno;
  const DemoLot lot = planLot(rng_, destino, rastreado, remaining);
  const int heads = static_cast<int>(lot.heads.size());
  const std::string data = day.date.toIso();

  LotRows rows;
  rows.lote = ++ids_.lote;
  rows.sequencia = sequencia;
  rows.destino = destino;
  // Some lots lose their destination before slaughter; the demo day shows one.
  if (rastreado && (hoje ? empresa == 1 && sequencia == 3 : rng_.perMille(50))) rows.rebaixado = kMercadoInterno;
  rows.efetivo = rows.rebaixado != 0 ? rows.rebaixado : destino;

  // The purchase order, what it negotiated and its producer invoices.
  const std::int64_t ordem = ++ids_.ordem;
  // About 95% of orders get an owner drawn from 1..kProdutores. 0 means none and is written as
  // NULL.
  const int proprietario = rng_.perMille(950) ? rng_.between(1, kProdutores) : 0;
  // 3% of orders have no property. Otherwise an order with an owner uses the owner's id 90% of the
  // time, and the rest draw from producers plus kPropriedadesExtras.
  const int propriedade = rng_.perMille(30) ? 0
                          : proprietario != 0 && rng_.perMille(900)
                              ? proprietario
                              : rng_.between(1, kProdutores + kPropriedadesExtras);
  const int assessor = rng_.perMille(700) ? kAssessorPrimeiroId + rng_.below(kAssessores) : 0;
  // On the demo day company 1 alternates the hide-label flag, setting it on even sequences. Other
  // lots get it 30% of the time.
  const int couro = hoje && empresa == 1 ? (sequencia % 2 == 0 ? 1 : 0) : (rng_.perMille(300) ? 1 : 0);
  const auto optional = [](int v) { return v != 0 ? std::optional<int>(v) : std::nullopt; };
  insert_->ordem(ordem, empresa, data, optional(assessor), optional(proprietario), optional(propriedade), couro);
  // Heads are summed per species id, with slot 0 unused. Items (1, 10 heads), (1, 5) and (2, 4)
  // give order rows of 15 for species 1 and 4 for species 2.
  std::array<int, kEspecies.size() + 1> porEspecie{};
  for (const auto& item : lot.items) porEspecie.at(static_cast<std::size_t>(item.especie)) += item.heads;
  for (std::size_t e = 1; e < porEspecie.size(); ++e)
    if (porEspecie[e] > 0) insert_->itemOrdem(++ids_.itemOrdem, ordem, static_cast<int>(e), porEspecie[e]);
  // One order in five gets a second producer invoice.
  for (int n = rng_.perMille(200) ? 2 : 1; n > 0; --n) {
    // The access key is 44 zero-padded digits: a prefix from 11 to 53, five 8-digit blocks and 2
    // final digits.
    const std::string chave = fmt::format("{:02}{:08}{:08}{:08}{:08}{:08}{:02}", rng_.between(11, 53),
                                          rng_.below(100'000'000), rng_.below(100'000'000), rng_.below(100'000'000),
                                          rng_.below(100'000'000), rng_.below(100'000'000), rng_.below(100));
    insert_->nota(++ids_.nota, ordem, fmt::format("{:06}", rng_.between(1, 999'999)), "1", chave);
  }
  ++result_.purchaseOrders;

  // Lot numbers count per company and carry over from day to day.
  insert_->lote(rows.lote, ordem, data, sequencia, ++numeroLote_.at(static_cast<std::size_t>(empresa - 1)),
                rastreado ? 1 : 0, destino, optional(rows.rebaixado));
  ++result_.lots;
  if (hoje) ++result_.lotsToday;

  // Receptions with their GTA and pen; a GTA of a traced lot may carry a pre-slaughter anomaly.
  for (std::size_t r = 0; r < lot.receptions.size(); ++r) {
    const auto& reception = lot.receptions[r];
    const std::int64_t recebimento = ++ids_.recebimento, gta = ++ids_.gta;
    rows.recebimento.push_back(recebimento);
    rows.gta.push_back(gta);
    insert_->recebimento(recebimento, ordem, 1 + rng_.below(kEquipamentos));
    // Only traced lots get a GTA anomaly. On the demo day it goes on the first reception of each
    // lot whose sequence % 3 == 2, otherwise 3% at random, and the reason is one that disqualifies
    // the destination in force.
    const bool anomalia = rastreado && ((hoje && r == 0 && sequencia % 3 == 2) || rng_.perMille(30));
    const char* motivo = anomalia ? motivoPreAbate(rows.efetivo) : nullptr;
    rows.motivoGta.push_back(motivo);
    const auto& f = reception.faixas;
    insert_->gta(gta, recebimento, rows.lote, motivo != nullptr ? 1 : 0, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7],
                 f[8], f[9]);
    if (motivo != nullptr) {
      insert_->historicoGta(++ids_.historicoGta, gta, motivo, "NE");
      ++result_.preSlaughterAnomalies;
    }
    ++result_.receptions;
    ++result_.gtas;
  }
  for (const auto& item : lot.items) {
    const std::int64_t id = ++ids_.item;
    rows.item.push_back(id);
    // item.reception indexes the reception keys gathered above, so receptions must be written
    // before items.
    insert_->item(id, rows.recebimento[static_cast<std::size_t>(item.reception)], item.especie);
    // Pen numbers stay in 1..60: sequence 3 and reception 1 give (6 + 1) % 60 + 1 = 8, "CURRAL
    // 08".
    insert_->curral(++ids_.curral, rows.lote, id, item.heads,
                    fmt::format("CURRAL {:02}", (sequencia * 2 + item.reception) % 60 + 1));
  }

  // This must run before registerHead, which reads rows.dia, rows.numero and rows.motivoDia.
  writeDocuments(day, lot, rows);

  // Past days are slaughtered; on the demo day company 1 finished its first lot (unless it is
  // the day's only one) and is halfway through the second.
  int registrar = 0;
  // When lot.documents < remaining, more lots follow, so company 1's first lot is fully
  // slaughtered. When it is the only lot, just half is, so 31 heads register 15. Other demo-day
  // lots register none.
  if (!hoje)
    registrar = heads;
  else if (empresa == 1 && sequencia == 1)
    registrar = lot.documents < remaining ? heads : heads / 2;
  else if (empresa == 1 && sequencia == 2)
    registrar = heads / 2;
  for (int h = 0; h < registrar; ++h)
    registerHead(day, empresa, lot, rows, static_cast<std::size_t>(h), primeiraSequencia + h);
  return {heads, lot.documents};
}

// Fills the per-head vectors so that heads without a document keep 0, an empty number and nullptr.
void DayWriter::writeDocuments(const DemoDay& day, const DemoLot& lot, LotRows& rows) {
  const bool hoje = day.index == 0;
  const std::size_t n = lot.heads.size();
  rows.dia.assign(n, 0);
  rows.numero.assign(n, std::string());
  rows.motivoDia.assign(n, nullptr);
  for (std::size_t h = 0; h < n; ++h) {
    const auto& head = lot.heads[h];
    if (!head.documento) continue;
    const int ordinal = head.ordinal;
    // The demo day fixes ordinals 8 and 9 at 14 and 16 characters. Elsewhere a 1% draw gives 14, a
    // second 1% draw gives 16, and all other numbers have 15.
    const int comprimento = hoje && ordinal == kOrdinal14   ? 14
                            : hoje && ordinal == kOrdinal16 ? 16
                            : rng_.perMille(10)             ? 14
                            : rng_.perMille(10)             ? 16
                                                            : 15;
    rows.numero[h] = numeroDia(day, comprimento);
    const std::int64_t id = ++ids_.dia;
    rows.dia[h] = id;
    // IDADE_MESES is written as NULL for the demo day's ordinal 7 and for about 10% of other
    // documents.
    const bool semIdade = (hoje && ordinal == kOrdinalSemIdade) || rng_.perMille(100);
    // The birth date is the slaughter date less the head's age in months, less rng_.below(26) more
    // days.
    const std::string nascimento = engine::addMonths(day.date, -head.meses).addDays(-rng_.below(26)).toIso();
    const char* motivo =
        (hoje && ordinal == kOrdinalAnomaliaDia) || rng_.perMille(20) ? motivoPreAbate(rows.efetivo) : nullptr;
    rows.motivoDia[h] = motivo;
    const auto& item = lot.items[static_cast<std::size_t>(head.item)];
    // A document belongs to the GTA of the reception that its head's item came from.
    insert_->dia(id, rows.gta[static_cast<std::size_t>(item.reception)], rows.numero[h], sexoText(head.sexo),
                 semIdade ? std::nullopt : std::optional<int>(head.meses), nascimento, head.raca,
                 motivo != nullptr ? 1 : 0);
    ++result_.documents;
    if (hoje) ++result_.documentsToday;
    if (motivo != nullptr) {
      insert_->historicoDia(++ids_.historicoDia, id, motivo, "NE");
      ++result_.preSlaughterAnomalies;
    }

    // Pen registration: 1 = sex differs, 2 = band differs, 3 = race differs, 4 = as the document.
    int curral = 0;
    // On the demo day ordinals 3..6 map to kinds 1..4, so ordinal 5 gets kind 3, race differs.
    // Elsewhere 6% of documents get a random kind.
    if (hoje && ordinal >= kOrdinalCurralSexo && ordinal <= kOrdinalCurralIgual)
      curral = ordinal - kOrdinalCurralSexo + 1;
    else if (rng_.perMille(60))
      curral = rng_.between(1, 4);
    if (curral == 0) continue;
    char sexo = head.sexo;
    int faixa = head.faixa, raca = head.raca;
    if (curral == 1) sexo = sexo == 'M' ? 'F' : 'M';
    // The band moves down by one, or up from band 0.
    if (curral == 2) faixa = faixa > 0 ? faixa - 1 : faixa + 1;
    // The race rotates within 1..kRacas.size(): with 5 races, 5 becomes 1 and 2 becomes 3.
    if (curral == 3) raca = raca % static_cast<int>(kRacas.size()) + 1;
    insert_->registroCurral(++ids_.registroCurral, rows.lote, id, kFaixas[static_cast<std::size_t>(faixa)].id,
                            sexoText(sexo), raca, head.meses);
    ++result_.penRegistrations;
  }
}

// sequencia is the head's slaughter sequence within its company and day.
void DayWriter::registerHead(const DemoDay& day, int empresa, const DemoLot& lot, const LotRows& rows, std::size_t h,
                             int sequencia) {
  const auto& head = lot.heads[h];
  const auto& item = lot.items[static_cast<std::size_t>(head.item)];
  const bool documento = head.documento;
  // A documented head shows its document number. Without a document, an untraced lot shows
  // kSiglaNR, and a traced lot shows kSiglaSB 80% of the time and kSiglaSBEX otherwise.
  const std::string tag = documento            ? rows.numero[h]
                          : !lot.rastreado     ? kSiglaNR
                          : rng_.perMille(800) ? kSiglaSB
                                               : kSiglaSBEX;

  // What the operator entered; now and then it disagrees with the document.
  char sexo = head.sexo;
  int faixa = head.faixa, raca = head.raca;
  bool sexoDifere = false, idadeDifere = false, racaDifere = false;
  // Only documented heads can disagree, each field with a 1.5% chance.
  if (documento) {
    if ((sexoDifere = rng_.perMille(15))) sexo = sexo == 'M' ? 'F' : 'M';
    if ((idadeDifere = rng_.perMille(15))) faixa = faixa > 0 ? faixa - 1 : faixa + 1;
    if ((racaDifere = rng_.perMille(15))) raca = raca % static_cast<int>(kRacas.size()) + 1;
  }

  // The rules of the confirmation for the destination in force (the downgraded one, if any);
  // chronology follows the lot's own destination.
  const int efetivo = rows.efetivo;
  // A reason counts when desclassifica returns 1 for the destination in force.
  const auto conta = [efetivo](const char* motivo) { return desclassifica(efetivo, motivo) == 1; };
  const bool porDocumento = conta("B#D.I.A.");
  // A sex difference counts only when the document rule "B#D.I.A." also counts.
  const bool sexoConta = documento && porDocumento && sexoDifere && conta("S#D.I.A.");
  const bool idadeConta = documento && idadeDifere && conta("I#D.I.A.");
  const bool racaConta = documento && racaDifere && conta("R#D.I.A.");
  const auto& proprio = destino(rows.destino);
  // Chronology uses the lot's own destination for its limit and reason, but conta still judges
  // that reason against the destination in force.
  const bool cronologia = proprio.motivoCronologia != nullptr && proprio.exigeCronologia == 1 &&
                          kFaixas[static_cast<std::size_t>(faixa)].inicio >= proprio.mesMaximo &&
                          conta(proprio.motivoCronologia);
  std::vector<const char*> preAbate;
  if (documento) {
    // Both reasons are compared as text, so a reason found on both the document and its GTA is
    // kept once.
    for (const char* m : {rows.motivoDia[h], rows.motivoGta[static_cast<std::size_t>(item.reception)]})
      if (m != nullptr && conta(m) &&
          std::find(preAbate.begin(), preAbate.end(), std::string_view(m)) == preAbate.end())
        preAbate.push_back(m);
  }
  // SB and NR tags give "NR" and SBEX gives "EX". A documented head is "NE" when any counted
  // reason applies and "EX" otherwise.
  const char* resultado = tag == kSiglaSB || tag == kSiglaNR                                        ? "NR"
                          : tag == kSiglaSBEX                                                       ? "EX"
                          : !preAbate.empty() || sexoConta || idadeConta || racaConta || cronologia ? "NE"
                                                                                                    : "EX";

  const std::int64_t id = ++ids_.registro;
  // Company 1's badges run from 100000 to 199999 through a counter reset each day. Other companies
  // show the slaughter sequence padded to four digits, so 37 becomes "0037".
  const std::string cracha =
      empresa == 1 ? fmt::format("{}", 100'000 + cracha_++ % 100'000) : fmt::format("{:04}", sequencia);
  const bool completo = empresa == 1; // company 1 asks gender, stamp and carcass classes
  // Males of species 3 get 5. Other males get 1 up to 30 months and 2 above. Females get 3 up to
  // 30 months and 4 above.
  const int tipificacao = sexo == 'M' ? (item.especie == 3 ? 5 : head.meses <= 30 ? 1 : 2) : head.meses <= 30 ? 3 : 4;
  // Columns that only company 1 fills are written as NULL for the other companies.
  const auto seCompleto = [completo](std::int64_t v) {
    return completo ? std::optional<std::int64_t>(v) : std::nullopt;
  };
  // The values follow REGISTRO_ABATE's column list in order, and TAG_RFID and PROCEDENCIA_CALHA
  // are always NULL.
  insert_->registro(id, day.date.toIso(), empresa, cracha, tag,
                    documento ? std::optional<std::int64_t>(rows.dia[h]) : std::nullopt, rows.lote, sequencia,
                    sexoText(sexo), kFaixas[static_cast<std::size_t>(faixa)].id,
                    documento ? std::optional<int>(head.meses) : std::nullopt, raca, resultado,
                    rng_.perMille(40) ? 1 : 0, linhaDaRaca(raca), seCompleto(item.especie),
                    seCompleto(rows.recebimento[static_cast<std::size_t>(item.reception)]), null,
                    seCompleto(tipificacao), seCompleto(1 + rng_.weighted({5, 20, 45, 25, 5})), null);
  ++result_.registrations;
  if (day.index == 0) ++result_.registrationsToday;

  const auto historico = [&](const char* res, const char* motivo, const char* ponto) {
    insert_->historico(++ids_.historico, id, res, motivo, ponto);
    ++result_.anomalyHistory;
  };
  // An undocumented head of a traced lot gets an "NE" history row only when the lot holds some
  // documents and kSiglaSB counts for the destination in force.
  if (!documento && (tag == kSiglaSB || tag == kSiglaSBEX) && lot.documents > 0 && conta(kSiglaSB))
    historico("NE", kSiglaSB, "CAL");
  if (sexoConta) historico(resultado, "S#D.I.A.", "CAL");
  if (idadeConta) historico(resultado, "I#D.I.A.", "CAL");
  if (cronologia) historico(resultado, proprio.motivoCronologia, "CAL");
  if (racaConta) historico(resultado, "R#D.I.A.", "CAL");
  // 2.5% of heads get a random active manual reason. desclassifica's 1 writes "NE", 0 writes "EX",
  // and a negative result writes no row.
  if (rng_.perMille(25)) {
    std::vector<const char*> manuais;
    for (const auto& m : kMotivos)
      if (m.kind == MotivoKind::Manual && m.ativo == 1) manuais.push_back(m.sigla);
    // kMotivos needs at least one active manual reason for this draw.
    const char* motivo = manuais[static_cast<std::size_t>(rng_.below(static_cast<int>(manuais.size())))];
    const int d = desclassifica(efetivo, motivo);
    if (d >= 0) historico(d == 1 ? "NE" : "EX", motivo, "CAL");
  }
  // Counted pre-slaughter reasons are recorded at control point "CUR", unlike the "CAL" rows
  // above.
  for (const char* m : preAbate) historico("NE", m, "CUR");
}

std::string DayWriter::numeroDia(const DemoDay& day, int comprimento) {
  // Characters 10 to 15 (8 to 13 of a 14-character number) walk a permutation of the million
  // six-digit codes, so no two documents of a day share one; the day's own four digits keep
  // the numbers of different days apart.
  const int codigo =
      static_cast<int>((static_cast<std::int64_t>(codigoDia_++) * 387'403 + deslocamentoDia_) % 1'000'000);
  // The day block is (index × 7919 + 2741) % 10000, so day 0 gives "2741" and day 1 gives "0660".
  const int dia = static_cast<int>((static_cast<std::int64_t>(day.index) * 7'919 + 2'741) % 10'000);
  const char* uf = kUfs[static_cast<std::size_t>(rng_.below(static_cast<int>(kUfs.size())))];
  // 3 + 4 + 6 + 1 check digit = 14 characters, with no UF code.
  if (comprimento == 14) return fmt::format("105{:04}{:06}{}", dia, codigo, rng_.below(10));
  // 3 + 2 + 4 + 6 + 1 = 16 characters. The default number below drops the last digit to make 15.
  if (comprimento == 16) return fmt::format("105{}{:04}{:06}{}", uf, dia, codigo, rng_.below(10));
  return fmt::format("105{}{:04}{:06}", uf, dia, codigo);
}

// Picks at random among the pre-slaughter reasons that desclassifica rates 1 for the destination,
// so the destination needs at least one.
const char* DayWriter::motivoPreAbate(int destinoId) {
  std::vector<const char*> candidatos;
  for (const auto& m : kMotivos)
    if (m.kind == MotivoKind::PreAbate && desclassifica(destinoId, m.sigla) == 1) candidatos.push_back(m.sigla);
  return candidatos[static_cast<std::size_t>(rng_.below(static_cast<int>(candidatos.size())))];
}

} // namespace pcr1::database::plant::demo
