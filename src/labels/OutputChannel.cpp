#include "labels/OutputChannel.h"

#include "labels/Ansi.h"
#include "labels/EstadoFilaCups.h"
#include "labels/LabelSettings.h"
#include "labels/PortCapture.h"
#include "labels/RespostaHostStatus.h"
#include "labels/SemSigpipe.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include <cups/cups.h>
#include <fmt/format.h>

namespace pcr1::labels {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// "LPT1".."LPT9" / "COM1".."COM99" and similar: the prefix followed by a number from 1.
int deviceNumber(const std::string& name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  int n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 99) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

bool isTcp(const std::string& porta) { return porta.rfind("tcp://", 0) == 0; }

constexpr const char* kPipeSemLeitor = "ninguém lê esta porta (pipe sem leitor)";

class FileChannel final : public OutputChannel {
public:
  FileChannel(const std::string& porta, Encoding encoding, const std::string& path, bool semLinks)
      : OutputChannel(porta, encoding) {
    // Non-blocking, as the probe opens ports: a pipe without a reader fails at once instead of
    // waiting for one, and a serial line without carrier opens.
    fd_ = ::open(path.c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (semLinks ? O_NOFOLLOW : 0), 0666);
    if (fd_ < 0 && semLinks && errno == ELOOP) fail("link simbólico na pasta de portas recusado");
    if (fd_ < 0 && errno == ENXIO) fail(fmt::format("{}: {}", path, kPipeSemLeitor));
    if (fd_ < 0) fail(std::strerror(errno));
    if (::isatty(fd_) == 1) {
      // A printer's serial line does not wait for the modem's carrier.
      termios t{};
      if (::tcgetattr(fd_, &t) == 0) {
        t.c_cflag |= CLOCAL;
        ::tcsetattr(fd_, TCSANOW, &t);
      }
      tty_ = true;
    }
  }
  ~FileChannel() override {
    if (fd_ >= 0) {
      if (tty_) ::tcflush(fd_, TCOFLUSH); // the close never waits for a line that does not drain
      ::close(fd_);
    }
  }
  void close() override {
    const int fd = fd_;
    if (fd < 0) return;
    if (tty_) esperaEsvaziar();
    fd_ = -1;
    if (::close(fd) != 0) fail(std::strerror(errno));
  }

protected:
  void write(std::string_view bytes) override {
    // The network printer's write time-out, counted from the last progress: a reader that
    // stopped reading, or a line held by flow control, fails the print instead of holding the
    // station, and a slow device that keeps taking bytes is not cut off.
    auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    while (!bytes.empty()) {
      ssize_t n = 0;
      {
        const SemSigpipe semSinal; // a pipe whose reader left fails the print, not the program
        n = ::write(fd_, bytes.data(), bytes.size());
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        aguarda(prazo, POLLOUT);
        continue;
      }
      if (n < 0 && errno == EPIPE) fail("o leitor da porta a fechou antes de receber a etiqueta");
      if (n <= 0) fail(std::strerror(errno));
      bytes.remove_prefix(static_cast<std::size_t>(n));
      prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    }
  }

private:
  void aguarda(std::chrono::steady_clock::time_point prazo, short evento) const {
    using namespace std::chrono;
    for (;;) {
      const auto falta = duration_cast<milliseconds>(prazo - steady_clock::now()).count();
      if (falta <= 0) fail(fmt::format("a porta não recebeu a etiqueta em {} s", kConnectTimeoutMs / 1000));
      pollfd p{fd_, evento, 0};
      const int r = ::poll(&p, 1, static_cast<int>(falta));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) fail(std::strerror(errno));
      if (r > 0) return;
    }
  }

