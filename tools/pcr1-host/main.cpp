// pcr1-host: plays the plant host's part. Reads a connection file, loads libpcr1.so, and calls
// its entry points in the host's order: DBSyncXE, SetEmpresa (optional), the station, LibExit.

#include "InicioDoModulo.h"
#include "host/HeadlessModuleUi.h"
#include "host/Module.h"
#include "host/Preflight.h"
#include "host/pcr1.h"
#include "peripherals/ReaderOverrides.h"
#include "ui/QtModuleUi.h"
#include "ui/TelaDisponivel.h"

#include <QApplication>
#include <QWidget>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Printed to standard error for --help (exit 0) and for a bad command line (exit 2).
void usage() {
  std::cerr << "usage: pcr1-host CONNECTION-FILE [--company N] [--modeless | --headless | --fullscreen]\n"
               "       pcr1-host --check CONNECTION-FILE [--company N] [--offline] [--preview-dir DIR]\n"
               "                 [--ask-printers]\n"
               "  CONNECTION-FILE  lines SERVER NAME=, USER NAME=, PASSWORD=, DEFAULT COMPANY=\n"
               "  --company N      choose company N after connecting\n"
               "  --modeless       open the station without blocking (the host keeps its own loop)\n"
               "  --headless       run the station without a display: events on standard input, one\n"
               "                   per line; the station's state as JSON lines on standard output\n"
               "  --reader1 PATH   reader 1 (barcode) is a serial reader on PATH for this run (a\n"
               "                   device, a port name or a pseudo-terminal; a relative path is taken\n"
               "                   from the current directory); not with --modeless\n"
               "  --reader2 PATH   the same for reader 2 (RFID), which it activates\n"
               "  --fullscreen     open the station window full-screen (the workstation's desktop entry)\n"
               "  --check          check the workstation without opening the station: one line per item,\n"
               "                   OK or FAIL with the fix; status 0 only when every item passes\n"
               "  --offline        with --check: no login against the traceability service\n"
               "  --preview-dir DIR  with --check: draw each label layout of the workstation into\n"
               "                   DIR (identification-N.png, leather-N.png) with the newest\n"
               "                   registration; nothing is printed or written to the plant\n"
               "  --ask-printers   with --check: send the host-status query (~HS) to the network\n"
               "                   printers [labels] host_status_ports lists; without it no printer\n"
               "                   is written to\n"
               "The library is $PCR1_LIBRARY, or ../lib/libpcr1.so beside this program.\n";
}

// A non-empty PCR1_LIBRARY wins. Otherwise the path is worked out from the real executable:
// /opt/x/bin/pcr1-host gives /opt/x/lib/libpcr1.so. If that file is missing, the bare name is
// returned and dlopen looks it up through the dynamic linker's usual search path.
std::filesystem::path libraryPath() {
  if (const char* p = std::getenv("PCR1_LIBRARY"); p != nullptr && *p != '\0') return p;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = self.parent_path().parent_path() / "lib" / "libpcr1.so";
    if (std::filesystem::exists(beside, ec)) return beside;
  }
  return "libpcr1.so";
}

// Returns 1 so callers can write "return fail(...)" or store the result as the exit code.
int fail(const std::string& message) {
  std::cerr << "pcr1-host: " << message << "\n";
  return 1;
}

// dlsym yields null for a missing name; main checks every pointer before any call.
template <typename T> T symbol(void* lib, const char* name) { return reinterpret_cast<T>(dlsym(lib, name)); }

// The module linked in rather than loaded, run once from login to release.
int runLinked(pcr1::host::Module& module, const std::string& ansiText, std::optional<double> company) {
  // ExecutaModulo reports failure as a message and success as an empty optional.
  const auto failure = pcr1::tools::ExecutaModulo(module, ansiText, company);
  return failure ? fail(*failure) : 0;
}

// The same module and station without a display: the events come from standard input and the
// state goes to standard output.
int runHeadless(const std::string& ansiText, std::optional<double> company) {
  // The Module builds its UI through this factory. Here that UI reads events from std::cin and
  // writes state to std::cout.
  pcr1::host::Module module([] { return std::make_unique<pcr1::host::HeadlessModuleUi>(std::cin, std::cout); });
  return runLinked(module, ansiText, company);
}

// The station window with reader ports given for this run. The loaded library keeps its own
// hidden copy of the reader overrides, so this run links the module in, as the headless one does.
int runWindowWithReaders(const std::string& ansiText, std::optional<double> company) {
  pcr1::host::Module module([] { return std::make_unique<pcr1::ui::QtModuleUi>(); });
  return runLinked(module, ansiText, company);
}

// The workstation check: linked in like the headless station, nothing is shown.
int runCheck(const std::string& ansiText, const std::string& file, std::optional<double> company, bool offline,
             const std::optional<std::string>& previewDir, bool askPrinters) {
  pcr1::host::PreflightOptions options;
  if (previewDir) options.previewDir = *previewDir;
  options.company = company;
  options.offline = offline;
  options.askPrinters = askPrinters;
  options.connectionFile = file;
  // The exit status is 0 only when the report passes. Output is flushed before returning so every
  // line reaches the pipe.
  const auto report = pcr1::host::RunPreflight(ansiText, options);
  for (const auto& line : report.lines) std::cout << pcr1::host::FormatPreflightLine(line) << "\n";
  std::cout.flush();
  return report.passed() ? 0 : 1;
}

} // namespace

