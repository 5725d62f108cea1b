/*
 * Reads and rewrites one section of an INI file of port settings inside a per-user folder. Both
 * entry points check the file name, then open and vet the folder, and keep its descriptor so that
 * every later open, create and rename is relative to the folder checked. Writing replaces or
 * appends one section in the parsed list, writes the whole list to a fresh hidden file and renames
 * it over the old name.
 */
#include "peripherals/PortSettingsFile.h"

#include "peripherals/UniqueFd.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

namespace pcr1::peripherals {

namespace fs = std::filesystem;

namespace {

using Secao = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;

std::string minusculas(std::string s) {
  // The cast to unsigned char keeps bytes above 0x7F out of tolower's negative range; only ASCII
  // letters change case.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool mesmoNome(const std::string& a, const std::string& b) { return minusculas(a) == minusculas(b); }

[[noreturn]] void recusa(const fs::path& onde, const std::string& motivo) {
  throw PortSettingsFileError("Arquivo de configuração de portas em " + onde.string() + ": " + motivo);
}

// The folder, opened so that everything after works on the folder checked and not on whatever
// its name might point to later.
UniqueFd abrePasta(fs::path pasta) {
  // A trailing separator survives normalisation as an empty file name: "cfg/" is cut to "cfg"
  // below, while "/" has no relative path and stays.
  pasta = pasta.lexically_normal();
  // "name/" would follow a link called name.
  if (pasta.has_relative_path() && pasta.filename().empty()) pasta = pasta.parent_path();
  if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) recusa(pasta, std::strerror(errno));
  UniqueFd fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) recusa(pasta, errno == ELOOP || errno == ENOTDIR ? "não é uma pasta (ou é um link)" : std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode)) recusa(pasta, "não é uma pasta");
  // Checked on the open descriptor, so the folder cannot be swapped between the check and its use.
  if (st.st_uid != ::geteuid()) recusa(pasta, "a pasta pertence a outro usuário");
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) recusa(pasta, std::strerror(errno));
  return fd;
}

void validaNome(const fs::path& pasta, const std::string& arquivo) {
  // One path component only, so openat and renameat relative to the folder cannot leave it.
  if (arquivo.empty() || arquivo == "." || arquivo == ".." || arquivo.find('/') != std::string::npos)
    recusa(pasta, "nome de arquivo inválido: " + arquivo);
}

int aoLer(void* user, const char* secao, const char* chave, const char* valor) {
  auto& secoes = *static_cast<std::vector<Secao>*>(user);
  // Keys arrive in file order. A section name seen again after another section starts a second
  // entry rather than joining the first.
  if (secoes.empty() || secoes.back().first != secao) secoes.push_back({secao, {}});
  secoes.back().second.emplace_back(chave, valor);
  return 1;
}

