/*
 * Runs a read-only check of a workstation's setup and collects one OK or FAIL line per item, each
 * failure carrying the fix to make. RunPreflight logs in with its own connection from the host's
 * connection text and stops there if the login fails. Otherwise the session turns read-only, and
 * the run checks the secret files, the plant objects, the server clock, the company's parameters,
 * the workstation's peripheral row and readers, the label printers and layouts with optional
 * previews, and the traceability service. All checks share the connection, the Checks collector
 * and the company chosen on the session.
 */
#include "host/Preflight.h"

#include "database/Connection.h"
#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "database/Settings.h"
#include "database/SharedHelpers.h"
#include "database/plant/CheckLayouts.h"
#include "database/plant/DemoPlant.h"
#include "database/plant/Plant.h"
#include "database/plant/server/PlantaServidor.h"
#include "host/ClockCheck.h"
#include "host/ConnectionText.h"
#include "labels/ImprimirLayoutPosicional.h"
#include "labels/LabelSettings.h"
#include "labels/LayoutPreview.h"
#include "labels/OutputChannel.h"
#include "labels/PngWriter.h"
#include "labels/PrazoDoLayout.h"
#include "labels/SetarDataUtilizacao.h"
#include "peripherals/ReaderPort.h"
#include "peripherals/SerialPort.h"
#include "peripherals/TParametrizacaoPeriferico.h"
#include "station/Parametros.h"
#include "traceability/TFMXEcoTrace.h"
#include "traceability/TFMXRecursosAPI.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace pcr1::host {

namespace {

using database::Query;
using database::Value;

// The check's session refuses writes: the folder plant's engine by a pragma of the connection,
// the server by the session's default for its transactions (the pragma is no statement of the
// server's, so a check of a server plant used to end at it).
void somenteLeitura(database::Connection& c, bool somente = true) {
  if (c.backend().loginDoServidor())
    c.backend().execute(somente ? "SET default_transaction_read_only = on" : "SET default_transaction_read_only = off");
  else
    c.backend().execute(somente ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
}

// The label parameters the station binds; a data statement naming another one cannot print.
constexpr std::array<std::string_view, 4> kParametrosEtiqueta = {"ID_REGISTRO_ABATE", "CRACHA", "DATA_ABATE",
                                                                 "EMPRESA"};
// The service login's deadline, added to steady_clock::now() when the client is set up.
constexpr std::chrono::seconds kPrazoServico{12};

// ASCII upper-casing byte by byte; the cast to unsigned char keeps bytes above 127 from reaching
// toupper as negative values.
std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// True for an empty text as well as for one made only of spaces and control bytes (any byte up to
// 0x20).
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; });
}

// Membership by comparing upper-cased copies; it keeps placeholder names unique regardless of case
// and matches placeholders to the statement's columns.
bool containsNoCase(const std::vector<std::string>& names, std::string_view name) {
  const std::string wanted = upper(name);
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return upper(n) == wanted; });
}

// A comma-and-space list: {"A","B"} gives "A, B", and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

// A number as layouts print it; it names a layout in report lines and in preview file names.
std::string numero(const Value& v) { return labels::NumeroLayout(v.asFloat()); }

// An address without any "user:password@" part, so a report never shows a secret.
std::string semCredenciais(const std::string& url) {
  const auto inicio = url.find("://");
  const auto corpo = inicio == std::string::npos ? 0 : inicio + 3;
  const auto fim = url.find_first_of("/?#", corpo);
  const auto arroba = url.rfind('@', fim == std::string::npos ? url.size() : fim);
  if (arroba == std::string::npos || arroba < corpo) return url;
  return url.substr(0, corpo) + url.substr(arroba + 1);
}

// Keeps report lines in the order the checks add them; ok lines carry an empty fix.
class Checks {
public:
  void ok(std::string what) { report.lines.push_back({true, std::move(what), {}}); }
  void fail(std::string what, std::string fix) { report.lines.push_back({false, std::move(what), std::move(fix)}); }
  PreflightReport report;
};

// --- login ----------------------------------------------------------------------------------

