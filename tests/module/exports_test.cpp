// libpcr1.so through its C entry points, loaded the way the plant's host loads it.

#include "host/pcr1.h"
#include "support/ScopedSettings.h"
#include "support/TestPlant.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

using namespace pcr1;

namespace {

// Members initialise in declaration order, so handle is set before any fn call. When dlopen fails,
// every entry point stays null and dlsym is never called on a null handle; SetUp reports that
// case.
struct Library {
  void* handle = dlopen(PCR1_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  pcr1_DBSyncXE_fn dbSync = fn<pcr1_DBSyncXE_fn>("DBSyncXE");
  pcr1_SetEmpresa_fn setEmpresa = fn<pcr1_SetEmpresa_fn>("SetEmpresa");
  pcr1_Ex_F_PontoControleRastreabilidade1_fn station =
      fn<pcr1_Ex_F_PontoControleRastreabilidade1_fn>("Ex_F_PontoControleRastreabilidade1");
  pcr1_LibExit_fn libExit = fn<pcr1_LibExit_fn>("LibExit");
  pcr1_last_error_fn lastError = fn<pcr1_last_error_fn>("pcr1_last_error");

  template <typename T> T fn(const char* name) {
    return handle != nullptr ? reinterpret_cast<T>(dlsym(handle, name)) : nullptr;
  }
};

// Runs the command through the shell with stderr merged into stdout and returns the output read in
// 512-byte chunks. status gets pclose's wait status, to be read with WIFEXITED/WEXITSTATUS, or -1
// with empty output when popen fails.
std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  char buf[512];
  while (p != nullptr && fgets(buf, sizeof buf, p) != nullptr) out += buf;
  status = p != nullptr ? pclose(p) : -1;
  return out;
}

// Closes every visible station window once the modal loop runs, as an operator would.
void scheduleCloseStations() {
  // The single-shot only fires once an event loop runs, so it is scheduled before the modal
  // station call and closes the window from inside that call's loop.
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == "F_PontoControleRastreabilidade1") w->close();
  });
}
// Counts by object name whether visible or not, so a window that was closed but not destroyed
// still counts.
int stationWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "F_PontoControleRastreabilidade1") ++n;
  return n;
}

class ExportsTest : public ::testing::Test {
protected:
  testsupport::TestPlant plant;
  // Uses plant.dir(), so it must stay declared after plant.
  testsupport::ScopedSettings settings{plant.dir() / "pcr1.conf",
                                       testsupport::ScopedSettings::withRolePassword(plant.rolePassword())};
  Library lib;
  void SetUp() override { ASSERT_NE(lib.handle, nullptr) << dlerror(); }
};

} // namespace

TEST_F(ExportsTest, OnlyTheEntryPointsAreExported) {
  int status = 0;
  // Each line of nm's output ends with the symbol name after its last space.
  const std::string symbols = run(std::string("nm -D --defined-only ") + PCR1_LIBRARY_PATH, status);
  ASSERT_EQ(status, 0) << symbols;
  std::set<std::string> names;
  std::istringstream lines(symbols);
  for (std::string line; std::getline(lines, line);) {
    const auto space = line.rfind(' ');
    const std::string name = line.substr(space + 1);
    // Only text, data, bss and weak symbols count as exports; other kinds are skipped.
    if (line.find(" T ") != std::string::npos || line.find(" D ") != std::string::npos ||
        line.find(" B ") != std::string::npos || line.find(" W ") != std::string::npos)
      names.insert(name);
  }
  const std::set<std::string> expected = {"DBSyncXE", "SetEmpresa", "Ex_F_PontoControleRastreabilidade1", "LibExit",
                                          "pcr1_last_error"};
  for (const auto& n : names) {
    // Names beginning with "__" and the linker's _init, _fini, _end and _edata are not the
    // module's own exports.
    const bool linkerSymbol = n.rfind("__", 0) == 0 || n == "_init" || n == "_fini" || n == "_end" || n == "_edata";
    if (!linkerSymbol) {
      EXPECT_EQ(expected.count(n), 1u) << "unexpected export " << n;
    }
  }
  // Checked both ways: no unexpected export above, and each expected entry point is present
  // exactly once here.
  for (const auto& n : expected) EXPECT_EQ(names.count(n), 1u) << n;
}

