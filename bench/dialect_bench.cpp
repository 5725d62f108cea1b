// Translating a long layout statement from the plant's dialect, once, as the first print of a
// layout on a connection does (every later prepare of the same text finds it in the connection's
// cache): a 4 KiB data statement of four joined label queries with literals, binds, date
// arithmetic, ROWNUM, TRIM ... FROM, CAST and || in it.
//
// No goal: the cost is paid once per statement text and connection, never per scan or cycle;
// `make bench` shows it beside the scan-to-ready and cycle figures it must not move.

#include "database/engine/PlantDialect.h"
#include "database/sqlite/DateArithmetic.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string& longStatement() {
  static const std::string s = [] {
    const std::string one =
        "SELECT LPAD(R.SEQUENCIA_ABATE, 4, '0') AS SEQUENCIA, /* sequence */\n"
        "       TO_CHAR(NVL(:DATA_ABATE, R.DATA_ABATE) + 2/24, 'DD/MM/YYYY HH24:MI') AS DATA_ABATE,\n"
        "       TRIM(LEADING '0' FROM L.SEQUENCIA) AS LOTE, R.NUMERO_BRINCO || '-' || R.CRACHA AS BRINCO,\n"
        "       CAST(R.PESO / 2 AS NUMBER(9,2)) AS MEIA, DECODE(R.SEXO, 'M', 'MACHO', 'F', 'FEMEA', '') AS SEXO,\n"
        "       CASE WHEN R.DATA_ABATE >= DATE '2024-01-01' THEN 'NOVO' ELSE 'ANTIGO' END AS IDADE\n"
        "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
        "  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
        "  LEFT JOIN VORTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CALHA, L.ID_DESTINO_ABATE)\n"
        " WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE AND R.CODIGO_EMPRESA = :EMPRESA AND ROWNUM <= 1\n";
    std::string out = one;
    while (out.size() < 4096) out += " UNION ALL\n" + one;
    return out;
  }();
  return s;
}

void DialectTranslateEmbedded(benchmark::State& state) {
  const std::string& sql = longStatement();
  for (auto _ : state) {
    std::string text = pcr1::database::sqlite::rewriteDateArithmetic(
        pcr1::database::engine::translatePlantSql(sql, pcr1::database::engine::TargetEngine::Embedded));
    benchmark::DoNotOptimize(text);
  }
  state.counters["chars"] = static_cast<double>(sql.size());
}
BENCHMARK(DialectTranslateEmbedded)->Unit(benchmark::kMicrosecond);

void DialectTranslateServer(benchmark::State& state) {
  const std::string& sql = longStatement();
  for (auto _ : state) {
    std::string text = pcr1::database::engine::translatePlantSql(sql, pcr1::database::engine::TargetEngine::Server);
    benchmark::DoNotOptimize(text);
  }
  state.counters["chars"] = static_cast<double>(sql.size());
}
BENCHMARK(DialectTranslateServer)->Unit(benchmark::kMicrosecond);

} // namespace