bool conecta(Checks& checks, database::Connection& c, const ConnectionText& text, const PreflightOptions& options) {
  // The login name is upper-cased only for the report and the suggested command; the connection
  // gets it as written.
  const std::string usuario = upper(text.value("USER NAME"));
  const std::string what = fmt::format("login {} and role VORTA_USER", usuario);
  database::Settings settings;
  try {
    // A settings file that cannot be read fails the login line before any attempt to open the
    // connection.
    settings = database::Settings::load();
  } catch (const std::exception& e) {
    checks.fail(what, fmt::format("pcr1.conf cannot be read ({}): correct the file", e.what()));
    return false;
  }
  // The fix texts name the settings file actually found, or pcr1.conf when none was.
  const std::string conf = settings.source ? settings.source->string() : std::string("pcr1.conf");
  c.setDatabase(text.value("SERVER NAME"));
  c.setUserName(text.value("USER NAME"));
  c.setPassword(text.value("PASSWORD"));
  c.setParam("DEFAULT COMPANY", text.value("DEFAULT COMPANY"));
  try {
    c.open();
  } catch (const std::exception& e) {
    const std::string m = e.what();
    // The open error is classified by substrings of its message, and the first match wins. A
    // message matching none is reported as a database that cannot be opened, with the raw message
    // and the SERVER NAME tried.
    if (m.find("ORA-01017") != std::string::npos)
      checks.fail(what, "the plant refuses USER NAME and PASSWORD of the connection file: correct them, or set a "
                        "new password with `pcr1-plantdb user DIR --user " +
                            usuario + " --password -`");
    else if (m.find("ORA-01979") != std::string::npos)
      checks.fail(what, "role_password under [database] in " + conf +
                            " is not the plant's role password: copy the plant's role password there");
    else if (m.find("role_password") != std::string::npos)
      checks.fail(what, "no role password: add role_password under [database] in " + conf);
    else
      checks.fail(what, fmt::format("the plant database \"{}\" cannot be opened ({}): correct SERVER NAME in the "
                                    "connection file or its entry under [databases] in {}",
                                    text.value("SERVER NAME"), m, conf));
    return false;
  }
  // From here on the check cannot change a byte of the plant, whatever a stored statement says.
  somenteLeitura(c);
  // The line names the plant that SERVER NAME resolves to in the settings, not the name as
  // written.
  checks.ok(fmt::format("{} (plant {})", what, settings.resolveDatabase(c.database())));
  // An explicit company is chosen on the session the way SetEmpresa does; without one, the later
  // checks use whatever EmpresaAtual reports for the session.
  if (options.company) {
    try {
      Query(c, "SELECT SET_EMPRESA(:empresa)").bindFloat("empresa", *options.company).open();
    } catch (const std::exception& e) {
      checks.fail(fmt::format("company {}", *options.company), fmt::format("it cannot be chosen ({})", e.what()));
      // A company that cannot be chosen ends the run like a failed login, and the later checks
      // never run.
      return false;
    }
  }
  return true;
}

// --- secrets on disk ------------------------------------------------------------------------

// The connection file holds the login's password and pcr1.conf the role password: nobody but
// their owner may read them.
void segredos(Checks& checks, const PreflightOptions& options) {
  // Only the connection file given in the options and the settings file actually found are looked
  // at; either can be absent from the list.
  std::vector<std::pair<std::string, std::filesystem::path>> arquivos;
  if (options.connectionFile) arquivos.emplace_back("connection file", *options.connectionFile);
  if (const auto fonte = database::Settings::load().source) arquivos.emplace_back("settings file", *fonte);
  for (const auto& [oque, arquivo] : arquivos) {
    std::error_code ec;
    const auto status = std::filesystem::status(arquivo, ec);
    if (ec) continue; // a file that cannot be looked at has failed earlier in plainer words
    // Any group or other bit, whether read, write or execute, fails the line: mode 600 or 700
    // passes, 640 or 604 fails.
    const auto outros = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    const std::string what = fmt::format("{} {} readable by its owner only", oque, arquivo.string());
    if ((status.permissions() & outros) == std::filesystem::perms::none)
      checks.ok(what);
    else
      checks.fail(what, fmt::format("it holds a password and others may read it: chmod 600 {}", arquivo.string()));
  }
}

// --- clock and zone ------------------------------------------------------------------------

// A server plant's date is the server's SYSDATE in the session's zone: the zone must be the
// station's and the clocks within a minute, or a registration near midnight gets another day.
void relogio(Checks& checks, database::Connection& c) {
  if (!c.backend().loginDoServidor()) return; // a folder plant's clock is this computer's
  const std::string what = "server clock and time zone";
  const auto settings = database::Settings::load();
  const std::string daEstacao = database::zonaDaEstacao();
  // An empty time_zone under [server] stands for the station's own zone, so only an explicitly
  // different zone fails the comparison.
  const std::string daPlanta = settings.servidor.timeZone.empty() ? daEstacao : settings.servidor.timeZone;
  // An empty station zone is tested first, because with no plant zone set it would otherwise
  // compare equal to itself and pass.
  if (daEstacao.empty()) {
    checks.fail(what, "this computer names no time zone: set TZ, or link /etc/localtime to the plant's zone");
    return;
  }
  if (daPlanta != daEstacao) {
    checks.fail(what, fmt::format("the plant's zone (time_zone under [server] in pcr1.conf) is {} and this "
                                  "computer's is {}: set this computer to the plant's zone",
                                  daPlanta, daEstacao));
    return;
  }
  const database::DateTime servidor = database::DataHoraServidor(c);
  const database::DateTime local = database::DateTime::now();
  // The difference is compared in milliseconds and reported in whole seconds by integer division,
  // so 95400 ms shows as 95 s.
  const std::int64_t diferenca = diferencaDosRelogiosMs(servidor, local);
  if (diferenca > kCheckClockToleranceMs) {
    checks.fail(what, fmt::format("the server's date and time in zone {} is {}, this computer's {} ({} s apart): "
                                  "synchronise both clocks (NTP) and check the server knows the zone",
                                  daPlanta, servidor.toIso(), local.toIso(), diferenca / 1000));
    return;
  }
  checks.ok(fmt::format("{} ({}, within a minute)", what, daPlanta));
}

// --- plant objects --------------------------------------------------------------------------

