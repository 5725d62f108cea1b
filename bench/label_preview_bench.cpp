// The preview of the demo's identification label at 203 dpi, as `pcr1-label --preview` makes it:
// the layout engine on a capturing port inside a rolled-back transaction, the drawing, and the
// PNG file, on the demo plant (20,000 documents) with the latest registration.
//
// Goal (lookup_bench.cpp checks it): median wall time under 20 ms (counter median_ms).

#include "BenchPlants.h"
#include "database/Query.h"
#include "labels/LayoutPreview.h"
#include "labels/PngWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace pcr1;

struct PreviewPlant {
  std::unique_ptr<database::Connection> db;
  labels::TParametrosEtiquetaList parametros;
  std::filesystem::path file = (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                          : std::filesystem::temp_directory_path()) /
                               "pcr1-preview-bench.png";
};

PreviewPlant& plant() {
  static std::unique_ptr<PreviewPlant> p;
  if (p) return *p;
  p = std::make_unique<PreviewPlant>();
  setenv("ClientName", bench::kBenchWorkstation, 1);
  p->db = bench::connectBenchPlant(bench::benchPlant(20'000));
  database::Query ultimo(*p->db, "SELECT ID_REGISTRO_ABATE, CRACHA, DATA_ABATE FROM VORTA_PEC.REGISTRO_ABATE\n"
                                 " WHERE CODIGO_EMPRESA = 1 ORDER BY ID_REGISTRO_ABATE DESC LIMIT 1");
  ultimo.open();
  p->parametros.Add({"ID_REGISTRO_ABATE", database::Value(ultimo.field(0).asFloat()), database::FieldType::Float});
  p->parametros.Add({"CRACHA", ultimo.field(1), database::FieldType::Text});
  p->parametros.Add({"DATA_ABATE", ultimo.field(2), database::FieldType::DateTime});
  p->parametros.Add({"EMPRESA", database::Value(1.0), database::FieldType::Float});
  return *p;
}

void LabelPreview(benchmark::State& state) {
  auto& p = plant();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto preview = labels::PreviewLayout(*p.db, 1, p.parametros, 203);
    if (preview.empty() || preview.dpi != 203) {
      state.SkipWithError("the identification label drew nothing");
      return;
    }
    labels::WritePng(preview.image(), p.file, preview.dpi);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
}
BENCHMARK(LabelPreview)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
