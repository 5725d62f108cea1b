// The display branch of `make demo` (scripts/demo-window) on a real X server: Xvfb on a display
// number it picks, the demo plant in a folder named relative to the working directory, as the
// Makefile names it, and ear tags typed at the simulator. What the station shows is read back
// from Xvfb's screen file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string binDir() {
  const char* bin = std::getenv("PCR1_BIN_DIR");
  return bin != nullptr ? bin : PCR1_BUILD_BIN_DIR;
}

std::optional<fs::path> onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / program;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// A child in a process group of its own, started in `cwd`; the group (the child and whatever it
// started) is ended with the object.
class Child {
public:
  Child(const std::vector<std::string>& argv, const fs::path& cwd, const fs::path& output, int stdinFd,
        const std::map<std::string, std::string>& env = {}, int keepFd = -1) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setpgid(0, 0);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(stdinFd >= 0 ? stdinFd : ::open("/dev/null", O_RDONLY), 0);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 50 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
  pid_t pid_ = -1;
};

// Pixels of the screen drawn in the field text colour (blue), from Xvfb's screen file (XWD).
std::optional<long> bluePixels(const fs::path& screenFile) {
  std::ifstream in(screenFile, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 100) return std::nullopt;
  const auto word = [&](std::size_t i) {
    const unsigned char* p = d.data() + 4 * i;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  };
  const std::uint32_t headerSize = word(0), width = word(4), height = word(5), lsbFirst = word(7) == 0,
                      bitsPerPixel = word(11), bytesPerLine = word(12), red = word(14), green = word(15),
                      blue = word(16), colours = word(19);
  if (bitsPerPixel != 32) return std::nullopt;
  const std::size_t start = headerSize + std::size_t(colours) * 12;
  if (d.size() < start + std::size_t(bytesPerLine) * height) return std::nullopt;
  const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0u;
    while ((mask & 1u) == 0) {
      mask >>= 1;
      pixel >>= 1;
    }
    return pixel & mask;
  };
  long n = 0;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = d.data() + start + std::size_t(y) * bytesPerLine + std::size_t(x) * 4;
      const std::uint32_t pixel =
          lsbFirst ? (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0])
                   : (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]);
      if (channel(pixel, blue) >= 180 && channel(pixel, red) <= 80 && channel(pixel, green) <= 80) ++n;
    }
  return n;
}

// Waits up to `limit` for the count to reach `atLeast`; the last count read.
long waitForBlue(const fs::path& screenFile, long atLeast, std::chrono::seconds limit) {
  long last = -1;
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    last = bluePixels(screenFile).value_or(-1);
    if (last >= atLeast) break;
    std::this_thread::sleep_for(200ms);
  }
  return last;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string firstLine(const std::string& command) {
  std::string line;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    for (int c = std::fgetc(p); c != EOF && c != '\n'; c = std::fgetc(p)) line += static_cast<char>(c);
    ::pclose(p);
  }
  return line;
}

TEST(DisplayDemo, AnEarTagTypedAtTheSimulatorReachesTheStationWindow) {
  const auto xvfb = onPath("Xvfb");
  if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the window on an X server is not tried";

  // Removed last, whatever assertion ends the test: the processes in it end before.
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("pcr1-display-" + std::to_string(::getpid()));
    Folder() {
      fs::remove_all(path);
      fs::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } folder;
  const fs::path& work = folder.path;
  const std::string bin = binDir();
  ASSERT_EQ(std::system(("cd '" + work.string() + "' && '" + bin + "/pcr1-plantdb' demo plant >/dev/null").c_str()), 0);

  // A document of the schedule's lot (the first of company 1's lots of the day still waiting for
  // animals) that nothing has flagged, so the station takes the animal's data from it.
  const std::string tag = firstLine("sqlite3 '" + (work / "plant/VORTA_PEC.db").string() + R"(' "
    SELECT (SELECT D.NUMERO_DIA FROM DIA D JOIN GTA G ON G.ID_GTA = D.ID_GTA
            WHERE G.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND LENGTH(D.NUMERO_DIA) = 15
              AND D.DESCLASSIFICADO = 0 AND G.DESCLASSIFICADO = 0
              AND NOT EXISTS (SELECT 1 FROM REGISTRO_ABATE R WHERE R.ID_DIA = D.ID_DIA)
              AND NOT EXISTS (SELECT 1 FROM HISTORICO_ANOMALIA_DIA H WHERE H.ID_DIA = D.ID_DIA)
            ORDER BY D.ID_DIA LIMIT 1) AS T
    FROM LOTE_ABATE L JOIN ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
    WHERE L.DATA = date('now', 'localtime') || ' 00:00:00' AND O.CODIGO_EMPRESA = 1 AND T IS NOT NULL
    ORDER BY L.SEQUENCIA LIMIT 1")");
  ASSERT_EQ(tag.size(), 15u) << "the demo plant has no document waiting in company 1's lots";

  // Xvfb writes the display number it took to the pipe once it accepts clients.
  int displayPipe[2];
  ASSERT_EQ(::pipe2(displayPipe, O_CLOEXEC), 0);
  const Child server(std::vector<std::string>{xvfb->string(), "-displayfd", std::to_string(displayPipe[1]), "-screen",
                                              "0", "1366x768x24", "-nolisten", "tcp", "-fbdir", work.string()},
                     work, work / "xvfb.log", -1, std::map<std::string, std::string>{}, displayPipe[1]);
  ::close(displayPipe[1]);
  std::string display;
  pollfd p{displayPipe[0], POLLIN, 0};
  for (char c = 0; ::poll(&p, 1, 15000) == 1 && ::read(displayPipe[0], &c, 1) == 1 && c != '\n';) display += c;
  ::close(displayPipe[0]);
  ASSERT_FALSE(display.empty()) << "Xvfb gave no display: " << readFile(work / "xvfb.log");
  const fs::path screen = work / "Xvfb_screen0";

  // A write to a simulator that has ended must fail the test, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // The operator's terminal: what the test writes is what the operator types at the simulator.
  int terminal[2];
  ASSERT_EQ(::pipe2(terminal, O_CLOEXEC), 0);
  {
    Child demo({"bash", PCR1_SOURCE_DIR "/scripts/demo-window", "plant"}, work, work / "demo.log", terminal[0],
               {{"DISPLAY", ":" + display}, {"QT_QPA_PLATFORM", "xcb"}, {"PCR1_BIN_DIR", bin}});
    ::close(terminal[0]);
    const auto type = [&](const std::string& line) {
      const std::string text = line + "\n";
      ASSERT_EQ(::write(terminal[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };

    // The window painted its start: the lot of the schedule in the field colour.
    const long start = waitForBlue(screen, 1000, 60s);
    ASSERT_GE(start, 1000) << "no station window on :" << display << "\n" << readFile(work / "demo.log");
    type("F3"); // the schedule's lot
    type("F2"); // the ear tag step
    std::this_thread::sleep_for(2s);
    const long before = bluePixels(screen).value_or(-1);

    type(tag);
    const long after = waitForBlue(screen, before + 1000, 30s);
    EXPECT_GE(after, before + 1000) << "the document's sex, age and breed did not appear\n"
                                    << readFile(work / "demo.log");
    EXPECT_TRUE(demo.running()) << readFile(work / "demo.log");
    ::close(terminal[1]);
  }
}

} // namespace
