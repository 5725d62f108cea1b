// Previews of stored layouts: the demo plant's labels drawn at the three resolutions with their
// bar codes read back, and what a preview leaves behind (nothing printed, nothing written).

#include "database/Connection.h"
#include "database/Query.h"
#include "database/plant/DemoCatalog.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"
#include "labels/LabelFixture.h"
#include "labels/LabelRenderer.h"
#include "labels/LayoutPreview.h"
#include "labels/PaintingApplication.h"
#include "labels/PngWriter.h"
#include "labels/PreviewPixels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <unistd.h>

namespace pcr1::labels {
namespace {

namespace fs = std::filesystem;
using testsupport::Ink;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DemoPreview : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pcr1-preview-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    database::plant::DemoOptions options;
    options.documents = 40;
    const auto setup = database::plant::setupDemo(dir, options, 2);
    settings = std::make_unique<testsupport::ScopedSettings>(dir / "test.conf", readFile(setup.settingsFile));
    std::map<std::string, std::string> conn;
    std::istringstream in(readFile(setup.connectionFile));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (const auto eq = line.find('='); eq != std::string::npos) conn[line.substr(0, eq)] = line.substr(eq + 1);
    }
    db = std::make_unique<database::Connection>();
    db->setDatabase(conn["SERVER NAME"]);
    db->setUserName(conn["USER NAME"]);
    db->setPassword(conn["PASSWORD"]);
    db->setParam("DEFAULT COMPANY", "1");
    db->open();
    // The newest registration of company 1, bound as the station binds it.
    database::Query q(*db, "SELECT ID_REGISTRO_ABATE, CRACHA, DATA_ABATE FROM VORTA_PEC.REGISTRO_ABATE\n"
                           " WHERE CODIGO_EMPRESA = 1 ORDER BY ID_REGISTRO_ABATE DESC");
    q.open();
    ASSERT_FALSE(q.eof()) << "the demo plant has no registration";
    parametros.Add({"ID_REGISTRO_ABATE", database::Value(q.field(0).asFloat()), database::FieldType::Float});
    parametros.Add({"CRACHA", q.field(1), database::FieldType::Text});
    parametros.Add({"DATA_ABATE", q.field(2), database::FieldType::DateTime});
    parametros.Add({"EMPRESA", database::Value(1.0), database::FieldType::Float});
  }
  void TearDown() override {
    db.reset();
    settings.reset();
    fs::remove_all(dir);
  }

  std::map<std::string, std::string> plantFiles() const {
    std::map<std::string, std::string> files;
    for (const auto schema : database::plant::kSchemas) {
      const auto f = database::plant::schemaFile(dir, schema);
      files[f.filename().string()] = readFile(f);
    }
    return files;
  }

  // What the layout's own statement says the bar code holds.
  std::string codigoDeBarras() {
    database::Query sql(*db, "SELECT SQL FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1");
    sql.open();
    database::Query dados(*db, sql.field(0).asText());
    for (const auto& nome : dados.parameterNames()) dados.bind(nome, valorTipado(*parametros.GetParam(nome)));
    dados.open();
    for (int i = 0; i < dados.fieldCount(); ++i)
      if (dados.fieldName(i) == "CODIGO_BARRAS") return dados.field(i).asText();
    return "<no CODIGO_BARRAS column>";
  }

  fs::path dir;
  std::unique_ptr<testsupport::ScopedSettings> settings;
  std::unique_ptr<database::Connection> db;
  TParametrosEtiquetaList parametros;
};

TEST_F(DemoPreview, IdentificationLabelAtEachResolutionReadsBackItsBarcode) {
  const std::string codigo = codigoDeBarras();
  ASSERT_FALSE(codigo.empty());
  const auto antes = plantFiles();
  const struct { int dpi, width; } resolucoes[] = {{203, 480}, {300, 720}, {600, 1440}};
  for (const auto& r : resolucoes) {
    const auto p = PreviewLayout(*db, database::plant::demo::kLayoutIdentificacao, parametros, r.dpi);
    ASSERT_EQ(p.rendered.labels.size(), 1U) << r.dpi;
    EXPECT_TRUE(p.printerLanguage);
    EXPECT_EQ(p.dpi, r.dpi);
    EXPECT_EQ(p.image().width(), r.width); // the template of that resolution was the one printed
    // Read back from the file, as plant IT would scan it.
    const fs::path png = dir / ("label-" + std::to_string(r.dpi) + ".png");
    WritePng(p.image(), png, p.dpi);
    const QImage file(QString::fromStdString(png.string()));
    EXPECT_EQ(file.size(), p.image().size());
    EXPECT_NEAR(file.dotsPerMeterX() * 0.0254, r.dpi, 0.5);
    EXPECT_EQ(testsupport::DecodeBarcodes(file), std::vector<std::string>{"CODE-128:" + codigo}) << r.dpi;
    EXPECT_TRUE(p.rendered.skipped.empty());
    EXPECT_TRUE(p.rendered.notes.empty()) << p.rendered.notes.front(); // SIF.GRF came from the layout's package
  }
  EXPECT_EQ(plantFiles(), antes) << "a preview changed the plant";
  EXPECT_TRUE(fs::is_empty(dir / "printer")) << "a preview reached a printer port";
}

