// The conformance table run the way a plant runs its SQL: each row is the data statement of a
// stored template layout whose template prints the column V, printed through the real layout
// engine to a file port on this suite's engine (the plant folder, or the server under
// PCR1_TEST_ENGINE=postgres). One plant serves the whole table.

#include "database/ConformanceRow.h"
#include "labels/LabelFixture.h"
#include "labels/TParametrosEtiquetaList.h"

#include <vector>

namespace pcr1::test {
namespace {

class DialectConformance : public testsupport::LabelFixture {};

TEST_F(DialectConformance, EveryRowPrintsWhatThePlantEngineDocuments) {
  labels::TParametrosEtiquetaList parametros;
  parametros.Add({"EMPRESA", database::Value(1.0), database::FieldType::Float});
  std::vector<ConformanceRow> rows(syntaxRows().begin(), syntaxRows().end());
  rows.insert(rows.end(), functionRows().begin(), functionRows().end());
  ASSERT_FALSE(rows.empty());

  const auto file = ports / "v.txt";
  int id = 1000;
  for (const ConformanceRow& row : rows) {
    ++id;
    templateLayout(id, std::string(row.statement), "<<V>>");
    std::filesystem::remove(file);
    try {
      parametros.ImprimirLayout(*db, file.string(), id);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "[" << row.group << "] " << row.statement << "\n  fails: " << e.what() << "\n  (" << row.source
                    << ")";
      continue;
    }
    std::string printed = std::filesystem::exists(file) ? read(file) : "";
    if (printed.ends_with("\r\n")) printed.resize(printed.size() - 2);
    EXPECT_EQ(printed, row.expected) << "[" << row.group << "] " << row.statement << "\n  (" << row.source << ")";
  }
}

} // namespace
} // namespace pcr1::test