TEST_F(ExportsTest, AFailedLoginIsAStatusWithAMessage) {
  EXPECT_EQ(lib.dbSync(0, 0, "SERVER NAME=/nonexistent/plant\r\nUSER NAME=X\r\nPASSWORD=Y"), 1);
  EXPECT_NE(std::string(lib.lastError()).find("/nonexistent/plant"), std::string::npos) << lib.lastError();
  // A failed login leaves no connection, yet LibExit still returns 0 afterwards.
  EXPECT_EQ(lib.station(0, 1), 1) << "the station needs a connection";
  EXPECT_EQ(lib.libExit(), 0);
}

TEST_F(ExportsTest, ModalRunsCreateAFreshWindowEachTimeAndDestroyIt) {
  ASSERT_EQ(lib.dbSync(0, 0, plant.connectionText(1).c_str()), 0) << lib.lastError();
  // With no host application, a successful DBSyncXE must have created one; the last check shows
  // LibExit destroys it again.
  ASSERT_NE(QCoreApplication::instance(), nullptr) << "the module made its application object";
  EXPECT_EQ(lib.setEmpresa(2), 0) << lib.lastError();
  // Two runs show that the second modal call gets a new window rather than reusing the closed one.
  for (int run = 0; run < 2; ++run) {
    scheduleCloseStations();
    ASSERT_EQ(lib.station(0, 1), 0) << lib.lastError();
    EXPECT_EQ(stationWindows(), 0) << "the modal window is destroyed after the run";
  }
  EXPECT_EQ(lib.libExit(), 0);
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the module released the application object it made";
}

TEST_F(ExportsTest, ReusesTheHostsApplicationAndModelessWindowsStay) {
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  // Created before DBSyncXE, so the module must use it; it is the test's stack object and must
  // survive LibExit.
  QApplication hostApp(argc, argv);
  ASSERT_EQ(lib.dbSync(0, 0, plant.connectionText(1).c_str()), 0) << lib.lastError();
  ASSERT_EQ(lib.station(0, 0), 0) << lib.lastError();
  EXPECT_EQ(stationWindows(), 1) << "a modeless station is shown and returns at once";
  EXPECT_EQ(lib.libExit(), 0);
  EXPECT_EQ(QCoreApplication::instance(), &hostApp) << "the host's application is not the module's to destroy";
}

TEST_F(ExportsTest, HostProgramReportsAFailureAndExitsOne) {
  const auto file = plant.dir() / "bad.conn";
  // The connection file carries a wrong password, and the output must not repeat it.
  std::ofstream(file) << "SERVER NAME=" << plant.database() << "\nUSER NAME=" << plant.userName()
                      << "\nPASSWORD=wrong\n";
  int status = 0;
  const std::string out =
      run(std::string("PCR1_LIBRARY=") + PCR1_LIBRARY_PATH + " " + PCR1_HOST_PATH + " " + file.string(), status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("pcr1-host: ORA-01017"), std::string::npos) << out;
  EXPECT_EQ(out.find("wrong"), std::string::npos) << "the password is not echoed";
}

