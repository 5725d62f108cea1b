// pcr1-label reads its connection file as pcr1-host does: a device, a FIFO without a writer or a
// huge file in its place is refused at once, instead of filling memory or waiting forever.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pcr1 {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The PCR1_BIN_DIR environment value, when set, overrides the build-time binary folder.
std::string programa(const char* nome) {
  const char* bin = std::getenv("PCR1_BIN_DIR") != nullptr ? std::getenv("PCR1_BIN_DIR") : PCR1_BUILD_BIN_DIR;
  return std::string(bin) + "/" + nome;
}

// Result of one run: terminou stays false and codigo stays −1 when the child was killed at the
// deadline; saida holds stdout and stderr together.
struct Fim {
  bool terminou = false;
  int codigo = -1;
  std::string saida;
};

// Runs the program with its output in a file; one that has not ended within 5 s is killed.
Fim executa(const std::vector<std::string>& args, const fs::path& saida) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // In the child, stdout and stderr both go to the one output file before exec. `_exit(127)` is
    // reached only if `execv` fails.
    const int out = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close(out);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Fim fim;
  int status = 0;
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls every 5 ms instead of blocking, so a program stuck on a FIFO cannot hang the test. Past
  // 5 s the child is SIGKILLed, reaped and its output left unread.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > prazo) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return fim;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  fim.terminou = true;
  // A signal death maps as a shell does: SIGKILL (9) gives 137, never the expected 1.
  fim.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(saida);
  std::ostringstream texto;
  texto << in.rdbuf();
  fim.saida = texto.str();
  return fim;
}

TEST(ConnectionFile, PcrLabelAndPcrHostReadOnlyASmallRegularFile) {
  // Named by pid so concurrent runs do not share the FIFO or output file.
  const fs::path pasta = fs::temp_directory_path() / ("pcr1-conexao-" + std::to_string(::getpid()));
  fs::create_directories(pasta);
  const fs::path fifo = pasta / "fifo", grande = pasta / "grande";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // 65 × 1024 = 66,560 bytes, one KiB past the 64 KiB limit the message names.
  std::ofstream(grande) << std::string(std::size_t{65} * 1024, 'x');

  const struct {
    fs::path arquivo;
    const char* esperado;
  } casos[] = {
      {"/dev/zero", "não é um arquivo comum (é um dispositivo)"},
      {fifo, "não é um arquivo comum (é um FIFO)"},
      {grande, "grande demais (mais de 64 KiB)"},
  };
  for (const auto& c : casos) {
    // Each case runs through both programs, the file given in each one's own argument place.
    for (const auto& args : {std::vector<std::string>{programa("pcr1-label"), c.arquivo.string(), "1"},
                             std::vector<std::string>{programa("pcr1-host"), "--check", c.arquivo.string()}}) {
      const Fim fim = executa(args, pasta / "saida.txt");
      ASSERT_TRUE(fim.terminou) << args[0] << " still reading " << c.arquivo << " after 5 s";
      EXPECT_EQ(fim.codigo, 1) << args[0] << " " << fim.saida;
      EXPECT_THAT(fim.saida, HasSubstr("Arquivo de conexão " + c.arquivo.string() + " " + c.esperado)) << args[0];
    }
  }
  fs::remove_all(pasta);
}

} // namespace
} // namespace pcr1