void objetosDaPlanta(Checks& checks, database::Connection& c, const ConnectionText& text) {
  const auto settings = database::Settings::load();
  // The plant's location is resolved from the connection's database name; it is both what the
  // objects are checked in and what the suggested command names.
  const std::string pasta = settings.resolveDatabase(c.database());
  // A server plant is looked at in the server's catalogs, as the station's login.
  const auto faltam = c.backend().loginDoServidor()
                          ? database::plant::verificaPlantaServidor(
                                pasta, {text.value("USER NAME"), text.value("PASSWORD"), settings.databaseCaFile})
                          : database::plant::checkPlant(pasta);
  if (faltam.empty()) {
    checks.ok("plant database objects");
    return;
  }
  // Each missing object gets its own failure line, all with the same fix naming the full-list
  // command.
  for (const auto& f : faltam)
    checks.fail("plant object " + f, "the plant database lacks it: update the plant's schema to this version (the "
                                     "whole list: pcr1-plantdb check " +
                                         pasta + ")");
}

// --- parameters and workstation row ---------------------------------------------------------

bool parametros(Checks& checks, database::Connection& c, int empresa, station::TParametros& p) {
  const std::string what = fmt::format("parameters of company {} (VORTA_PEC.PARAMETROS)", empresa);
  // Company 0 means none was chosen on the session; the parameters are not queried.
  if (empresa == 0) {
    checks.fail("company", "no company chosen: set DEFAULT COMPANY in the connection file (or pass --company N)");
    return false;
  }
  try {
    Query q(c, "SELECT COUNT(*) FROM VORTA_PEC.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA");
    q.bindInteger("EMPRESA", empresa).open();
    // The count comes first so that a missing row gets its own fix before CarregaParametros is
    // asked to load it.
    if (q.field(0).asInteger() == 0) {
      checks.fail(what,
                  fmt::format("the company has no parameters row: enter its parameters (CODIGO_EMPRESA {})", empresa));
      return false;
    }
    double layoutExpGrf = 0;
    station::TAnomalia anomalias;
    station::CarregaParametros(c, p, layoutExpGrf, anomalias);
  } catch (const std::exception& e) {
    checks.fail(what, fmt::format("they cannot be read ({}): correct the plant database", e.what()));
    return false;
  }
  checks.ok(what);
  return true;
}

std::optional<peripherals::TParametrizacaoPeriferico> periferico(Checks& checks, database::Connection& c, int empresa,
                                                                 const std::string& estacao) {
  const std::string what = fmt::format("peripheral row of workstation {} (VORTA_PCP.PARAMETRO_BALANCA)", estacao);
  try {
    auto row = peripherals::LerParametrizacaoPeriferico(c, empresa, estacao);
    // A row that is not parametrised is a failure, and because nullopt is returned, no reader line
    // follows.
    if (!row.Parametrizado) {
      checks.fail(what, fmt::format("no row for ESTACAO '{}' and CODIGO_EMPRESA {}: add one, or rename the row of this "
                                    "workstation's old name",
                                    estacao, empresa));
      return std::nullopt;
    }
    checks.ok(what);
    return row;
  } catch (const std::exception& e) {
    checks.fail(what, fmt::format("it cannot be read ({}): correct the plant database", e.what()));
    return std::nullopt;
  }
}

// --- readers --------------------------------------------------------------------------------

void portaDoLeitor(Checks& checks, const std::string& leitor, const std::string& coluna, const std::string& porta) {
  // An empty port shows as "(none)"; a port of only spaces shows as stored but still fails as
  // blank.
  const std::string what = fmt::format("{} port {}", leitor, porta.empty() ? std::string("(none)") : porta);
  if (blank(porta)) {
    checks.fail(what, "no port stored: fill " + coluna + " of the workstation's row");
    return;
  }
  // The four steps stop at the first failure: a stored name, its mapping to a device path, the
  // path existing, and the device opening.
  const auto caminho = peripherals::resolveReaderPort(porta);
  if (!caminho) {
    checks.fail(what,
                fmt::format("\"{}\" names no device: map it under [ports] in pcr1.conf ({} = /dev/serial/by-id/...)",
                            porta, upper(porta)));
    return;
  }
  std::error_code ec;
  if (!std::filesystem::exists(*caminho, ec)) {
    checks.fail(what + " (" + *caminho + ")", "the device does not exist: plug the reader in, or point " +
                                                  upper(porta) + " under [ports] in pcr1.conf at its device");
    return;
  }
  std::string erro;
  if (!peripherals::SerialPort::openDevice(*caminho, erro)) {
    checks.fail(what + " (" + *caminho + ")",
                fmt::format("it cannot be opened ({}): close the program holding it, or give the station's user "
                            "access (group dialout)",
                            erro));
    return;
  }
  checks.ok(what + " (" + *caminho + ")");
}

// Only a reader type of S, in either case, has a serial port to check.
bool tipoSerial(const std::string& tipo) { return upper(tipo) == "S"; }

