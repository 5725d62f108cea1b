// The workstation check on a real demo plant with the traceability stand-in: what passes, what
// each broken part reports, and that the plant's files are left byte for byte as they were.

#include "database/Connection.h"
#include "database/Query.h"
#include "database/Settings.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"
#include "database/plant/server/PlantaServidor.h"
#include "ecotrace-standin/EcoTraceStandin.h"
#include "host/ConnectionText.h"
#include "host/Preflight.h"
#include "support/BancoServidorDeTeste.h"
#include "support/PrinterStandin.h"
#include "support/ScopedSettings.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// Fontconfig keeps its first lookup's configuration for the life of the process; the previews of
// the check draw text through it. Not a leak of the check's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

using namespace pcr1;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so the bytes, including CR LF pairs, compare exactly.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PreflightTest : public ::testing::Test {
protected:
  fs::path dir;
  // Port 0 asks for any free port; baseUrl then gives the address actually in use.
  standin::EcoTraceStandin service{standin::StandinConfig{.port = 0}};
  std::string connectionText, settingsText;
  std::unique_ptr<testsupport::ScopedSettings> settings;

  void SetUp() override {
    // The process id and the test name keep this folder apart from other runs and other tests.
    dir = fs::temp_directory_path() / ("pcr1-preflight-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    service.start();
    makePlant();
  }
  void TearDown() override {
    // The settings scope ends before the folder holding its file is removed.
    settings.reset();
    service.stop();
    fs::remove_all(dir);
  }

  // A fresh demo plant (low hash cost) whose service row names the stand-in.
  void makePlant() {
    // Clears whatever a previous case left, since one test makes a new plant per case in the same
    // folder.
    fs::remove_all(dir);
    database::plant::DemoOptions options;
    options.documents = 20;
    options.serviceUrl = service.baseUrl();
    // The connection and settings texts are read back from the files the setup writes, so tests
    // can rebuild connections and settings from them.
    const auto setup = database::plant::setupDemo(dir, options, 2);
    connectionText = readFile(setup.connectionFile);
    settingsText = readFile(setup.settingsFile);
    useSettings(settingsText);
  }

  void useSettings(const std::string& text) {
    // The old settings scope ends before the new one begins, so the two never overlap.
    settings.reset();
    settings = std::make_unique<testsupport::ScopedSettings>(dir / "check.conf", text);
    // As plant IT keeps it: it holds the role password.
    fs::permissions(dir / "check.conf", fs::perms::owner_read | fs::perms::owner_write);
  }

  // A change to the plant made as the demo user, before the check runs.
  void change(const std::string& sql) {
    // Opens a separate connection with the server, user and password named in the connection text,
    // so the change is made outside the check's own connection.
    const auto text = host::ConnectionText::fromAnsi(connectionText);
    database::Connection c;
    c.setDatabase(text.value("SERVER NAME"));
    c.setUserName(text.value("USER NAME"));
    c.setPassword(text.value("PASSWORD"));
    c.open();
    database::Query(c, sql).execSql();
  }

  // Maps each schema's file name to its bytes, for the before-and-after comparison in check.
  std::map<std::string, std::string> plantFiles() const {
    std::map<std::string, std::string> files;
    for (const auto schema : database::plant::kSchemas) {
      const auto f = database::plant::schemaFile(dir, schema);
      files[f.filename().string()] = readFile(f);
    }
    return files;
  }

  // Runs the check and requires the plant's files untouched by it.
  host::PreflightReport check(bool offline = false, std::optional<fs::path> previewDir = std::nullopt,
                              bool askPrinters = false) {
    // Taken before the run, so any write the check makes to a schema file shows up as a
    // difference.
    const auto before = plantFiles();
    // No company override and no connection file: the connection text alone drives the login.
    const auto report = host::RunPreflight(connectionText, {.company = std::nullopt,
                                                            .offline = offline,
                                                            .connectionFile = std::nullopt,
                                                            .previewDir = previewDir,
                                                            .askPrinters = askPrinters});
    EXPECT_EQ(plantFiles(), before) << "the check changed the plant database";
    return report;
  }

  // Joins the formatted lines, one per row, so tests can search the whole report as text.
  static std::string text(const host::PreflightReport& report) {
    std::string out;
    for (const auto& l : report.lines) out += host::FormatPreflightLine(l) + "\n";
    return out;
  }
};

TEST_F(PreflightTest, TheDemoWorkstationPassesAndTheServiceIsAskedForALoginOnly) {
  const auto report = check();
  EXPECT_TRUE(report.passed()) << text(report);
  const std::string out = text(report);
  // Each item is the start of its OK line, so longer lines such as the positional layout's still
  // match.
  for (const std::string& item : std::vector<std::string>{
           "OK   login DEMO and role VORTA_USER", "OK   plant database objects", "OK   parameters of company 1",
           "OK   peripheral row of workstation", "OK   readers: none on serial ports",
           "OK   identification label printer port TSPRN", "OK   identification label layout 1 (template, 203 dpi)",
           "OK   leather label printer port LPT1", "OK   leather label layout 2 (positional",
           "OK   traceability service resources (9)", "OK   traceability service login at " + service.baseUrl()})
    EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(service.requests().front().path, "/Ecotrace/Autenticacao");
  // Nothing printed while probing the printers.
  EXPECT_FALSE(fs::exists(dir / "printer" / "TSPRN.txt"));
  // The password comes from the same text the check used. An empty one would make the search below
  // prove nothing, hence the assertion.
  const std::string password = host::ConnectionText::fromAnsi(connectionText).value("PASSWORD");
  ASSERT_FALSE(password.empty());
  EXPECT_EQ(out.find(password), std::string::npos);
}

TEST_F(PreflightTest, PreviewDirDrawsEachLabelLayoutWithoutPrintingOrWriting) {
  const fs::path previews = dir / "previews";
  // Offline, so there is no service login; the previews are drawn into the given folder.
  auto report = check(true, previews);
  EXPECT_TRUE(report.passed()) << text(report);
  std::string out = text(report);
  for (const std::string& item :
       {"OK   preview of identification label layout 1: " + (previews / "identification-1.png").string() + " (203 dpi)",
        "OK   preview of leather label layout 2: " + (previews / "leather-2.png").string() + " (203 dpi)"})
    EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
  EXPECT_GT(fs::file_size(previews / "identification-1.png"), 0U);
  EXPECT_GT(fs::file_size(previews / "leather-2.png"), 0U);
  // The printer folder exists but stays empty: previews draw labels, they do not print them.
  EXPECT_TRUE(fs::is_empty(dir / "printer"));

  // A template the preview cannot read fails its line with the command and where it is.
  change("UPDATE VORTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = '^XA^FOx,1^FDA^FS^XZ' WHERE ID_LAYOUT_EXP = 1");
  report = check(true, previews);
  out = text(report);
  // The line gives the command, its offset in the template and the bad character, then the remedy
  // naming the layout.
  EXPECT_NE(out.find("FAIL preview of identification label layout 1 — ^FO at offset 3: 'x' is not a whole number: "
                     "correct the layout 1"),
            std::string::npos)
      << out;
}

// A port mapped under [ports] to a named pipe nobody reads: the line says what is wrong with the
// pipe, and does not advise mapping the port it maps.
TEST_F(PreflightTest, APipePortWithoutReaderIsNamedAsSuch) {
  // A named pipe stands where the port's file is, with nothing reading from it.
  ASSERT_EQ(::mkfifo((dir / "printer" / "TSPRN.txt").c_str(), 0600), 0);
  const auto report = check(true);
  const std::string out = text(report);
  EXPECT_FALSE(report.passed()) << out;
  const auto at = out.find("FAIL identification label printer port TSPRN");
  ASSERT_NE(at, std::string::npos) << out;
  // Only the port's own line is inspected, from its start to the next newline.
  const std::string linha = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(linha.find("ninguém lê esta porta (pipe sem leitor)"), std::string::npos) << linha;
  EXPECT_NE(linha.find("is mapped under [ports] in pcr1.conf to " + (dir / "printer").string()), std::string::npos)
      << linha;
  // The line must not advise mapping the port through lpoptions, since the port is already mapped.
  EXPECT_EQ(linha.find("lpoptions"), std::string::npos) << linha;
}

// Another user's links under the pictures' names are replaced, never followed: the file one
// points at keeps its bytes, the missing one another points at is not created. A folder every
// user may write to fails unless it has the sticky bit.
TEST_F(PreflightTest, PreviewDirNeverFollowsPlantedLinks) {
  // alvo exists with one byte of content; ausente must stay missing.
  const fs::path previews = dir / "previews", alvo = dir / "alvo.txt", ausente = dir / "ausente.png";
  fs::create_directories(previews);
  std::ofstream(alvo) << "x";
  // Before the check both picture names are links, one to an existing file and one to a missing
  // path.
  fs::create_symlink(alvo, previews / "identification-1.png");
  fs::create_symlink(ausente, previews / "leather-2.png");
  auto report = check(true, previews);
  EXPECT_TRUE(report.passed()) << text(report);
  EXPECT_EQ(readFile(alvo), "x");
  EXPECT_FALSE(fs::exists(ausente));
  for (const char* nome : {"identification-1.png", "leather-2.png"}) {
    // symlink_status does not follow links, so a regular file here means the link itself was
    // replaced.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(previews / nome))) << nome;
    // Bytes 1 to 3 of the PNG signature spell PNG, so the file is a picture and not the target's
    // text.
    EXPECT_EQ(readFile(previews / nome).substr(1, 3), "PNG") << nome;
  }
  // Only the two pictures remain; any temporary file used while writing them is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(previews), fs::directory_iterator()), 2)
      << "a temporary file was left";

  // fs::perms::all makes the folder writable by every user, without the sticky bit.
  fs::permissions(previews, fs::perms::all);
  report = check(true, previews);
  EXPECT_NE(text(report).find("FAIL preview of identification label layout 1 — " + previews.string() +
                              " may be written by every user and has no sticky bit"),
            std::string::npos)
      << text(report);
  // With the sticky bit added, the same world-writable folder passes.
  fs::permissions(previews, fs::perms::all | fs::perms::sticky_bit);
  EXPECT_TRUE(check(true, previews).passed());
}

// The preview binds the badge as the confirmation's print binds it: the badge read, which is the
// stored one, except at a point that identifies by label, where no badge is read (the stored one
// is the sequence) and the print binds an empty text. The layout here prints only when the bound
// badge differs from the stored one.
TEST_F(PreflightTest, PreviewBindsTheBadgeAsThePrintDoes) {
  // The data statement returns a row only when the bound :CRACHA differs from the stored badge,
  // with NVL mapping a null on either side to '#'.
  change("UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT ''X'' AS A FROM VORTA_PEC.REGISTRO_ABATE R "
         "WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE AND NVL(:CRACHA, ''#'') <> NVL(R.CRACHA, ''#'')', "
         "LAYOUT_ETIQUETA = '^XA^FO10,10^A0N,20,20^FD<<A>>^FS^XZ' WHERE ID_LAYOUT_EXP = 1");
  const fs::path previews = dir / "previews";
  const std::string linha = "OK   preview of identification label layout 1: ";
  auto out = text(check(true, previews));
  // At this point the bound badge is the stored one, so no row returns and the preview reports
  // that nothing would print.
  EXPECT_NE(out.find(linha + "nothing would print (the data statement returns no row for the newest registration)"),
            std::string::npos)
      << out;
  // With METODO_IDENTIFICA_ANIMAL_ABATE set to 'E', an empty badge is bound. It no longer matches
  // the stored one, so a row returns and the picture's path is reported.
  change("UPDATE VORTA_PEC.PARAMETROS SET METODO_IDENTIFICA_ANIMAL_ABATE = 'E' WHERE CODIGO_EMPRESA = 1");
  out = text(check(true, previews));
  EXPECT_NE(out.find(linha + (previews / "identification-1.png").string()), std::string::npos) << out;
}

TEST_F(PreflightTest, EachBrokenPartFailsWithItsLine) {
  struct Case {
    const char* name;
    std::string sql;
    std::string expected; // the start of the FAIL line
    std::string detail;   // a piece of its fix
  };
  // Each case breaks one part of a fresh plant. expected is matched as the start of a FAIL line,
  // and detail is then searched for from that point on. An empty expected marks a change the check
  // must still accept.
  const std::vector<Case> cases = {
      {"statement", "UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'SELECT NO_SUCH_COLUMN FROM DUAL' WHERE ID_LAYOUT_EXP = 1",
       "FAIL identification label layout 1 — the data statement fails", "correct SQL of layout 1"},
      {"write statement",
       "UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'DELETE FROM VORTA_PEC.REGISTRO_ABATE' WHERE "
       "ID_LAYOUT_EXP = 2",
       "FAIL leather label layout 2 — the data statement fails", "única consulta"},
      {"endless statement",
       "UPDATE VORTA_VEN.LAYOUT_EXP SET SQL = 'WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R) "
       "SELECT N FROM R WHERE N < 0' WHERE ID_LAYOUT_EXP = 1",
       "FAIL identification label layout 1 — the data statement fails", "excedeu o tempo de 1 s"},
      {"placeholder",
       "UPDATE VORTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = '^XA^FD<<PESO>> <<UNICODE brinco>>^XZ' "
       "WHERE ID_LAYOUT_EXP = 1",
       "FAIL identification label layout 1 — the 203 dpi template uses <<PESO>>,", "does not return"},
      {"resolution", "UPDATE VORTA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = '2'", "",
       ""}, // the 300 dpi template exists: still passes
      {"missing template", "UPDATE VORTA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA = NULL WHERE ID_LAYOUT_EXP = 1",
       "FAIL identification label layout 1 — no template for this workstation's 203 dpi printer", "LAYOUT_ETIQUETA"},
      {"inactive", "UPDATE VORTA_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 2",
       "FAIL leather label layout 2 — the layout is inactive", "activate"},
      {"positional field", "UPDATE VORTA_VEN.LAYOUT_EXP_CAMPO SET CONTEUDO = 'PESO' WHERE CONTEUDO = 'BRINCO'",
       "FAIL leather label layout 2 — fields name PESO", "correct its fields"},
      {"reader port",
       "UPDATE VORTA_PCP.PARAMETRO_BALANCA SET TERMINAL_SEM_PORTA_SERIAL = 0, TIPO_LEITOR = 'S', PORTA_LEITOR = 'COM9'",
       "FAIL reader 1 (barcode) port COM9", "plug the reader in"},
      {"unnamed port",
       "UPDATE VORTA_PCP.PARAMETRO_BALANCA SET TERMINAL_SEM_PORTA_SERIAL = 0, TIPO_LEITOR = 'S', PORTA_LEITOR = "
       "'LEITOR'",
       "FAIL reader 1 (barcode) port LEITOR — \"LEITOR\" names no device", "[ports]"},
      {"workstation row", "DELETE FROM VORTA_PCP.PARAMETRO_BALANCA", "FAIL peripheral row of workstation", "add one"},
      {"resources", "DELETE FROM VORTA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'EnviaCorrelacionamentoAbate'",
       "FAIL traceability service resources — missing EnviaCorrelacionamentoAbate", "INTEGRACAO_RECURSO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh plant per case. The settings add a [ports] entry for COM9 and a one-second statement
    // timeout, which the endless statement's detail names.
    makePlant();
    // COM9 is a device that is not there.
    useSettings(settingsText + "\n[ports]\nCOM9 = " + (dir / "no-such-tty").string() +
                "\n[labels]\nstatement_timeout = 1\n");
    change(c.sql);
    const auto report = check();
    const std::string out = text(report);
    // A case with no expected line must still pass.
    if (c.expected.empty()) {
      EXPECT_TRUE(report.passed()) << out;
      continue;
    }
    EXPECT_FALSE(report.passed()) << out;
    const auto at = out.find(c.expected);
    ASSERT_NE(at, std::string::npos) << out;
    // The detail is searched from the FAIL line onward, not from the start of the output.
    EXPECT_NE(out.find(c.detail, at), std::string::npos) << out;
  }
}

// A network printer gets a connection and nothing else, unless plant IT asks the printers the
// plant lists as answering the host-status query (--ask-printers): then its line tells what the
// printer reports, and a listed printer that does not answer fails.
TEST_F(PreflightTest, ANetworkPrinterIsAskedOnlyWhenListedAndAskedFor) {
  using testsupport::PrinterStandin;
  struct Case {
    PrinterStandin::Mode mode;
    const char* conditions;
    bool listed, ask;
    std::string line; // after "... printer port ADDRESS"
  };
  // The text reported for a printer not listed under host_status_ports, whether or not
  // --ask-printers is given.
  const std::string naoListada =
      " (accepts connections; not asked for its status before a label: not in [labels] host_status_ports)";
  // A passing line starts with ' (' and has no ' — ', as ok computes below. For example, '
  // (ready)' passes, while the silent and paper-out cases fail.
  const std::vector<Case> cases = {
      {PrinterStandin::Mode::Answer, "paused", false, false, naoListada},
      {PrinterStandin::Mode::Answer, "paused", false, true, naoListada},
      {PrinterStandin::Mode::Answer, "paused", true, false,
       " (accepts connections; asked for its status before each label, as [labels] host_status_ports lists it; "
       "not asked now: --ask-printers asks it)"},
      {PrinterStandin::Mode::Answer, "ready", true, true, " (ready)"},
      {PrinterStandin::Mode::Silent, "", true, true,
       " (status unknown: no answer to the host-status query within 1 s) — [labels] host_status_ports lists it"},
      {PrinterStandin::Mode::Answer, "paper-out,paused", true, true,
       " — the printer reports Impressora sem etiquetas; Impressora em pausa: clear it at the printer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.conditions) + (c.listed ? " listed" : "") + (c.ask ? " asked" : ""));
    PrinterStandin printer(c.mode, c.conditions);
    // Listing puts the printer's address under host_status_ports in [labels].
    useSettings(settingsText + (c.listed ? "\n[labels]\nhost_status_ports = " + printer.address() + "\n" : ""));
    change("UPDATE VORTA_PEC.PARAMETROS SET PORTA_IMPRESSAO_PONTO1_COURO = '" + printer.address() + "'");
    const auto report = check(true, std::nullopt, c.ask);
    const std::string out = text(report);
    const bool ok = c.line.rfind(" (", 0) == 0 && c.line.find(" — ") == std::string::npos;
    EXPECT_EQ(report.passed(), ok) << out;
    const std::string line = (ok ? "OK   " : "FAIL ") + std::string("leather label printer port ") + printer.address();
    EXPECT_NE(out.find(line + c.line), std::string::npos) << out;
    const auto connection = printer.next();
    // The status query is sent only when the printer is both listed and asked for, and then
    // exactly once.
    EXPECT_EQ(connection.queries, c.listed && c.ask ? 1 : 0);
    // No label bytes reach the printer in any case: the check only connects.
    EXPECT_EQ(connection.bytes, "");
  }
}

TEST_F(PreflightTest, AnUnreachableServiceFailsUnlessOffline) {
  standin::EcoTraceStandin gone{standin::StandinConfig{.port = 0}};
  const int port = gone.start();
  gone.stop();
  // The plant's service URL is aimed at that closed port.
  change("UPDATE VORTA_MAT.INTEGRACAO_API SET URL = 'http://127.0.0.1:" + std::to_string(port) + "'");

  const auto online = check();
  EXPECT_FALSE(online.passed());
  EXPECT_NE(text(online).find("FAIL traceability service login at http://127.0.0.1:" + std::to_string(port) + " — "),
            std::string::npos)
      << text(online);

  // Offline skips the login, so the unreachable service no longer fails the check.
  const auto offline = check(true);
  EXPECT_TRUE(offline.passed()) << text(offline);
  EXPECT_NE(text(offline).find("OK   traceability service login: skipped (--offline)"), std::string::npos);
}

TEST_F(PreflightTest, AServiceEchoingTheLoginNeverShowsThePassword) {
  change("UPDATE VORTA_MAT.INTEGRACAO_API SET SENHA = 'Xk9-senha-do-servico'");
  // The login path answers 403 and echoes the request back. The report would then carry the
  // password unless it is masked.
  standin::PathBehaviour eco;
  eco.mode = standin::ReplyMode::HttpText;
  eco.status = 403;
  eco.echo = true;
  service.setBehaviour("/Ecotrace/Autenticacao", eco);
  const auto report = check();
  EXPECT_FALSE(report.passed());
  EXPECT_NE(text(report).find("\"password\":\"***\""), std::string::npos) << text(report);
  // No piece of the service password appears anywhere in the report.
  EXPECT_EQ(text(report).find("Xk9"), std::string::npos) << text(report);
}

TEST_F(PreflightTest, APlantWithoutTheServicePasses) {
  change("DELETE FROM VORTA_MAT.INTEGRACAO_RECURSO");
  change("DELETE FROM VORTA_MAT.INTEGRACAO_API");
  const auto report = check();
  EXPECT_TRUE(report.passed()) << text(report);
  EXPECT_NE(text(report).find("OK   traceability service ECOTRACE (VORTA_MAT.INTEGRACAO_API): not configured"),
            std::string::npos);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(PreflightTest, AWrongRolePasswordStopsAtTheLogin) {
  // The settings now hold nothing but a wrong role password.
  useSettings("[database]\nrole_password = WRONG\n");
  const auto report = check();
  EXPECT_FALSE(report.passed());
  // The report stops at the login line; nothing after it is checked.
  ASSERT_EQ(report.lines.size(), 1u) << text(report);
  EXPECT_EQ(text(report).rfind("FAIL login DEMO and role VORTA_USER — role_password under [database] in ", 0), 0u)
      << text(report);
  // The wrong role password is not echoed back.
  EXPECT_EQ(text(report).find("WRONG"), std::string::npos);
}

TEST_F(PreflightTest, AWrongLoginPasswordIsTheConnectionFilesFault) {
  const auto at = connectionText.find("PASSWORD=");
  // Everything after PASSWORD= is replaced by a wrong password and a company line.
  connectionText = connectionText.substr(0, at) + "PASSWORD=not-it\r\nDEFAULT COMPANY=1\r\n";
  const auto report = check();
  EXPECT_FALSE(report.passed());
  EXPECT_NE(text(report).find("USER NAME and PASSWORD of the connection file"), std::string::npos) << text(report);
  EXPECT_EQ(text(report).find("not-it"), std::string::npos);
}

TEST_F(PreflightTest, SecretFilesOthersMayReadFail) {
  const fs::path connectionFile = dir / "station.conn";
  std::ofstream(connectionFile) << connectionText;
  fs::permissions(connectionFile, fs::perms::owner_read | fs::perms::owner_write);
  const auto run = [&] {
    // Offline, with the connection file named, so that file's permissions are checked too.
    return host::RunPreflight(connectionText,
                              {.company = std::nullopt, .offline = true, .connectionFile = connectionFile});
  };
  EXPECT_TRUE(run().passed()) << text(run());
  EXPECT_NE(text(run()).find("OK   connection file " + connectionFile.string() + " readable by its owner only"),
            std::string::npos);

  // The connection file and the settings file both hold a password. Each in turn gets group read
  // and must fail with the chmod advice.
  for (const fs::path& file : {connectionFile, dir / "check.conf"}) {
    SCOPED_TRACE(file.string());
    fs::permissions(file, fs::perms::group_read, fs::perm_options::add);
    const auto report = run();
    EXPECT_FALSE(report.passed());
    EXPECT_NE(text(report).find("it holds a password and others may read it: chmod 600 " + file.string()),
              std::string::npos)
        << text(report);
    // Group read is taken away again so the next file is tested on its own.
    fs::permissions(file, fs::perms::group_read, fs::perm_options::remove);
  }
}

// A server plant is checked as read-only by the server's own means and its objects are looked up
// in the server's catalogs, so the check runs to its end: the folder's pragma is no statement of
// the server's, and a server address is no folder.
TEST_F(PreflightTest, AServerPlantIsCheckedToTheEnd) {
  const auto servidor = testsupport::BancoServidorDeTeste::servidorDeTeste();
  // Skipped when no test server is configured.
  if (!servidor) GTEST_SKIP() << "no test server (PCR1_TEST_POSTGRES)";
  testsupport::BancoServidorDeTeste banco(*servidor);
  database::plant::InitOptions init;
  // The server plant gets the role password the check's settings hold, so the check's role login
  // can succeed.
  init.rolePassword = database::Settings::loadFile(dir / "check.conf").rolePassword.value();
  // A low iteration count keeps the password hashing quick in the test.
  init.hashIterations = 1'000;
  database::plant::criaPlantaServidor(banco.endereco(), {}, init);
  (void)database::plant::copiaPlanta(dir, banco.endereco(), {});
  const std::string login =
      database::plant::nomeDoLoginServidor("check_" + banco.nome().substr(banco.nome().size() - 8));
  // Registered with banco so the login is removed at the end.
  banco.removeAoFim(login);
  database::plant::defineUsuarioServidor(banco.endereco(), {}, login, "senha-da-estacao");
  const std::string texto = fmt::format("SERVER NAME={}\nUSER NAME={}\nPASSWORD=senha-da-estacao\nDEFAULT COMPANY=1\n",
                                        banco.endereco(), login);
  // Offline and with no connection file; SERVER NAME holds the server address rather than a
  // folder.
  const auto report = host::RunPreflight(texto, {.company = std::nullopt, .offline = true});
  const std::string linhas = text(report);
  EXPECT_NE(linhas.find("OK   plant database objects"), std::string::npos) << linhas;
  EXPECT_NE(linhas.find("OK   parameters of company 1"), std::string::npos) << linhas;
  EXPECT_NE(linhas.find("OK   server clock and time zone"), std::string::npos) << linhas;
  EXPECT_EQ(linhas.find("FAIL"), std::string::npos) << linhas;

  // A plant zone that is not this computer's would give the registrations another date.
  useSettings(settingsText + "\n[server]\ntime_zone = Pacific/Kiritimati\n");
  // Same login with the plant's zone set to Pacific/Kiritimati in the settings; the report must
  // name that zone.
  const std::string outraZona = text(host::RunPreflight(texto, {.company = std::nullopt, .offline = true}));
  EXPECT_NE(outraZona.find("the plant's zone (time_zone under [server] in pcr1.conf) is Pacific/Kiritimati"),
            std::string::npos)
      << outraZona;
}

TEST(TemplatePlaceholders, NamesOnceInOrderWithoutTheUnicodePrefix) {
  // Each name is kept once, in order of first appearance, with its first spelling. 'a' and 'B'
  // repeat earlier names regardless of case and are dropped, the 'unicode ' prefix is removed, and
  // the empty and unclosed markers yield nothing.
  EXPECT_EQ(host::TemplatePlaceholders("^FD<<A>> <<unicode b>> <<a>> <<>> <<B>> <<C"),
            (std::vector<std::string>{"A", "b"}));
}

} // namespace