  // A serial line sends at its own pace: the label is out when its output queue is empty, within
  // the write time-out.
  void esperaEsvaziar() {
    using namespace std::chrono;
    const auto prazo = steady_clock::now() + milliseconds(kConnectTimeoutMs);
    for (int fila = 0; ::ioctl(fd_, TIOCOUTQ, &fila) == 0 && fila > 0;) {
      if (steady_clock::now() >= prazo) {
        ::tcflush(fd_, TCOFLUSH);
        fail(fmt::format("a porta serial não enviou a etiqueta em {} s", kConnectTimeoutMs / 1000));
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
  }

  int fd_ = -1;
  bool tty_ = false;
};

class TcpChannel final : public OutputChannel {
public:
  // `pergunta`: the host status is asked before anything else is written. `conexaoMs` bounds the
  // connect.
  TcpChannel(const std::string& porta, Encoding encoding, bool pergunta, int conexaoMs = kConnectTimeoutMs)
      : OutputChannel(porta, encoding) {
    const auto inicio = std::chrono::steady_clock::now();
    const std::string rest = porta.substr(6);
    const auto colon = rest.rfind(':');
    std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    const std::string service = colon == std::string::npos ? "9100" : rest.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || service.empty()) fail("endereço inválido");
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) fail(gai_strerror(rc));
    std::string error = "sem endereço";
    for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      if (connectWithin(fd, a, error, conexaoMs)) {
        fd_ = fd;
        // Writes block again, each bounded like the connect.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        timeval tv{kConnectTimeoutMs / 1000, suseconds_t{kConnectTimeoutMs % 1000} * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      } else {
        ::close(fd);
      }
    }
    freeaddrinfo(found);
    if (fd_ < 0) fail(error);
    if (pergunta) consultaEstado(inicio + std::chrono::milliseconds(kStatusTimeoutMs));
  }
  ~TcpChannel() override {
    if (fd_ >= 0) {
      descartaRecebido();
      ::close(fd_);
    }
  }
  void close() override {
    const int fd = fd_;
    if (fd < 0) return;
    ::shutdown(fd, SHUT_WR);
    if (etiqueta_) {
      // The local write only put the label in our buffer: it is printed when the printer has
      // taken every byte, which a printer that closed or reset the connection never did.
      confirmaEntrega();
    } else {
      descartaRecebido(fd);
    }
    fd_ = -1;
    if (::close(fd) != 0) fail(std::strerror(errno));
  }

protected:
  void write(std::string_view bytes) override {
    if (!consultando_) {
      if (!etiqueta_) exigeConexaoAberta();
      etiqueta_ = true;
    }
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) fail(std::strerror(errno));
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

private:
  // Asks the printer for its host status on this connection, before any label byte: many
  // printers take one connection at a time, and the answer is about the moment the label goes.
  void consultaEstado(std::chrono::steady_clock::time_point prazo) {
    using namespace std::chrono;
    EstadoImpressora desconhecido;
    desconhecido.detalhe = "status unknown: no answer to the host-status query within 1 s";
    setEstado(desconhecido);
    if (steady_clock::now() >= prazo) {
      desconhecido.detalhe = "status unknown: the connection took 1 s or more, the status was not asked";
      setEstado(desconhecido);
      return;
    }
    consultou_ = true;
    consultando_ = true;
    write(kConsultaHostStatus);
    consultando_ = false;
    // The whole answer is under 100 bytes; more is not this answer.
    constexpr std::size_t kMaximo = 1024;
    std::string resposta;
    while (!RespostaHostStatusCompleta(resposta) && resposta.size() < kMaximo) {
      const auto falta = duration_cast<milliseconds>(prazo - steady_clock::now()).count();
      if (falta <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      const int r = ::poll(&p, 1, static_cast<int>(falta));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      char buf[256];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) {
        fechou_ = true; // a printer that closed or failed fails the print when the label is written
        break;
      }
      resposta.append(buf, static_cast<std::size_t>(n));
    }
    if (auto estado = LeRespostaHostStatus(resposta)) {
      setEstado(std::move(*estado));
    } else if (!resposta.empty()) {
      desconhecido.detalhe = "status unknown: the answer to the host-status query could not be read";
      setEstado(desconhecido);
    }
  }

  // A printer that closed its side (after the status query, or at once) would drop the label: it
  // fails before a byte of it is written.
  void exigeConexaoAberta() {
    pollfd p{fd_, POLLRDHUP, 0};
    if (fechou_ || (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0))
      fail("a impressora fechou a conexão antes de receber a etiqueta");
  }

  // Waits, at most the write time-out, until the printer's TCP has acknowledged every byte and
  // the end of the label. A printer that closed before taking them answers with a reset, which
  // is the failure; one that closed after reading everything closed in order. Bytes it sends in
  // the meantime are read and dropped, so its own close is not turned into a reset.
  void confirmaEntrega() {
    using namespace std::chrono;
    const auto prazo = steady_clock::now() + milliseconds(kConnectTimeoutMs);
    for (;;) {
      int erro = 0;
      socklen_t len = sizeof erro;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &erro, &len) == 0 && erro != 0)
        fail(fmt::format("a etiqueta não chegou à impressora ({})", std::strerror(erro)));
      char buf[256];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        fail(fmt::format("a etiqueta não chegou à impressora ({})", std::strerror(errno)));
      if (n > 0) continue;
      int pendente = 0;
      if (::ioctl(fd_, SIOCOUTQ, &pendente) == 0 && pendente == 0) return;
      const auto falta = duration_cast<milliseconds>(prazo - steady_clock::now()).count();
      if (falta <= 0)
        fail(fmt::format("a impressora não confirmou o recebimento da etiqueta em {} s", kConnectTimeoutMs / 1000));
      // Acknowledgements wake no poll: a short nap between looks.
      pollfd p{fd_, POLLIN | POLLRDHUP, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(falta, 5)));
    }
  }

  // Closing a socket with unread data resets the connection, and a reset may cost the printer
  // the end of the label: an answer that came late is read and dropped first.
  void descartaRecebido(int fd = -1) const {
    if (!consultou_) return;
    if (fd < 0) fd = fd_;
    char buf[256];
    for (int i = 0; i < 16; ++i) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
    }
  }

  static bool connectWithin(int fd, const addrinfo* a, std::string& error, int conexaoMs) {
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) {
      error = std::strerror(errno);
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, conexaoMs);
    if (r == 0) {
      error = "tempo de conexão esgotado";
      return false;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
      error = std::strerror(soError != 0 ? soError : errno);
      return false;
    }
    return true;
  }

  int fd_ = -1;
  bool consultou_ = false;
  // Writing the status query, not the label.
  bool consultando_ = false;
  // The printer closed or failed the connection while it was asked its status.
  bool fechou_ = false;
  // A byte of the label was written: the close confirms it reached the printer.
  bool etiqueta_ = false;
};