void leitores(Checks& checks, const peripherals::TParametrizacaoPeriferico& row) {
  // A terminal flagged as having no serial ports skips both readers with a single ok line.
  if (row.TerminalSemPortaSerial != 0) {
    checks.ok("readers: none on serial ports (TERMINAL_SEM_PORTA_SERIAL = 1)");
    return;
  }
  if (tipoSerial(row.TipoLeitor))
    portaDoLeitor(checks, "reader 1 (barcode)", "PORTA_LEITOR", row.PortaComunicacaoLeitor);
  else
    checks.ok("reader 1 (barcode): keyboard wedge, no port");
  // Reader 2 is checked only when AtivaLeitor2 is exactly 1 and its type is serial; otherwise it
  // gets no line at all.
  if (row.AtivaLeitor2 == 1 && tipoSerial(row.TipoLeitor2))
    portaDoLeitor(checks, "reader 2 (RFID)", "PORTA_LEITOR_2", row.PortaComunicacaoLeitor2);
}

// --- printers -------------------------------------------------------------------------------

void impressora(Checks& checks, const std::string& qual, const std::string& coluna, const std::string& porta,
                bool perguntar) {
  const std::string what = fmt::format("{} port {}", qual, porta.empty() ? std::string("(none)") : porta);
  if (blank(porta)) {
    checks.fail(what, "no port stored: fill " + coluna);
    return;
  }
  try {
    const bool rede = porta.rfind("tcp://", 0) == 0;
    const bool listada = rede && labels::LabelSettings::load().answersHostStatus(porta);
    // A network printer is sent the status query only when plant IT asks for it and the plant
    // says the printer answers it; otherwise it gets a connection and nothing else.
    const auto estado = labels::ProbePort(porta, labels::PortOrigin::Stored,
                                          perguntar ? labels::ProbeQuery::AskListed : labels::ProbeQuery::ConnectOnly);
    // A port that cannot print fails with its own impediments. The port TSPRN is the print queue,
    // so it gets queue commands as its fix instead of printer ones.
    if (!estado.podeImprimir()) {
      const bool fila = porta == "TSPRN";
      checks.fail(what, fmt::format("the {} reports {}: {}, and run the check again", fila ? "print queue" : "printer",
                                    estado.textoImpedimentos(),
                                    fila ? "start the default queue and let it take jobs (lpstat -d names it; "
                                           "cupsenable QUEUE; cupsaccept QUEUE) and clear the printer's condition"
                                         : "clear it at the printer (load labels or ribbon, close the print head, "
                                           "release the pause, let it print what it holds)"));
      return;
    }
    // The ok branches are tried in order: an unlisted network printer, then a listed one that was
    // not asked, then a listed one whose state is still unknown after asking (a failure), then any
    // other port with its own detail.
    if (rede && !listada) {
      checks.ok(what + " (accepts connections; not asked for its status before a label: not in [labels] "
                       "host_status_ports)");
      return;
    }
    if (listada && !perguntar) {
      checks.ok(what + " (accepts connections; asked for its status before each label, as [labels] "
                       "host_status_ports lists it; not asked now: --ask-printers asks it)");
      return;
    }
    if (listada && !estado.conhecido) {
      checks.fail(what + " (" + estado.detalhe + ")",
                  "[labels] host_status_ports lists it, so each label would wait for its answer: take the port out "
                  "of that list if the printer does not answer the host-status query (~HS), or find why it did not");
      return;
    }
    // Files and devices say nothing about themselves; printers and queues say what they are.
    checks.ok(estado.detalhe.empty() ? what : what + " (" + estado.detalhe + ")");
  } catch (const std::exception& e) {
    std::string fix;
    const auto& mapa = labels::LabelSettings::load().portMap;
    const auto mapeada = mapa.find(upper(porta));
    if (mapeada != mapa.end())
      // Mapped already: what is wrong is the file or device it names.
      fix = fmt::format("{} is mapped under [ports] in pcr1.conf to {}: start what reads it (the printer, or the "
                        "program behind a named pipe), correct the mapping, or give the station's user write access",
                        upper(porta), mapeada->second);
    else if (porta == "TSPRN")
      fix = "make the label printer the default printer (lpoptions -d QUEUE), or map TSPRN under [ports] in pcr1.conf";
    else if (porta.rfind("tcp://", 0) == 0)
      fix = "switch the network printer on and check its address and port";
    else
      fix = "connect the printer, map " + upper(porta) +
            " under [ports] in pcr1.conf, and give the station's user write access (group lp)";
    checks.fail(what, std::string(e.what()) + ": " + fix);
  }
}

// --- layouts --------------------------------------------------------------------------------

// The workstation's printer resolution as the template print reads it: "1" without a row.
std::string resolucao(database::Connection& c) {
  Query q(c, "SELECT B.RESOLUCAO_IMPRESSORA_ZEBRA FROM VORTA_PCP.PARAMETRO_BALANCA B\n"
             " WHERE B.CODIGO_EMPRESA = GET_EMPRESA() AND B.ESTACAO = :ESTACAO");
  q.bindText("ESTACAO", database::NomeEstacao()).open();
  // With no row for this station the text is "1", the first resolution, as the template print
  // reads it.
  return q.eof() ? "1" : q.field(0).asText();
}