TEST_F(DemoPreview, LeatherLayoutOfPrinterLanguageLinesIsDrawnAsALabel) {
  const auto p = PreviewLayout(*db, database::plant::demo::kLayoutCouro, parametros);
  EXPECT_FALSE(p.modelo);
  EXPECT_TRUE(p.printerLanguage);
  ASSERT_EQ(p.rendered.labels.size(), 1U);
  EXPECT_TRUE(p.rendered.notes.empty()) << p.rendered.notes.front();
  // The logo recalled at 300,20: a 32-dot frame.
  EXPECT_TRUE(testsupport::Dark(p.image(), 301, 21));
  EXPECT_TRUE(testsupport::Dark(p.image(), 330, 50));
}

class StoredPreview : public testsupport::LabelFixture {
protected:
  void SetUp() override {
    LabelFixture::SetUp();
    EnsurePaintingApplication();
  }
  TParametrosEtiquetaList parametros;
};

TEST_F(StoredPreview, PlainTextLinesArePreviewedAsAPageAndNothingIsStamped) {
  positionalLayout(1, "SELECT 'BOI 0045' AS NOME, 'LOTE 002' AS LOTE FROM dual",
                   {{{"V", "", 10, "NOME"}}, {{"C", "", 6, "---"}}, {{"V", "", 10, "LOTE"}}});
  const auto p = PreviewLayout(*db, 1, parametros);
  EXPECT_FALSE(p.printerLanguage);
  ASSERT_EQ(p.sent.size(), 1U);
  EXPECT_EQ(p.sent[0], "BOI 0045\r\n---\r\nLOTE 002\r\n");
  ASSERT_EQ(p.rendered.labels.size(), 1U);
  const QRect ink = Ink(p.image());
  EXPECT_GT(ink.height(), 2 * 203 / 6); // three lines of a sixth of an inch
  EXPECT_FALSE(used(1));
  EXPECT_FALSE(db->inTransaction());
}