// One connection to the printing service with a deadline over all its requests: a service that
// accepts connections and never answers fails the label instead of freezing it for libcups' own
// minute per request (a listing of printers is several requests, each retried once).
class ConexaoCups {
public:
  explicit ConexaoCups(int ms)
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, nullptr)) {
    if (http_ != nullptr) {
      prazo(ms);
      // Every wait is cut in short slices, each asking whether the deadline has passed.
      httpSetTimeout(http_, 0.1, continua, this);
    }
  }
  ~ConexaoCups() {
    if (http_ != nullptr) httpClose(http_);
  }
  ConexaoCups(const ConexaoCups&) = delete;
  ConexaoCups& operator=(const ConexaoCups&) = delete;
  http_t* get() const { return http_; }
  void prazo(int ms) { limite_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

private:
  static int continua(http_t*, void* self) {
    return std::chrono::steady_clock::now() < static_cast<ConexaoCups*>(self)->limite_ ? 1 : 0;
  }

  http_t* http_;
  std::chrono::steady_clock::time_point limite_;
};

// One plain-text job on the default printer. The lines are gathered and handed over when the
// channel closes, so a failed print never leaves half a job in the queue. The service's list of
// printers must come within the printer's answer time (kStatusTimeoutMs); each step of the job
// within the write time-out.
class CupsChannel final : public OutputChannel {
public:
  CupsChannel(const std::string& porta, Encoding encoding, StatusCheck check)
      : OutputChannel(porta, encoding), http_(kStatusTimeoutMs) {
    const SemSigpipe semSinal;
    if (http_.get() == nullptr) fail(fmt::format("serviço de impressão inacessível ({})", cupsLastErrorString()));
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http_.get(), &dests);
    cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count, dests);
    if (dest == nullptr) {
      cupsFreeDests(count, dests);
      if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        fail(fmt::format("o serviço de impressão não respondeu ({})", cupsLastErrorString()));
      fail("nenhuma impressora padrão");
    }
    printer_ = dest->name;
    if (check == StatusCheck::BeforePrinting) setEstado(estadoDaFila(*dest));
    cupsFreeDests(count, dests);
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    const SemSigpipe semSinal;
    http_.prazo(kConnectTimeoutMs);
    http_t* http = http_.get();
    const int job = cupsCreateJob(http, printer_.c_str(), "pcr1", 0, nullptr);
    if (job == 0) fail(cupsLastErrorString());
    if (cupsStartDocument(http, printer_.c_str(), job, "pcr1", CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE)
      fail(cupsLastErrorString());
    if (cupsWriteRequestData(http, text_.data(), text_.size()) != HTTP_STATUS_CONTINUE) {
      cupsFinishDocument(http, printer_.c_str());
      fail(cupsLastErrorString());
    }
    if (cupsFinishDocument(http, printer_.c_str()) != IPP_STATUS_OK) fail(cupsLastErrorString());
  }

