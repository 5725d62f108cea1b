// The entry points' behaviour on a real plant database, with a scripted windowing side.

#include "database/DatabaseError.h"
#include "database/SharedHelpers.h"
#include "host/Module.h"
#include "support/ScopedSettings.h"
#include "support/TestPlant.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace pcr1;
using database::DateTime;

namespace {

// Records each call the module makes to its windowing side in the fixture's log, so tests can
// assert both the calls and their order.
struct FakeUi : host::ModuleUi {
  std::vector<std::string>* log;
  explicit FakeUi(std::vector<std::string>* l) : log(l) {}
  void ensureApplication() override { log->push_back("application"); }
  // Set by createStation and cleared by destroyStation; stationExists reports it to the module.
  bool exists = false;
  void createStation(database::Connection&) override {
    exists = true;
    log->push_back("create");
  }
  bool stationExists() const override { return exists; }
  void runStationModal() override { log->push_back("modal"); }
  void showStationModeless() override { log->push_back("modeless"); }
  void destroyStation() override {
    exists = false;
    log->push_back("destroy");
  }
  void showWarning(const std::string& text) override { log->push_back("warning: " + text); }
  void release() override { log->push_back("release"); }
};

class ModuleTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  // Writes a settings file holding the plant's role password for the fixture's lifetime; without
  // it the connect fails.
  testsupport::ScopedSettings settings{plant.dir() / "pcr1.conf",
                                       testsupport::ScopedSettings::withRolePassword(plant.rolePassword())};
  std::vector<std::string> log;
  // The module is given a factory, and every UI it makes writes to this fixture's log.
  host::Module module{[this] { return std::make_unique<FakeUi>(&log); }};

  // load runs before each test and LibExit after it, so each test starts from a freshly loaded
  // module.
  void SetUp() override { module.load(); }
  void TearDown() override { module.LibExit(); }
};

} // namespace

TEST_F(ModuleTest, ConnectsWithTheCompanyOfTheConnectionText) {
  // connectionText(7) names company 7, which the new connection adopts.
  module.DBSyncXE(plant.connectionText(7));
  EXPECT_TRUE(module.connection().isOpen());
  EXPECT_EQ(database::EmpresaAtual(module.connection()), 7);
  // ensureApplication is the module's first UI call on a connect.
  EXPECT_EQ(log.front(), "application");
}

TEST_F(ModuleTest, CompanyTextThatIsNotANumberOrMissingGivesZero) {
  // Only text that reads as a whole number sets the company. ' 12 ' gives 12, while '', 'abc' and
  // '1.5' all give 0.
  for (const std::string company : {"", "abc", "1.5", " 12 "}) {
    // The DEFAULT COMPANY line is appended to a text built without a company.
    std::string text = plant.connectionText(std::nullopt) + "\r\nDEFAULT COMPANY=" + company;
    module.DBSyncXE(text);
    EXPECT_EQ(database::EmpresaAtual(module.connection()), company == " 12 " ? 12 : 0) << '"' << company << '"';
  }
  // With no DEFAULT COMPANY line at all, the company is 0 as well.
  module.DBSyncXE(plant.connectionText(std::nullopt));
  EXPECT_EQ(database::EmpresaAtual(module.connection()), 0);
}

TEST_F(ModuleTest, SetEmpresaLastsUntilAReconnect) {
  module.DBSyncXE(plant.connectionText(1));
  // SetEmpresa changes only the open connection's company; the next DBSyncXE reads the company
  // from the text again.
  module.SetEmpresa(3);
  EXPECT_EQ(database::EmpresaAtual(module.connection()), 3);
  module.DBSyncXE(plant.connectionText(1));
  EXPECT_EQ(database::EmpresaAtual(module.connection()), 1);
}