// The columns of the data statement, read by running it with every parameter null: a query
// alone (ExigeConsulta), on a connection that refuses writes.
std::vector<std::string> colunasDoComando(database::Connection& c, const std::string& sql) {
  Query q(c, sql);
  // Opening runs the statement; because the session refuses writes, a statement that writes fails
  // here instead of changing the plant.
  q.open();
  std::vector<std::string> nomes;
  for (int i = 0; i < q.fieldCount(); ++i) nomes.push_back(q.fieldName(i));
  return nomes;
}

// The preview runs the layout engine as a print does, in a transaction it always rolls back; the
// check's connection refuses writes, so it is let write for that transaction only.
class EscritaDesfeita {
public:
  // Writes are allowed from construction until destruction; the restore swallows errors because a
  // destructor that throws during unwinding ends the process.
  explicit EscritaDesfeita(database::Connection& c) : c_(c) { somenteLeitura(c_, false); }
  ~EscritaDesfeita() {
    try {
      somenteLeitura(c_, true);
    } catch (...) {
      // A connection that cannot be made read-only again is closed by the check's end.
    }
  }
  EscritaDesfeita(const EscritaDesfeita&) = delete;
  EscritaDesfeita& operator=(const EscritaDesfeita&) = delete;

private:
  database::Connection& c_;
};

// Checks one layout in steps that stop at the first failure. The row must exist and be active
// (ATIVO exactly 1; null counts as inactive) and must have a data statement. The statement may
// bind only the station's four parameters and must run. Then either the template for the station's
// resolution or the positional fields may name only columns the statement returns.
void layout(Checks& checks, database::Connection& c, const std::string& qual, const Value& id) {
  const std::string n = numero(id);
  const std::string what = fmt::format("{} {}", qual, n);
  const std::string onde = "layout " + n + " (VORTA_VEN.LAYOUT_EXP)";
  Query l(c, "SELECT ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI\n"
             "  FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID");
  l.bindFloat("ID", id.asFloat()).open();
  if (l.eof()) {
    checks.fail(what, "the layout does not exist: choose an existing layout in the company's parameters");
    return;
  }
  if (l.field(0).isNull() || l.field(0).asInteger() != 1) {
    checks.fail(what, "the layout is inactive: activate " + onde + " or choose another in the company's parameters");
    return;
  }
  // NOVO_LAYOUT equal to 1 selects the template path; null or any other value selects the
  // positional one.
  const bool modelo = !l.field(1).isNull() && l.field(1).asInteger() == 1;
  const std::string sql = l.field(2).asText();
  if (blank(sql)) {
    checks.fail(what, "the layout has no data statement: fill SQL of " + onde);
    return;
  }
  std::vector<std::string> colunas;
  try {
    // Under the print's deadline: a statement that never ends fails its line, not the check.
    const labels::ComPrazo prazo(id.asFloat());
    // Failures found inside the lambda are recorded there; the flag tells the code after executa
    // to stop without writing a second line for the same layout.
    bool estranho = false;
    std::vector<database::plant::StoredStatementCheck> comValores;
    prazo.executa([&] {
      labels::ExigeConsulta(c, sql, id.asFloat());
      Query dados(c, sql);
      std::vector<std::string> estranhos;
      // Parameter names are compared upper-cased against the four the station binds, so ":cracha"
      // is accepted and ":LOTE" is not.
      for (const auto& p : dados.parameterNames())
        if (std::none_of(kParametrosEtiqueta.begin(), kParametrosEtiqueta.end(),
                         [&](std::string_view k) { return upper(p) == k; }))
          estranhos.push_back(":" + p);
      if (!estranhos.empty()) {
        checks.fail(what, fmt::format("the data statement uses {}, which the station does not bind: use only "
                                      ":ID_REGISTRO_ABATE, :CRACHA, :DATA_ABATE and :EMPRESA in SQL of {}",
                                      joined(estranhos), onde));
        estranho = true;
        return;
      }
      // The columns come from the read-only run, before the scope below allows writes.
      colunas = colunasDoComando(c, sql);
      // As a print runs it: with the newest registration's values, in a transaction rolled back.
      const EscritaDesfeita escrita(c);
      // Only this layout's id is passed, and the writes are allowed only while the rolled-back run
      // lasts.
      comValores = database::plant::checkStoredStatements(c, {id.asFloat()});
    });
    if (estranho) return;
    // Only the first result decides; an empty result counts as passing.
    if (!comValores.empty() && !comValores.front().ok) {
      checks.fail(what, fmt::format("the data statement fails with the newest registration's values ({}: {}): "
                                    "correct SQL of {}",
                                    comValores.front().construct, comValores.front().message, onde));
      return;
    }
  } catch (const std::exception& e) {
    // Any exception from the deadline wrapper or the statements becomes this single failure line.
    checks.fail(what, fmt::format("the data statement fails ({}): correct SQL of {}", e.what(), onde));
    return;
  }

  if (modelo) {
    const std::string res = resolucao(c);
    constexpr std::array<const char*, 3> dpi = {"203", "300", "600"};
    constexpr std::array<const char*, 3> coluna = {"LAYOUT_ETIQUETA", "LAYOUT_ETIQUETA_300DPI",
                                                   "LAYOUT_ETIQUETA_600DPI"};
    // Resolutions 1 to 3 select the template column: res "2" gives i = 1, field 4
    // (LAYOUT_ETIQUETA_300DPI) and 300 dpi.
    if (res != "1" && res != "2" && res != "3") {
      checks.fail(what, fmt::format("the workstation's printer resolution (RESOLUCAO_IMPRESSORA_ZEBRA) is \"{}\", "
                                    "so every label would be blank: set it to 1 (203 dpi), 2 (300 dpi) or 3 (600 dpi)",
                                    res));
      return;
    }
    const int i = res[0] - '1';
    const std::string zpl = l.field(3 + i).asText();
    if (blank(zpl)) {
      checks.fail(what, fmt::format("no template for this workstation's {} dpi printer: fill {} of {}, or change "
                                    "RESOLUCAO_IMPRESSORA_ZEBRA of the workstation",
                                    dpi[static_cast<std::size_t>(i)], coluna[static_cast<std::size_t>(i)], onde));
      return;
    }
    std::vector<std::string> sobram;
    // Each placeholder must name a returned column, compared without regard to case.
    for (const auto& p : TemplatePlaceholders(zpl))
      if (!containsNoCase(colunas, p)) sobram.push_back("<<" + p + ">>");
    if (!sobram.empty()) {
      checks.fail(what, fmt::format("the {} dpi template uses {}, which the data statement does not return: add the "
                                    "columns to SQL or correct the template of {}",
                                    dpi[static_cast<std::size_t>(i)], joined(sobram), onde));
      return;
    }
    checks.ok(fmt::format("{} (template, {} dpi)", what, dpi[static_cast<std::size_t>(i)]));
    return;
  }

  const auto campos = labels::CamposDoLayout(c, id.asFloat());
  if (campos.empty()) {
    checks.fail(what, "the positional layout has no fields: add its records and fields (VORTA_VEN.LAYOUT_EXP_CAMPO)");
    return;
  }
  std::vector<std::string> sobram;
  // Only fields of type V name columns, and here the comparison is exact, with case.
  for (const auto& campo : campos)
    if (campo.tipo == "V" && std::find(colunas.begin(), colunas.end(), campo.conteudo) == colunas.end())
      sobram.push_back(campo.conteudo);
  if (!sobram.empty()) {
    checks.fail(what, fmt::format("fields name {}, which the data statement does not return: add the columns to SQL "
                                  "of {} or correct its fields",
                                  joined(sobram), onde));
    return;
  }
  checks.ok(fmt::format("{} (positional, {} fields)", what, campos.size()));
}