namespace {

std::string shellQuote(const std::string& s) {
  std::string out = "'";
  // Wraps the text in single quotes and writes each embedded quote as '\'', closing, escaping and
  // reopening. For example, a'b becomes 'a'\''b'. This keeps connection text with spaces and line
  // breaks a single argument.
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

const std::string cHost = std::string(PCR1_C_HOST_PATH) + " " + PCR1_LIBRARY_PATH;
// Unsetting the display variables leaves Qt no windowing platform, which is the case these tests
// exercise.
const std::string semTela = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";

// A host that ends without LibExit leaves the module's objects to the end of the process, by
// design; the leak checker of a sanitizer build would list them as leaks and fail the child.
const std::string semLibExit = "ASAN_OPTIONS=detect_leaks=0 ";

// False for a nonzero exit and for a child killed by a signal.
bool endedNormally(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

} // namespace

// Qt ends a process whose windowing platform cannot start; the module asks first, so the host
// gets a failed call with a message and goes on.
TEST_F(ExportsTest, WithoutADisplayTheLoginFailsAndTheHostGoesOn) {
  int status = 0;
  std::string out = run(semTela + cHost + " --login " + shellQuote(plant.connectionText(1)) + " --libexit", status);
  EXPECT_TRUE(endedNormally(status)) << out;
  EXPECT_NE(out.find("--login 1 Não há tela para as janelas do módulo"), std::string::npos) << out;
  EXPECT_NE(out.find("--libexit 0"), std::string::npos) << out;

  const auto file = plant.dir() / "estacao.conn";
  std::ofstream(file) << plant.connectionText(1);
  // The host program, run both modal and with --modeless, must end with status 1 and the module's
  // message.
  for (const char* modo : {"", " --modeless"}) {
    out =
        run(semTela + "PCR1_LIBRARY=" + PCR1_LIBRARY_PATH + " " + PCR1_HOST_PATH + " " + file.string() + modo, status);
    ASSERT_TRUE(WIFEXITED(status)) << modo << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << modo << out;
    EXPECT_NE(out.find("pcr1-host: Não há tela para as janelas do módulo"), std::string::npos) << modo << out;
  }
}

// The module's objects are not destroyed by the host's exit after Qt's own are gone.
TEST_F(ExportsTest, AHostThatEndsWithoutLibExitEndsCleanly) {
  // One login succeeds and one fails; in both cases the process then ends without LibExit and must
  // still exit 0.
  for (const std::string& texto : {plant.connectionText(1), std::string("SERVER NAME=/nonexistent/plant")}) {
    int status = 0;
    const std::string out = run(
        semLibExit + "QT_QPA_PLATFORM=offscreen " + cHost + " --login " + shellQuote(texto) + " --empresa 2", status);
    EXPECT_TRUE(endedNormally(status)) << out;
  }
}

TEST_F(ExportsTest, SetEmpresaRefusesWhatThePlantsNumberCannotHold) {
  int status = 0;
  // Order matters: --empresa before --login fails for lack of a connection. After login, nan, inf,
  // 1e300 and -1e126 are each refused, and 7 succeeds. Only lines beginning with "--" are kept,
  // which drops other output such as Qt messages.
  const std::string out = run(semLibExit + "QT_QPA_PLATFORM=offscreen " + cHost + " --empresa 7 --login " +
                                  shellQuote(plant.connectionText(1)) +
                                  " --empresa nan --empresa inf --empresa 1e300 --empresa -1e126 --empresa 7",
                              status);
  EXPECT_TRUE(endedNormally(status)) << out;
  std::string chamadas;
  std::istringstream linhas(out);
  for (std::string linha; std::getline(linhas, linha);)
    if (linha.rfind("--", 0) == 0) chamadas += linha + "\n";
  EXPECT_EQ(chamadas, "--empresa 1 Não conectado ao banco de dados: chame DBSyncXE antes de escolher a empresa.\n"
                      "--login 0 \n"
                      "--empresa 1 ORA-01426: overflow numérico\n"
                      "--empresa 1 ORA-01426: overflow numérico\n"
                      "--empresa 1 ORA-01426: overflow numérico\n"
                      "--empresa 1 ORA-01426: overflow numérico\n"
                      "--empresa 0 \n");
}

TEST_F(ExportsTest, AnErrorRepeatsABoundedPartOfItsInput) {
  // 10 << 20 is 10,485,760 'x' characters, a path of about 10 MiB. The message must stay under
  // 1000 bytes and still show the path's start.
  const std::string pasta = "/nonexistent/" + std::string(std::size_t{10} << 20, 'x');
  EXPECT_EQ(lib.dbSync(0, 0, ("SERVER NAME=" + pasta + "\r\nUSER NAME=X\r\nPASSWORD=Y").c_str()), 1);
  const std::string mensagem = lib.lastError();
  EXPECT_LT(mensagem.size(), 1000u);
  EXPECT_NE(mensagem.find("/nonexistent/xxxx"), std::string::npos) << mensagem;
  EXPECT_EQ(lib.libExit(), 0);
}

int main(int argc, char** argv) {
  // Defaults to the offscreen platform only when the caller chose none, so the in-process tests
  // run without a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