protected:
  void write(std::string_view bytes) override { text_.append(bytes); }

private:
  // The queue's state as the printing service listed it with the destinations.
  static EstadoImpressora estadoDaFila(const cups_dest_t& dest) {
    const auto opcao = [&](const char* nome) { return cupsGetOption(nome, dest.num_options, dest.options); };
    const char* estado = opcao("printer-state");
    const char* motivos = opcao("printer-state-reasons");
    const char* aceita = opcao("printer-is-accepting-jobs");
    if (estado == nullptr ||
        (std::strcmp(estado, "3") != 0 && std::strcmp(estado, "4") != 0 && std::strcmp(estado, "5") != 0)) {
      EstadoImpressora desconhecido;
      desconhecido.detalhe = fmt::format("queue {}: state unknown", dest.name);
      return desconhecido;
    }
    return EstadoDaFila(dest.name, estado[0] - '0', motivos == nullptr ? "none" : motivos,
                        aceita == nullptr || std::strcmp(aceita, "false") != 0);
  }

  ConexaoCups http_;
  std::string printer_;
  std::string text_;
  bool closed_ = false;
};

} // namespace

void OutputChannel::fail(const std::string& what) const {
  throw ChannelError(fmt::format("Não foi possível usar a porta {} da impressora: {}", porta_, what));
}

void OutputChannel::writeLine(std::string_view line) {
  // The printing service reads plain text as UTF-8; raw ports get the layout's encoding.
  const bool ansi = encoding_ == Encoding::Ansi && dynamic_cast<CupsChannel*>(this) == nullptr;
  std::string bytes = ansi ? utf8ParaAnsi(line) : std::string(line);
  bytes += "\r\n";
  write(bytes);
}

std::string ResolvePortPath(const std::string& porta, PortOrigin origin, bool* naPasta) {
  if (naPasta != nullptr) *naPasta = false;
  const auto refuse = [&](const std::string& why) -> std::string {
    throw ChannelError(fmt::format("Não foi possível usar a porta {} da impressora: {}", porta, why));
  };
  if (porta.empty()) refuse("nome vazio");
  const auto settings = LabelSettings::load();
  const std::string key = upper(porta);
  if (auto it = settings.portMap.find(key); it != settings.portMap.end()) return it->second;
  if (key == "PRN") return "/dev/lp0";
  if (const int n = deviceNumber(key, "LPT"); n > 0) return fmt::format("/dev/lp{}", n - 1);
  if (const int n = deviceNumber(key, "COM"); n > 0) return fmt::format("/dev/ttyS{}", n - 1);
  if (origin == PortOrigin::Operator) return porta;
  // A stored name is a file name inside the file-port folder, never a way out of it.
  if (!settings.filePortFolder) refuse("arquivo fora da pasta de portas (file_port_folder não configurada)");
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(*settings.filePortFolder, ec);
  if (ec) refuse("pasta de portas inválida");
  const fs::path given(porta);
  const fs::path target = fs::weakly_canonical(given.is_absolute() ? given : folder / given, ec);
  if (ec) refuse("caminho inválido");
  const auto rel = target.lexically_relative(folder);
  if (rel.empty() || *rel.begin() == ".." || rel == ".") refuse("arquivo fora da pasta de portas");
  // A link (dangling ones included, which the resolution above leaves as they are) could lead
  // anywhere: the file itself must not be one.
  if (fs::is_symlink(fs::symlink_status(target, ec))) refuse("link simbólico na pasta de portas recusado");
  if (naPasta != nullptr) *naPasta = true;
  return target.string();
}