// The label parameters the confirmation's print binds for the company's newest registration (an
// empty registration when it has none, as the last-label reprint binds). The print binds the badge
// of the animal on the screen, which is the stored one, except at a point that identifies by label:
// there no badge is read and the stored one is the sequence, so the print binds an empty text.
labels::TParametrosEtiquetaList parametrosDaPrevia(database::Connection& c, int empresa, const station::TParametros& p,
                                                   bool& comRegistro) {
  labels::TParametrosEtiquetaList lista;
  Query q(c, "SELECT ID_REGISTRO_ABATE, CRACHA, DATA_ABATE FROM VORTA_PEC.REGISTRO_ABATE\n"
             " WHERE CODIGO_EMPRESA = :EMPRESA ORDER BY ID_REGISTRO_ABATE DESC");
  q.bindInteger("EMPRESA", empresa).open();
  // Only the first row is read, which is the highest ID_REGISTRO_ABATE of the company.
  comRegistro = !q.eof();
  lista.Add({"ID_REGISTRO_ABATE", Value(comRegistro ? q.field(0).asFloat() : 0.0), database::FieldType::Float});
  const bool semCracha = station::igual(p.metodoIdentificaAnimalAbate, "E") && station::igual(p.pontoLeituraCracha, 1);
  lista.Add(
      {"CRACHA", Value(comRegistro && !semCracha ? q.field(1).asText() : std::string()), database::FieldType::Text});
  lista.Add({"DATA_ABATE", comRegistro ? q.field(2) : Value(), database::FieldType::DateTime});
  lista.Add({"EMPRESA", Value(static_cast<double>(empresa)), database::FieldType::Float});
  return lista;
}

// Why the preview folder may not take pictures, if it may not: anyone could plant or swap names
// in a folder every user may write to that does not keep each user's names their own (no sticky
// bit).
std::optional<std::string> pastaAlheia(const std::filesystem::path& pasta) {
  struct stat st {};
  // stat follows symbolic links, so the folder a link points at is the one judged; a failure is
  // reported with the system's reason.
  if (::stat(pasta.c_str(), &st) != 0) return fmt::format("{}: {}", pasta.string(), std::strerror(errno));
  // A folder that every user may write to passes only with the sticky bit, as /tmp has it.
  if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0)
    return fmt::format("{} may be written by every user and has no sticky bit: choose a folder of the station's user, "
                       "or take the others' write access away (chmod o-w {})",
                       pasta.string(), pasta.string());
  return std::nullopt;
}