// Parses the switches, rejects combinations that do not fit, reads the connection file, then
// chooses a run. Headless, check and reader runs use the linked-in module; only the plain,
// modeless and full-screen runs load the library with dlopen.
int main(int argc, char** argv) {
  std::optional<std::string> file;
  std::optional<double> company;
  bool modeless = false;
  bool headless = false;
  bool fullscreen = false;
  bool check = false;
  bool offline = false;
  bool askPrinters = false;
  std::optional<std::string> previewDir;
  // A switch that needs a value but comes last fails its "i + 1 < argc" test. It then falls
  // through to the final branch, because it starts with '-', and exits 2. A second non-switch
  // argument exits the same way.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--company" && i + 1 < argc) {
      company = pcr1::tools::NumeroDaEmpresa(argv[++i]);
      if (!company) return fail("--company takes a number");
    } else if (a == "--modeless") {
      modeless = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--fullscreen") {
      fullscreen = true;
    } else if (a == "--check") {
      check = true;
    } else if (a == "--offline") {
      offline = true;
    } else if (a == "--ask-printers") {
      askPrinters = true;
    } else if (a == "--preview-dir" && i + 1 < argc) {
      previewDir = argv[++i];
    } else if ((a == "--reader1" || a == "--reader2") && i + 1 < argc) {
      // Writes this process's reader overrides, read back below. They only reach the module when
      // it is linked in.
      auto& overrides = pcr1::peripherals::readerOverrides();
      (a == "--reader1" ? overrides.leitor1 : overrides.leitor2) = pcr1::peripherals::readerOverridePort(argv[++i]);
    } else if (a == "-h" || a == "--help") {
      usage();
      return 0;
    } else if (!file && !a.empty() && a[0] != '-') {
      file = a;
    } else {
      usage();
      return 2;
    }
  }
  if (!file) {
    usage();
    return 2;
  }
  const auto& overrides = pcr1::peripherals::readerOverrides();
  const bool readers = overrides.leitor1 || overrides.leitor2;
  if (readers && modeless) return fail("--reader1 and --reader2 do not go with --modeless");
  if (offline && !check) return fail("--offline needs --check");
  if (previewDir && !check) return fail("--preview-dir needs --check");
  if (askPrinters && !check) return fail("--ask-printers needs --check");
  // With --check, every way of opening the station is refused, including reader ports.
  if (check && (headless || modeless || fullscreen || readers)) return fail("--check opens no station");
  if (fullscreen && (headless || modeless || readers)) return fail("--fullscreen goes with no other way of opening");

  std::string text;
  try {
    text = pcr1::tools::LeArquivoConexao(*file);
  } catch (const std::exception& e) {
    return fail(std::string("cannot read the connection file: ") + e.what());
  }

  // Headless is tested first, but the checks above already forbid it together with --check or
  // readers.
  if (headless) return runHeadless(text, company);
  if (check) return runCheck(text, *file, company, offline, previewDir, askPrinters);
  if (readers) return runWindowWithReaders(text, company);

  const auto path = libraryPath();
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here with dlerror.
  // RTLD_LOCAL keeps the module's symbols out of later symbol lookups.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return fail(std::string("cannot load the module: ") + dlerror());
  auto dbSync = symbol<pcr1_DBSyncXE_fn>(lib, "DBSyncXE");
  auto setEmpresa = symbol<pcr1_SetEmpresa_fn>(lib, "SetEmpresa");
  auto station = symbol<pcr1_Ex_F_PontoControleRastreabilidade1_fn>(lib, "Ex_F_PontoControleRastreabilidade1");
  auto libExit = symbol<pcr1_LibExit_fn>(lib, "LibExit");
  auto lastError = symbol<pcr1_last_error_fn>(lib, "pcr1_last_error");
  // All five entry points must exist before any is called.
  if (!dbSync || !setEmpresa || !station || !libExit || !lastError) return fail("the module lacks an entry point");

  // The modeless station needs the host's own event loop, so the host makes the application.
  std::unique_ptr<QApplication> app;
  // The application is made before the module's entry points run, and only after MotivoSemTela
  // reports no reason against opening a display.
  if (modeless || fullscreen) {
    if (const auto motivo = pcr1::ui::MotivoSemTela()) return fail(*motivo);
    app = std::make_unique<QApplication>(argc, argv);
  }

  int rc = 0;
  // Calls run in the host's order, and the first failure skips the rest. SetEmpresa runs only when
  // --company was given. The station gets 0 for modeless or full-screen runs and 1 otherwise.
  if (dbSync(0, 0, text.c_str()) != 0)
    rc = fail(lastError());
  else if (company && setEmpresa(*company) != 0)
    rc = fail(lastError());
  else if (station(0, modeless || fullscreen ? 0 : 1) != 0)
    rc = fail(lastError());
  else if (modeless || fullscreen) {
    // The module opened its window without blocking; the host's loop shows it full-screen.
    if (fullscreen)
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->showFullScreen();
    QApplication::exec();
  }

  // LibExit runs even after a failure. Its own failure is reported only when nothing failed
  // before, so the exit code and message reflect the first failure.
  if (libExit() != 0 && rc == 0) rc = fail(lastError());
  // The application is ended before dlclose unmaps the module whose code created its windows.
  app.reset();
  dlclose(lib);
  return rc;
}
