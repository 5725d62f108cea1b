// Rendering and writing one label to a file port, as the station does after a confirmation:
// a three-record positional label and the demo's ZPL identification label, on the demo plant
// (kSmall documents) with the latest registration. LabelDataStatement times only the layout's
// data statement (open and read), the share of the work that is the database's.
//
// Goal: each label under 1 ms median.

#include "BenchPlants.h"
#include "database/Query.h"
#include "labels/ImprimirLayoutPosicional.h"
#include "labels/SetarDataUtilizacao.h"
#include "labels/TParametrosEtiquetaList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace pcr1;

constexpr int kDocuments = 20'000;
constexpr int kPositional = 9001; // added to the bench plant on first use
constexpr int kTemplate = 1;      // the demo's ZPL identification label

struct LabelPlant {
  std::unique_ptr<database::Connection> db;
  labels::TParametrosEtiquetaList parametros;
  std::string positionalSql, templateSql;
  // On a disk file system a truncated file is flushed when it closes (ext4 does so to protect
  // replaced files), which costs milliseconds a printer device never does; the port file sits in
  // memory when it can.
  std::string port = ((std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                 : std::filesystem::temp_directory_path()) /
                      "pcr1-label-bench.txt")
                         .string();
};

LabelPlant& plant() {
  static std::unique_ptr<LabelPlant> p;
  if (p) return *p;
  p = std::make_unique<LabelPlant>();
  setenv("ClientName", bench::kBenchWorkstation, 1);
  p->db = bench::connectBenchPlant(bench::benchPlant(kDocuments));
  auto& c = *p->db;
  database::Query ultimo(c, "SELECT ID_REGISTRO_ABATE, CRACHA, DATA_ABATE FROM VORTA_PEC.REGISTRO_ABATE\n"
                            " WHERE CODIGO_EMPRESA = 1 ORDER BY ID_REGISTRO_ABATE DESC LIMIT 1");
  ultimo.open();
  p->parametros.Add({"ID_REGISTRO_ABATE", database::Value(ultimo.field(0).asFloat()), database::FieldType::Float});
  p->parametros.Add({"CRACHA", ultimo.field(1), database::FieldType::Text});
  p->parametros.Add({"DATA_ABATE", ultimo.field(2), database::FieldType::DateTime});
  p->parametros.Add({"EMPRESA", database::Value(1.0), database::FieldType::Float});

  database::Query sql(c, "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID");
  sql.bindInteger("ID", 2).open();
  p->positionalSql = sql.field(0).asText(); // the demo's leather statement
  database::Query sqlTemplate(c, "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID");
  sqlTemplate.bindInteger("ID", kTemplate).open();
  p->templateSql = sqlTemplate.field(0).asText();

  database::Query existe(c, "SELECT COUNT(*) FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID");
  existe.bindInteger("ID", kPositional).open();
  if (existe.field(0).asInteger() == 0) {
    database::Transaction t(c);
    database::Query layout(c, "INSERT INTO VORTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, NOVO_LAYOUT)\n"
                              "VALUES (:ID, 'BENCH 3 REGISTROS', :SQL, 1, 0)");
    layout.bindInteger("ID", kPositional).bindText("SQL", p->positionalSql).execSql();
    const char* campos[3][3] = {{"SEQUENCIA_ABATE", "0000", "LOTE"},
                                {"BRINCO", "", "HABILITACAO"},
                                {"DATA_ABATE", "DD/MM/YYYY", "CLASSIFICACAO"}};
    for (int r = 0; r < 3; ++r) {
      database::Query registro(c, "INSERT INTO VORTA_VEN.LAYOUT_EXP_REGISTRO VALUES (:R, :ID, :ORDEM)");
      registro.bindInteger("R", kPositional * 10 + r)
          .bindInteger("ID", kPositional)
          .bindInteger("ORDEM", r + 1)
          .execSql();
      for (int f = 0; f < 3; ++f) {
        database::Query campo(c, "INSERT INTO VORTA_VEN.LAYOUT_EXP_CAMPO\n"
                                 "VALUES (:C, :R, :ORDEM, :TIPO, :FORMATO, 16, :CONTEUDO, :CONTEUDO)");
        campo.bindInteger("C", kPositional * 100 + r * 10 + f)
            .bindInteger("R", kPositional * 10 + r)
            .bindInteger("ORDEM", f + 1)
            .bindText("TIPO", f == 1 ? "C" : "V")
            .bindText("FORMATO", f == 0 ? campos[r][1] : "")
            .bindText("CONTEUDO", f == 1 ? "^FS^FO30,60^FD" : campos[r][f == 0 ? 0 : 2])
            .execSql();
      }
    }
    t.commit();
  }
  return *p;
}

void LabelPositional(benchmark::State& state) {
  auto& p = plant();
  for (auto _ : state)
    labels::ImprimirLayoutPosicional(*p.db, kPositional, p.positionalSql, p.parametros, p.port,
                                     labels::PortOrigin::Operator);
}
BENCHMARK(LabelPositional)->Unit(benchmark::kMicrosecond);

void LabelTemplate(benchmark::State& state) {
  auto& p = plant();
  for (auto _ : state) p.parametros.ImprimirLayout(*p.db, p.port, kTemplate, labels::PortOrigin::Operator);
}
BENCHMARK(LabelTemplate)->Unit(benchmark::kMicrosecond);

void LabelDataStatement(benchmark::State& state) {
  auto& p = plant();
  for (auto _ : state) {
    database::Query q(*p.db, p.templateSql);
    for (const auto& nome : q.parameterNames()) q.bind(nome, labels::valorTipado(*p.parametros.GetParam(nome)));
    for (q.open(); !q.eof(); q.next()) benchmark::DoNotOptimize(q.field(0));
  }
}
BENCHMARK(LabelDataStatement)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

void LabelUsageRecord(benchmark::State& state) {
  auto& p = plant();
  for (auto _ : state) labels::SetarDataUtilizacao(*p.db, kTemplate);
}
BENCHMARK(LabelUsageRecord)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

void LabelChannelOpenWriteClose(benchmark::State& state) {
  auto& p = plant();
  for (auto _ : state) {
    auto canal = labels::OutputChannel::open(p.port, labels::Encoding::Utf8, labels::PortOrigin::Operator);
    canal->writeLine("^XA^XZ");
    canal->close();
  }
}
BENCHMARK(LabelChannelOpenWriteClose)->Unit(benchmark::kMicrosecond);

} // namespace
