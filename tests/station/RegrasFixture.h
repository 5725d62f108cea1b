/*
 * Adds the reference rows on top of StationFixture's plant and puts a lot straight into the form's
 * record without going through lot selection. Subclasses call faixas(), motivos() and destinoUE()
 * to seed the tables, seleciona() to load a lot into the form, and registra() to add earlier
 * registrations. kData, the lot's slaughter date, is what seleciona() writes into the date field.
 */
#pragma once

// A station on a small plant with the reference rows the classification and identification
// rules read: age bands, the anomaly motives, a destination that disqualifies for chosen
// motives, and a lot of 15 March 2024 selected by hand.

#include "StationFixture.h"

#include <string>
#include <vector>

namespace pcr1::testsupport {

class RegrasFixture : public StationFixture {
protected:
  static constexpr const char* kData = "15/03/2024";
  std::int64_t destino = 0;
  LotIds lote;

  // Bands 1: 0-12, 2: 13-24, 3: 25-36, 4: 37-48, 5: 49-999 months (ID_IDADE = 10 + code).
  void faixas() {
    // Each pair is the first and last month of a band; row i gets code i + 1 and ID_IDADE 11 + i,
    // so code 2 is stored as ID_IDADE 12 and covers 13 to 24 months.
    const int limites[][2] = {{0, 12}, {13, 24}, {25, 36}, {37, 48}, {49, 999}};
    for (int i = 0; i < 5; ++i)
      plant.insert("VORTA_PEC.IDADE", {{"ID_IDADE", 11 + i},
                                       {"CODIGO_IDADE", i + 1},
                                       {"DESCRICAO", "Faixa " + std::to_string(i + 1)},
                                       {"MESES_INICIO", limites[i][0]},
                                       {"MESES_FIM", limites[i][1]}});
  }

  // The fixed motives plus "C#CRONO" (chronology), all active.
  void motivos() {
    // Ids follow the list order, from 1 for "B#D.I.A." to 8 for "M#CONTUS".
    int id = 1;
    for (const char* sigla :
         {"B#D.I.A.", "S#D.I.A.", "I#D.I.A.", "R#D.I.A.", "S#RECEB", "C#CRONO", "M#HEMAT", "M#CONTUS"})
      plant.insert("VORTA_PEC.MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", id++},
                                                         {"SIGLA", sigla},
                                                         {"DESCRICAO", std::string("Motivo ") + sigla},
                                                         {"VISIB_CALHA", 1},
                                                         {"ATIVO", 1}});
  }

  // Destination "UE" disqualifying (DESCLASSIFICA = 1) for each of `desclassifica`.
  std::int64_t destinoUE(const std::vector<std::string>& desclassifica, const Row& colunas = {}) {
    // The next free id, so one test can create several destinations, each with its own acronym.
    const std::int64_t id = plant.nextId("VORTA_PEC.DESTINO_ABATE", "ID_DESTINO_ABATE");
    Row linha{{"ID_DESTINO_ABATE", static_cast<long long>(id)}, {"SIGLA", "UE" + std::to_string(id)}};
    // Extra columns are appended after the id and acronym rather than replacing them in the row.
    for (const auto& c : colunas) linha.push_back(c);
    plant.insert("VORTA_PEC.DESTINO_ABATE", linha);
    for (const auto& motivo : desclassifica)
      plant.insert("VORTA_PEC.DESTINO_ABATE_MOTIVO", {{"ID_DESTINO_ABATE", static_cast<long long>(id)},
                                                      {"MOTIVO_DESCLASSIFICACAO", motivo},
                                                      {"DESCLASSIFICA", 1}});
    return id;
  }

  // Has to match the "UE" + id acronym that destinoUE() stores.
  std::string siglaDestino(std::int64_t id) { return "UE" + std::to_string(id); }

  // Puts the lot in the record as lot selection does, then runs the per-lot preparation.
  void seleciona(station::TF_PontoControleRastreabilidade1& f, const LotIds& ids, std::int64_t idDestino,
                 int cabecas = 10, int abatidas = 0) {
    auto& r = f.RegistroAbate;
    r.idLoteAbate = database::Value(static_cast<long long>(ids.lot));
    r.idOrdemCompraGado = database::Value(static_cast<long long>(ids.order));
    // Cleared first so no chronology setting from an earlier call survives; with idDestino 0 the
    // acronym is left null.
    r.destino = {};
    r.destino.siglaDestinoAbate = idDestino ? database::Value(siglaDestino(idDestino)) : database::Value();
    const auto cronologia = plant.query("SELECT EXIGENCIA_CRONOLOGIA, MES_MAXIMO_CRONOLOGIA, MOTIVO_DESCLASS_CRONOLOGIA"
                                        "  FROM VORTA_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = ?1",
                                        {database::Value(static_cast<long long>(idDestino))});
    // With no matching destination row, the chronology fields keep the empty values from the
    // reset.
    if (!cronologia.empty()) {
      r.destino.exigenciaCronologia = cronologia[0][0];
      r.destino.mesMaximoCronologia = cronologia[0][1];
      r.destino.motivoDesclassCronologia = cronologia[0][2];
    }
    r.quantidadeCbLote = database::Value(cabecas);
    r.quantidadeCbAbatidaLote = database::Value(abatidas);
    // The record, the selection flag and the date are filled before the three preparation calls,
    // which are given the lot id just set.
    f.operacaoTela.selecionouLoteAbate = true;
    f.edtDataAbate.text = kData;
    f.CarregaSiglasRastreabilidade(r.idLoteAbate);
    f.CarregaQuantidadesGta();
    f.CarregaValidacoesDestino();
  }

  // A registration of 15 March 2024 (or `data`, storage form).
  void registra(std::int64_t idLote, const std::string& brinco, const Row& colunas = {},
                const std::string& data = "2024-03-15 00:00:00") {
    // SEQUENCIA_ABATE gets the same value as the new id, so registro(sequencia) in subclasses can
    // find this row by its id.
    const std::int64_t id = plant.nextId("VORTA_PEC.REGISTRO_ABATE", "ID_REGISTRO_ABATE");
    Row linha{{"ID_REGISTRO_ABATE", static_cast<long long>(id)},
              {"DATA_ABATE", data},
              {"CODIGO_EMPRESA", 1},
              {"NUMERO_BRINCO", brinco},
              {"ID_LOTE_ABATE", static_cast<long long>(idLote)},
              {"SEQUENCIA_ABATE", static_cast<long long>(id)},
              {"RESULTADO_CLASSIFICACAO", "EX"},
              {"MANUAL", 0}};
    // The defaults are "EX" as result, MANUAL 0 and company 1; `colunas` are appended after them.
    for (const auto& c : colunas) linha.push_back(c);
    plant.insert("VORTA_PEC.REGISTRO_ABATE", linha);
  }
};

} // namespace pcr1::testsupport