// The preview runs the layout engine as a print does and writes nothing: the check's connection
// stays read-only throughout.
void previa(Checks& checks, database::Connection& c, const station::TParametros& estacao, const std::string& qual,
            const Value& id, const std::filesystem::path& pasta) {
  const std::string n = numero(id);
  const std::string what = fmt::format("preview of {} {}", qual, n);
  // The file is named by the first word of the label's description and the layout number, for
  // example "leather-" followed by the number as numero prints it and ".png".
  const auto arquivo = pasta / fmt::format("{}-{}.png", qual.substr(0, qual.find(' ')), n);
  try {
    // The folder is created before its permissions are checked, so a new folder is judged with the
    // permissions it was just given.
    std::filesystem::create_directories(pasta);
    if (const auto porque = pastaAlheia(pasta)) {
      checks.fail(what, *porque);
      return;
    }
    bool comRegistro = false;
    // The company is read back from the session, which is the one the login or --company chose.
    const auto parametros = parametrosDaPrevia(c, database::EmpresaAtual(c), estacao, comRegistro);
    const labels::LayoutPreview p = labels::PreviewLayout(c, id.asFloat(), parametros);
    // An empty preview is an ok line with its reason, and no file is written.
    if (p.empty()) {
      checks.ok(fmt::format("{}: nothing would print ({})", what,
                            comRegistro ? "the data statement returns no row for the newest registration"
                                        : "the company has no registration yet"));
      return;
    }
    labels::WritePng(p.image(), arquivo, p.dpi);
    std::string extra;
    // Elements the renderer skipped, and its notes, are appended to the ok line.
    if (!p.rendered.skipped.empty()) extra += "; not drawn: " + joined(p.rendered.skipped);
    for (const auto& nota : p.rendered.notes) extra += "; " + nota;
    checks.ok(fmt::format("{}: {} ({} dpi{})", what, arquivo.string(), p.dpi, extra));
  } catch (const std::exception& e) {
    checks.fail(what, fmt::format("{}: correct the layout {} (VORTA_VEN.LAYOUT_EXP)", e.what(), n));
  }
}

// Checks the two label uses in order. A use without a layout fails only if the company prints that
// label, and is otherwise passed over silently.
void etiquetas(Checks& checks, database::Connection& c, const station::TParametros& p,
               const std::optional<std::filesystem::path>& pastaDePrevias, bool perguntarImpressoras) {
  struct Uso {
    std::string qual, colunaLayout, porta, colunaPorta;
    Value id;
    bool exigida;
  };
  const std::array<Uso, 2> usos = {{
      {"identification label layout", "ID_LAYOUT_ETQ_IDENTIFICA_ABATE", p.portaImpressora, "the station's printer",
       p.idLayoutEtqIdentificaAbate, station::igual(p.metodoIdentificaAnimalAbate, "E")},
      {"leather label layout", "ID_LAYOUT_ETIQUETA_COURO", p.portaImpressoraCouro, "PORTA_IMPRESSAO_PONTO1_COURO",
       p.layout_etiqueta_couro, station::igual(p.imprimir_etiqueta_couro_p1, 1)},
  }};
  std::vector<std::string> portas;
  for (const auto& u : usos) {
    if (u.id.isNull() || blank(u.id.asText())) {
      if (u.exigida)
        checks.fail(u.qual, "the company prints this label but names no layout: fill " + u.colunaLayout +
                                " in the company's parameters");
      continue;
    }
    // Each distinct printer port is probed once, so two uses sharing a port give a single printer
    // line.
    if (std::find(portas.begin(), portas.end(), u.porta) == portas.end()) {
      portas.push_back(u.porta);
      // "identification label layout" becomes "identification label printer" here.
      impressora(checks, u.qual.substr(0, u.qual.find(" layout")) + " printer", u.colunaPorta, u.porta,
                 perguntarImpressoras);
    }
    // An error reading the layout fails this use's line, and the preview and the next use still
    // run.
    try {
      layout(checks, c, u.qual, u.id);
    } catch (const std::exception& e) {
      checks.fail(fmt::format("{} {}", u.qual, numero(u.id)),
                  fmt::format("it cannot be read ({}): correct the plant database", e.what()));
    }
    // A preview runs for every use that names a layout, whatever its layout line said.
    if (pastaDePrevias) previa(checks, c, p, u.qual, u.id, *pastaDePrevias);
  }
}

// --- traceability service -------------------------------------------------------------------