// One budget for the pictures of a preview ([labels] preview_memory_mib, 4 MiB here): inline
// graphics, downloaded graphics and stacked labels each fail with the setting's name just past
// it, and draw just under it. Each graphic is 800 by 100 dots (320,000 bytes decoded) written as
// 100 empty rows; each label is 400 by 400 dots (320,000 bytes with its place in the picture).
TEST_F(StoredPreview, APreviewPastItsMemoryBudgetFailsClearly) {
  useSettings("preview_memory_mib = 4\n");
  const std::string rows(100, ',');
  const auto repeat = [](int n, const std::function<std::string(int)>& f) {
    std::string out;
    for (int i = 0; i < n; ++i) out += f(i);
    return out;
  };
  const std::function<std::string(int)> kinds[] = {
      [&](int n) { // inline graphics in one label
        return "^XA^PW10^LL10" + repeat(n, [&](int) { return "^FO0,0^GFA,10000,10000,100," + rows + "^FS"; }) + "^XZ";
      },
      [&](int n) { // downloads, one of them recalled
        return repeat(n, [&](int i) { return "~DGR:G" + std::to_string(i) + ".GRF,10000,100," + rows; }) +
               "^XA^PW10^LL10^FO0,0^XGR:G0.GRF,1,1^FS^XZ";
      },
      [&](int n) { // labels stacked in one template
        return repeat(n, [](int) { return std::string("^XA^PW400^LL400^FO0,0^GB10,10,1^FS^XZ"); });
      },
  };
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    SCOPED_TRACE(k);
    const int sob = 10 + 2 * static_cast<int>(k), alem = sob + 1;
    templateLayout(sob, "SELECT 'X' AS A FROM dual", kinds[k](12));
    EXPECT_NO_THROW(PreviewLayout(*db, sob, parametros));
    templateLayout(alem, "SELECT 'X' AS A FROM dual", kinds[k](14));
    try {
      PreviewLayout(*db, alem, parametros);
      ADD_FAILURE() << "drawn past the budget";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("need more than 4 MiB ([labels] preview_memory_mib): no preview"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST_F(StoredPreview, TheSwitchChoosesTheTemplateAndLeavesTheWorkstationRowAlone) {
  templateLayout(2, "SELECT 'X' AS A FROM dual", "^XA^PW100^LL50^XZ", "^XA^PW300^LL50^XZ", "^XA^PW600^LL50^XZ");
  const auto linhas = [&] {
    return plant.scalar("SELECT COUNT(*) || '/' || MAX(RESOLUCAO_IMPRESSORA_ZEBRA) FROM VORTA_PCP.PARAMETRO_BALANCA")
        .asText();
  };
  // No workstation row: the engine's 203 dpi; the switch leaves no row behind.
  EXPECT_EQ(PreviewLayout(*db, 2, parametros).image().width(), 100);
  EXPECT_EQ(PreviewLayout(*db, 2, parametros, 600).image().width(), 600);
  EXPECT_EQ(plant.scalar("SELECT COUNT(*) FROM VORTA_PCP.PARAMETRO_BALANCA").asInteger(), 0);
  plant.addWorkstation(database::NomeEstacao(), 1, {{"RESOLUCAO_IMPRESSORA_ZEBRA", "2"}});
  const std::string antes = linhas();
  const auto p = PreviewLayout(*db, 2, parametros);
  EXPECT_EQ(p.dpi, 300);
  EXPECT_EQ(p.image().width(), 300);
  EXPECT_EQ(PreviewLayout(*db, 2, parametros, 203).image().width(), 100);
  EXPECT_EQ(linhas(), antes);
  EXPECT_FALSE(used(2));

  // A failing print fails the preview the same way, and leaves no transaction open.
  templateLayout(3, " ", "^XA^XZ");
  EXPECT_THROW(PreviewLayout(*db, 3, parametros), std::runtime_error);
  EXPECT_FALSE(db->inTransaction());
  EXPECT_TRUE(fs::is_empty(ports));
}

// A value with the printer's command prefixes is drawn as written: the preview reads the field's
// hexadecimal escapes as the printer does, not the look-alike letters nor a command.
TEST_F(StoredPreview, AValueWithCommandPrefixesIsDrawnAsWritten) {
  templateLayout(4, "SELECT 'A~B^C' AS V FROM dual", "^XA^PW300^LL80^FO10,10^A0N,50,50^FD<<V>>^FS^XZ");
  const auto p = PreviewLayout(*db, 4, parametros);
  ASSERT_EQ(p.sent.size(), 1U);
  EXPECT_EQ(p.sent[0], "^XA^PW300^LL80^FO10,10^A0N,50,50^FH^FDA_7EB_5EC^FS^XZ\r\n");
  EXPECT_TRUE(p.rendered.skipped.empty());
  GraphicStore store;
  const auto desenho = [&](const std::string& campo) {
    return RenderLabels("^XA^PW300^LL80^FO10,10^A0N,50,50" + campo + "^FS^XZ", 203, store).labels.at(0);
  };
  EXPECT_EQ(p.rendered.labels.at(0), desenho("^FH#^FDA#7EB#5EC"));
  EXPECT_NE(p.rendered.labels.at(0), desenho("^FDA\xCB\x9C"
                                             "B\xCB\x86"
                                             "C"));
}

// A preview reads the layout as the station's print does (an inactive one is refused) and writes
// nothing: it runs while another station holds the plant's write lock, and stamps no usage.
TEST_F(StoredPreview, ReadsAsAPrintAndTakesNoWriteLock) {
  templateLayout(5, "SELECT 'X' AS A FROM dual", "^XA^PW100^LL50^FO1,1^A0N,20,20^FD<<A>>^FS^XZ");
  auto outraEstacao = plant.connect(1);
  outraEstacao->begin();
  database::Query(*outraEstacao, "UPDATE VORTA_VEN.LAYOUT_EXP SET DESCRICAO = 'EM USO' WHERE ID_LAYOUT_EXP = 5")
      .execSql();
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(PreviewLayout(*db, 5, parametros).rendered.labels.size(), 1U);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2)) << "the preview waited for the lock";
  outraEstacao->commit();
  EXPECT_FALSE(used(5));

  plant.exec("UPDATE VORTA_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 5");
  try {
    PreviewLayout(*db, 5, parametros);
    ADD_FAILURE() << "an inactive layout was previewed";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "O Layout (5) parametrizado nos Parâmetros de Compra Gado, encontrasse "
                                     "\"Inativo\", alterar o Layout no cadastro de Parâmetros de Compra Gado!");
  }
}

} // namespace
} // namespace pcr1::labels