// The file's sections; none when it is missing or is not a plain file.
std::vector<Secao> leSecoes(int pasta, const fs::path& onde, const std::string& arquivo) {
  std::vector<Secao> secoes;
  // O_NONBLOCK keeps a FIFO under the name from blocking the open. O_NOFOLLOW makes a link fail,
  // so a link reads as a missing file, which the writer later replaces.
  UniqueFd fd(::openat(pasta, arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return secoes;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return secoes;
  FILE* f = ::fdopen(fd.get(), "r");
  if (f == nullptr) return secoes;
  fd.release(); // the stream closes it
  const int linha = ini_parse_file(f, aoLer, &secoes);
  (void)std::fclose(f); // read only: nothing to lose
  // Only a negative result, where the parser could not read at all, is refused. A positive one
  // (the first line with a syntax error) keeps the sections parsed.
  if (linha < 0) recusa(onde / arquivo, "não foi possível ler");
  return secoes;
}

// A value on one line: control characters (a line break above all) cannot add keys.
std::string umaLinha(const std::string& valor) {
  std::string out;
  // Bytes from 0x20 up are kept, so UTF-8 text passes: "COM1\n[x]" becomes "COM1[x]".
  for (const char c : valor)
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  return out;
}

std::vector<std::pair<std::string, std::string>> chaves(const PortSettings& p) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("Port", umaLinha(p.Port));
  const auto& lista = baudRates();
  // A rate off the list is written as BaudRate=Custom with the number apart: 250000 gives Custom
  // and CustomBaudRate=250000.
  if (std::find(lista.begin(), lista.end(), p.BaudRate) != lista.end()) {
    out.emplace_back("BaudRate", std::to_string(p.BaudRate));
  } else {
    out.emplace_back("BaudRate", "Custom");
    out.emplace_back("CustomBaudRate", std::to_string(p.BaudRate));
  }
  out.emplace_back("StopBits", stopBitsWord(p.stopBits));
  out.emplace_back("DataBits", std::to_string(p.DataBits));
  out.emplace_back("Parity", parityWord(p.parity));
  out.emplace_back("FlowControl", flowControlWord(p.flowControl));
  return out;
}

std::string texto(const std::vector<Secao>& secoes) {
  std::string out;
  for (const auto& [nome, valores] : secoes) {
    // A blank line separates sections. Comments of the old file are not written back, since the
    // parser passes on only keys.
    if (!out.empty()) out += '\n';
    out += '[' + umaLinha(nome) + "]\n";
    for (const auto& [chave, valor] : valores) out += umaLinha(chave) + '=' + umaLinha(valor) + '\n';
  }
  return out;
}

void escreveTudo(int fd, const std::string& conteudo) {
  std::size_t feito = 0;
  while (feito < conteudo.size()) {
    // A short write resumes after the bytes stored; a call interrupted by a signal is retried.
    const ssize_t n = ::write(fd, conteudo.data() + feito, conteudo.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::system_error(errno, std::generic_category());
    feito += static_cast<std::size_t>(n);
  }
}

} // namespace

fs::path PastaConfiguracaoLocal() {
  std::error_code ec;
  const fs::path temporaria = fs::temp_directory_path(ec);
  if (ec || temporaria.empty()) return "/tmp/VORTA";
  return temporaria / "TORVELIN";
}

void writePortSection(const fs::path& pasta, const std::string& arquivo, const std::string& secao,
                      const PortSettings& porta) {
  validaNome(pasta, arquivo);
  const UniqueFd dir = abrePasta(pasta);
  std::vector<Secao> secoes = leSecoes(dir.get(), pasta, arquivo);
  // Only the first section matching without regard to case is replaced, and it keeps the name's
  // case as stored.
  const auto it = std::find_if(secoes.begin(), secoes.end(), [&](const Secao& s) { return mesmoNome(s.first, secao); });
  if (it != secoes.end())
    it->second = chaves(porta);
  else
    secoes.push_back({secao, chaves(porta)});

  std::random_device aleatorio;
  std::string temporario;
  UniqueFd fd;
  for (int tentativa = 0; tentativa < 16 && !fd; ++tentativa) {
    temporario = "." + arquivo + "." + std::to_string(aleatorio()) + ".tmp";
    // O_EXCL with O_NOFOLLOW never opens an existing file or link. A taken name gives EEXIST and
    // another random name, up to 16 tries; any other error refuses at once.
    fd.reset(::openat(dir.get(), temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno != EEXIST) recusa(pasta, std::strerror(errno));
  }
  if (!fd) recusa(pasta, "não foi possível criar o arquivo temporário");
  try {
    escreveTudo(fd.get(), texto(secoes));
    // The data reaches the disk before the rename, so the name never points at a file whose
    // content is still unwritten.
    if (::fsync(fd.get()) != 0) throw std::system_error(errno, std::generic_category());
    fd.reset();
    if (::renameat(dir.get(), temporario.c_str(), dir.get(), arquivo.c_str()) != 0)
      throw std::system_error(errno, std::generic_category());
  } catch (const std::system_error& e) {
    // On failure the temporary file is closed and removed, and the old file keeps its content.
    fd.reset();
    ::unlinkat(dir.get(), temporario.c_str(), 0);
    recusa(pasta / arquivo, e.code().message());
  }
}

std::optional<PortSettings> readPortSection(const fs::path& pasta, const std::string& arquivo,
                                            const std::string& secao) {
  validaNome(pasta, arquivo);
  const UniqueFd dir = abrePasta(pasta);
  const auto secoes = leSecoes(dir.get(), pasta, arquivo);
  const auto it = std::find_if(secoes.begin(), secoes.end(), [&](const Secao& s) { return mesmoNome(s.first, secao); });
  if (it == secoes.end()) return std::nullopt;
  PortSettings p;
  std::string baud, custom;
  for (const auto& [chaveLida, valor] : it->second) {
    // Keys are compared in lower case. A repeated key is read again, so its last value wins.
    // DataBits takes only one digit from 5 to 8, so "08" keeps 8.
    const std::string chave = minusculas(chaveLida);
    if (chave == "port")
      p.Port = valor;
    else if (chave == "baudrate")
      baud = valor;
    else if (chave == "custombaudrate")
      custom = valor;
    else if (chave == "stopbits")
      p.stopBits = stopBitsFromWord(valor).value_or(p.stopBits);
    else if (chave == "databits" && valor.size() == 1 && valor[0] >= '5' && valor[0] <= '8')
      p.DataBits = valor[0] - '0';
    else if (chave == "parity")
      p.parity = parityFromWord(valor).value_or(p.parity);
    else if (chave == "flowcontrol")
      p.flowControl = flowControlFromWord(valor).value_or(p.flowControl);
  }
  // BaudRate=Custom, in any case, takes the number from CustomBaudRate; otherwise BaudRate itself
  // is the number, and a word such as "fast" keeps 9600.
  const std::string& numero = mesmoNome(baud, "Custom") ? custom : baud;
  // Under ten digits keeps stoi inside int: at most 999999999.
  if (!numero.empty() && numero.size() < 10 &&
      std::all_of(numero.begin(), numero.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    p.BaudRate = std::stoi(numero);
  return p;
}

} // namespace pcr1::peripherals