std::unique_ptr<OutputChannel> OutputChannel::open(const std::string& porta, Encoding encoding, PortOrigin origin,
                                                   StatusCheck check) {
  const auto verificado = [&](std::unique_ptr<OutputChannel> canal) {
    if (!canal->estado().podeImprimir())
      throw PrinterStatusError(
          fmt::format("Não foi possível usar a porta {} da impressora: {}", porta, canal->estado().textoImpedimentos()),
          canal->estado());
    return canal;
  };
  // A preview's port keeps what it is sent.
  if (auto captura = PortCapture::channelFor(porta, encoding)) return captura;
  // A port-map entry for "TSPRN" sends the default printer's text to a file or device instead.
  if (porta == "TSPRN" && LabelSettings::load().portMap.count("TSPRN") == 0)
    return verificado(std::make_unique<CupsChannel>(porta, encoding, check));
  // Only a printer the plant says answers the host-status query is sent it: any other would print
  // it as text, or keep the label waiting for an answer that never comes.
  if (isTcp(porta))
    return verificado(std::make_unique<TcpChannel>(
        porta, encoding, check == StatusCheck::BeforePrinting && LabelSettings::load().answersHostStatus(porta)));
  bool naPasta = false;
  const std::string path = ResolvePortPath(porta, origin, &naPasta);
  return std::make_unique<FileChannel>(porta, encoding, path, naPasta);
}

EstadoImpressora ProbePort(const std::string& porta, PortOrigin origin, ProbeQuery query) {
  const auto refuse = [&](const std::string& why) {
    throw ChannelError(fmt::format("Não foi possível usar a porta {} da impressora: {}", porta, why));
  };
  if (porta == "TSPRN" && LabelSettings::load().portMap.count("TSPRN") == 0) {
    // No job is started: only the queue is read.
    CupsChannel canal(porta, Encoding::Utf8, StatusCheck::BeforePrinting);
    return canal.estado();
  }
  if (isTcp(porta)) {
    // A connection, and at most the status query: the printer prints nothing.
    TcpChannel canal(porta, Encoding::Utf8,
                     query == ProbeQuery::AskListed && LabelSettings::load().answersHostStatus(porta));
    canal.close();
    return canal.estado();
  }
  const std::string path = ResolvePortPath(porta, origin);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) refuse(fmt::format("{}: {}", path, std::strerror(errno)));
    return {};
  }
  // Non-blocking: a serial line without carrier must not hold the check.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO && fs::is_fifo(path, ec)) refuse(fmt::format("{}: {}", path, kPipeSemLeitor));
  if (fd < 0) refuse(fmt::format("{}: {}", path, std::strerror(errno)));
  ::close(fd);
  return {};
}

EstadoImpressora PrinterStateBeforeLabel(const std::string& porta) {
  try {
    if (porta == "TSPRN" && LabelSettings::load().portMap.count("TSPRN") == 0) {
      CupsChannel canal(porta, Encoding::Utf8, StatusCheck::BeforePrinting);
      return canal.estado();
    }
    if (isTcp(porta) && LabelSettings::load().answersHostStatus(porta)) {
      // The whole exchange, connect included, within the status time: a printer that cannot be
      // reached by then is left to the print, which fails as it always has.
      TcpChannel canal(porta, Encoding::Utf8, true, OutputChannel::kStatusTimeoutMs);
      canal.close();
      return canal.estado();
    }
  } catch (const std::exception&) {
    // Unreachable now: the print finds out for itself.
  }
  return {};
}

std::vector<EstadoImpressora> PrinterStatesBeforeLabels(const std::vector<std::string>& portas) {
  // Each printer has its own second; asked side by side, the operator waits one at most.
  std::vector<std::future<EstadoImpressora>> pedidos;
  pedidos.reserve(portas.size());
  for (const auto& p : portas) pedidos.push_back(std::async(std::launch::async, PrinterStateBeforeLabel, p));
  std::vector<EstadoImpressora> estados;
  estados.reserve(portas.size());
  for (auto& f : pedidos) estados.push_back(f.get());
  return estados;
}

} // namespace pcr1::labels