void servico(Checks& checks, database::Connection& c, int empresa, bool offline) {
  // Writes up to three groups of lines: the service's configured row, the resources the plant
  // should list, and a real login unless offline. A missing row is an ok line and ends this check.
  const std::string what = "traceability service ECOTRACE (VORTA_MAT.INTEGRACAO_API)";
  std::string url, usuario;
  try {
    // The row is matched on upper-cased NOME, so the name is found in any case.
    Query q(c, "SELECT USUARIO, URL FROM VORTA_MAT.INTEGRACAO_API WHERE Upper(NOME) = 'ECOTRACE'");
    q.open();
    if (q.eof()) {
      checks.ok(what + ": not configured");
      return;
    }
    usuario = q.field(0).asText();
    url = q.field(1).asText();
  } catch (const std::exception& e) {
    checks.fail(what, fmt::format("the row cannot be read ({}): correct the plant database", e.what()));
    return;
  }
  // Only URL and USUARIO must be non-blank; SENHA is not read here.
  if (blank(url) || blank(usuario)) {
    checks.fail(what, "the row lacks its URL or USUARIO: fill both (and SENHA)");
    return;
  }
  checks.ok(fmt::format("{} at {}", what, semCredenciais(url)));

  std::vector<std::string> faltam;
  traceability::TFMXRecursosAPI recursos(c, "ECOTRACE", 0);
  for (const auto& r : database::plant::kDemoServiceResources) {
    try {
      // Each resource is looked up on its own; one that throws is listed as missing and the others
      // are still tried.
      recursos.BuscaRecurso(std::string(r.name));
    } catch (const std::exception&) {
      faltam.push_back(std::string(r.name));
    }
  }
  if (faltam.empty())
    checks.ok(fmt::format("traceability service resources ({})", database::plant::kDemoServiceResources.size()));
  else
    checks.fail("traceability service resources",
                fmt::format("missing {}: add them, with their addresses in STORED_PROCEDURE, to "
                            "VORTA_MAT.INTEGRACAO_RECURSO for the ECOTRACE row",
                            joined(faltam)));

  if (offline) {
    checks.ok("traceability service login: skipped (--offline)");
    return;
  }
  const std::string login = "traceability service login at " + semCredenciais(url);
  try {
    traceability::TFMXEcoTrace cliente;
    cliente.setCodigoEmpresaAutenticacao(empresa);
    cliente.setSQLConexao(&c);
    // The deadline is fixed before authenticating, so the login gives up kPrazoServico (12 s)
    // after this point.
    cliente.setPrazo(std::chrono::steady_clock::now() + kPrazoServico);
    // An empty token is a failure even when no exception was thrown.
    if (cliente.AutenticacaoExceptionEcoTraceMETODO().empty())
      checks.fail(login, "the service answered without a token: check the service URL");
    else
      checks.ok(login);
  } catch (const std::exception& e) {
    checks.fail(login, fmt::format("{}: check that this workstation reaches the service at that URL and that USUARIO "
                                   "and SENHA of the ECOTRACE row are the service's login",
                                   e.what()));
  }
}

} // namespace

bool PreflightReport::passed() const {
  // An empty report does not pass: a run that recorded nothing has checked nothing.
  return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const PreflightLine& l) { return l.ok; });
}

std::string FormatPreflightLine(const PreflightLine& line) {
  // OK lines carry only the item; FAIL lines add the fix after a dash.
  if (line.ok) return "OK   " + line.what;
  return "FAIL " + line.what + " — " + line.fix;
}

// Collects the names between << and >> in first-seen order, without duplicates by case:
// "<<A>><<unicode b>><<a>>" gives A and b. For "<<x<<y>>" the name "x<<y" is skipped and the scan
// resumes two bytes on, yielding y. An unclosed << ends the scan.
std::vector<std::string> TemplatePlaceholders(std::string_view modelo) {
  std::vector<std::string> nomes;
  for (std::size_t i = modelo.find("<<"); i != std::string_view::npos; i = modelo.find("<<", i + 2)) {
    const auto fim = modelo.find(">>", i + 2);
    if (fim == std::string_view::npos) break;
    std::string_view nome = modelo.substr(i + 2, fim - i - 2);
    if (nome.find("<<") != std::string_view::npos) continue;
    // A "UNICODE " prefix in any case is dropped, so <<Unicode NOME>> names NOME; the bare 8-byte
    // prefix is kept as written.
    if (nome.size() > 8 && upper(nome.substr(0, 8)) == "UNICODE ") nome.remove_prefix(8);
    if (!nome.empty() && !containsNoCase(nomes, nome)) nomes.emplace_back(nome);
  }
  return nomes;
}

// The order matters. The login makes the session read-only before anything else runs. The reader
// checks need a nonzero company and the label checks need loaded parameters, while the service
// check runs with whatever company the session has.
PreflightReport RunPreflight(std::string_view ansiConnectionText, const PreflightOptions& options) {
  Checks checks;
  const ConnectionText text = ConnectionText::fromAnsi(ansiConnectionText);
  database::Connection c;
  // A failed login returns only the lines gathered so far.
  if (!conecta(checks, c, text, options)) return std::move(checks.report);
  try {
    segredos(checks, options);
    objetosDaPlanta(checks, c, text);
    relogio(checks, c);
    const int empresa = database::EmpresaAtual(c);
    station::TParametros p;
    const bool comParametros = parametros(checks, c, empresa, p);
    // Company 0 has already failed in parametros, so the peripheral row is not looked for.
    if (empresa != 0) {
      const auto row = periferico(checks, c, empresa, database::NomeEstacao());
      if (row) leitores(checks, *row);
    }
    if (comParametros) etiquetas(checks, c, p, options.previewDir, options.askPrinters);
    servico(checks, c, empresa, options.offline);
  } catch (const std::exception& e) {
    // An exception outside a check's own handlers, such as the settings file failing to load in
    // segredos, stops the remaining checks with this line.
    checks.fail("check", fmt::format("it stopped early ({}): correct the plant database and run it again", e.what()));
  }
  return std::move(checks.report);
}

} // namespace pcr1::host