TEST_F(ModuleTest, FailedLoginsLeaveTheConnectionClosed) {
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    // Replaces the first occurrence of from. Each from is built from the same plant values as
    // good, so find succeeds.
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string good = plant.connectionText(1);
  const std::string cases[] = {
      replaced(good, "PASSWORD=" + plant.password(), "PASSWORD=wrong"),
      replaced(good, "USER NAME=" + plant.userName(), "USER NAME=NOBODY"),
      replaced(good, "SERVER NAME=" + plant.database(), "SERVER NAME=" + (plant.dir() / "missing").string()),
  };
  for (const auto& text : cases) {
    // Each case first reconnects with the good text, so it shows that a failed login closes an
    // open connection.
    module.DBSyncXE(good);
    EXPECT_THROW(module.DBSyncXE(text), database::DatabaseError);
    EXPECT_FALSE(module.connection().isOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(plant.dir() / "missing")) << "a failed connect creates nothing";
}

TEST_F(ModuleTest, WrongOrMissingRolePasswordFailsTheConnect) {
  {
    testsupport::ScopedSettings wrong(plant.dir() / "wrong.conf",
                                      testsupport::ScopedSettings::withRolePassword("NOT" + plant.rolePassword()));
    try {
      module.DBSyncXE(plant.connectionText(1));
      FAIL() << "connected with a wrong role password";
    } catch (const database::DatabaseError& e) {
      // The error names the role but must not contain the role password.
      EXPECT_NE(std::string(e.what()).find("VORTA_USER"), std::string::npos);
      EXPECT_EQ(std::string(e.what()).find(plant.rolePassword()), std::string::npos) << "the secret is never shown";
    }
    EXPECT_FALSE(module.connection().isOpen());
  }
  // An empty settings file holds no role password, and the connect fails as well.
  testsupport::ScopedSettings none(plant.dir() / "empty.conf", "");
  EXPECT_THROW(module.DBSyncXE(plant.connectionText(1)), database::DatabaseError);
}

TEST_F(ModuleTest, ModalStationOpensWithinThreeHoursAndWarnsBeyond) {
  module.DBSyncXE(plant.connectionText(1));
  const DateTime server = DateTime::fromFields({2026, 12, 15, 8, 0, 0});
  // Fixes the server time at 08:00, so only the local clock varies from case to case.
  module.connection().session().clock = [server] { return server; };
  struct Case {
    std::int64_t localOffsetSeconds;
    bool opens;
  } cases[] = {{0, true}, {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}};
  for (const auto& c : cases) {
    log.clear();
    // The modal path compares the two clocks and opens only within three hours either way. Beyond
    // that, the warning takes the place of the modal run, and the station is created and destroyed
    // in both cases.
    module.localClock = [&] { return server.addSeconds(c.localOffsetSeconds); };
    module.Ex_F_PontoControleRastreabilidade1(true);
    const std::vector<std::string> expected = c.opens ? std::vector<std::string>{"create", "modal", "destroy"}
                                                      : std::vector<std::string>{"create",
                                                                                 "warning: Data/hora do servidor é "
                                                                                 "muito diferente do computador local.",
                                                                                 "destroy"};
    EXPECT_EQ(log, expected) << c.localOffsetSeconds;
  }
}

TEST_F(ModuleTest, ModelessStationOpensWhateverTheClocks) {
  module.DBSyncXE(plant.connectionText(1));
  // Thirty days off still opens: the modeless path makes no clock check.
  module.localClock = [] { return DateTime::now().addDays(30); };
  log.clear();
  module.Ex_F_PontoControleRastreabilidade1(false);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "modeless"}));
}

TEST_F(ModuleTest, AtMostOneStationLivesAndReleaseDestroysItFirst) {
  module.DBSyncXE(plant.connectionText(1));
  log.clear();
  module.Ex_F_PontoControleRastreabilidade1(false);
  module.Ex_F_PontoControleRastreabilidade1(false);
  // The second call destroys the first station before creating another.
  EXPECT_EQ(log, (std::vector<std::string>{"create", "modeless", "destroy", "create", "modeless"}));
  log.clear();
  module.LibExit();
  EXPECT_EQ(log, (std::vector<std::string>{"destroy", "release"})) << "the station goes before the connection";
}

TEST_F(ModuleTest, StationNeedsALoginFirstAndReleaseClosesEverything) {
  // Without a DBSyncXE there is no connection, and opening a station throws.
  EXPECT_THROW(module.Ex_F_PontoControleRastreabilidade1(true), database::DatabaseError);
  module.DBSyncXE(plant.connectionText(1));
  module.LibExit();
  EXPECT_EQ(log.back(), "release");
  EXPECT_FALSE(module.loaded());
  // LibExit also marks the module unloaded and clears the global library pointer.
  EXPECT_EQ(database::Global_Library, nullptr);
}
