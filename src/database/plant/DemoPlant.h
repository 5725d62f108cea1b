#pragma once

// A realistic plant for demonstrations, trials and benchmarks: two companies with their
// parameters, the reference lists, label layouts, the traceability service row, a workstation
// row, and slaughter days made of lots, orders, receptions, pens, GTAs and individual
// documents (DIA), with registered past days behind the demo day.

#include "database/DateTime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pcr1::database::plant {

struct DemoOptions {
  int documents = 300;          // DIA rows in total, over the demo day and the past days
  int historyDays = 0;          // registered slaughter days before the demo day
  std::optional<DateTime> date; // the demo day; today when not given
  std::uint64_t seed = 1;       // the same seed always gives the same plant
  std::string workstation;      // PARAMETRO_BALANCA.ESTACAO; NomeEstacao() when empty
  std::string serviceUrl = "http://127.0.0.1:8089";
};

struct DemoResult {
  DateTime date;           // the demo day (midnight)
  std::string workstation; // as stored: upper case, at most 15 characters
  int slaughterDays = 0;   // the demo day plus the past days
  std::int64_t lots = 0, lotsToday = 0;
  std::int64_t purchaseOrders = 0, receptions = 0, gtas = 0;
  std::int64_t documents = 0, documentsToday = 0;
  std::int64_t registrations = 0, registrationsToday = 0;
  std::int64_t anomalyHistory = 0;        // HISTORICO_ANOMALIA rows
  std::int64_t preSlaughterAnomalies = 0; // HISTORICO_ANOMALIA_DIA and _GTA rows
  std::int64_t penRegistrations = 0;      // REGISTRO_CURRAL rows
};

// The most documents one slaughter day may hold: far above any plant's day, and low enough
// that a day's short codes (a million of them) stay unique and its lots keep four-digit
// schedule numbers.
inline constexpr int kMaxDocumentsPerDay = 200'000;
inline constexpr int kMaxHistoryDays = 3'650;

// Fills an existing, empty plant (made by createPlant) in one transaction over every schema
// file. Throws DatabaseError when the plant already holds data or the options are out of range.
DemoResult fillDemo(const std::filesystem::path& dir, const DemoOptions& options);

// The operations of the traceability service as the demo registers them: addresses relative
// to the service row's URL, so a service stand-in on any port answers them.
struct DemoServiceResource {
  std::string_view name, path;
};
inline constexpr std::array<DemoServiceResource, 9> kDemoServiceResources = {{
    {"EnviaCorrelacionamentoAbate", "/abate/correlacionamento"},
    {"EnviaClassificacaoAbate", "/abate/classificacao"},
    {"SolicitaCodigoBarras", "/abate/codigo-barras"},
    {"AtualizaPesoResgate", "/abate/peso-resgate"},
    {"AtualizaPeso", "/abate/peso"},
    {"EscalaAbate", "/abate/escala"},
    {"CancelaPeso", "/abate/cancela-peso"},
    {"CancelaPesoMorto", "/abate/cancela-peso-morto"},
    {"ConsultaSequencial", "/abate/sequencial"},
}};

// Printer-style port names the demo's settings file sends to files under DIR/printer/.
inline constexpr std::array<std::string_view, 7> kDemoPrinterPorts = {"TSPRN", "PRN",  "LPT1", "LPT2",
                                                                      "LPT3",  "COM1", "COM2"};

inline constexpr const char* kDemoUser = "DEMO";

// Writes `content` to `file`, readable and writable by its owner only (also when the file
// already existed with wider permissions).
void writePrivateFile(const std::filesystem::path& file, std::string_view content);

// DIR/pcr1.conf: "[database] role_password", and with `demoPorts` a "[ports]" section that
// maps kDemoPrinterPorts to DIR/printer/<PORT>.txt (the folder is created, owner-only).
std::filesystem::path writePlantSettings(const std::filesystem::path& dir, std::string_view rolePassword,
                                         bool demoPorts);

// A connection text as the host reads it: SERVER NAME, USER NAME, PASSWORD, DEFAULT COMPANY,
// with CRLF line ends, owner-only.
void writeConnectionFile(const std::filesystem::path& file, const std::filesystem::path& dir, std::string_view userName,
                         std::string_view password, int defaultCompany);

// The whole "demo" command: creates the plant when DIR has none (login DEMO with a random
// password, a fresh random role password), otherwise takes the role password from DIR/pcr1.conf
// or the settings file and gives DEMO a new random password; fills it; writes DIR/demo.conn and
// DIR/pcr1.conf. Secrets only ever go to those owner-only files.
struct DemoSetup {
  DemoResult result;
  bool created = false;
  std::filesystem::path connectionFile, settingsFile;
};
DemoSetup setupDemo(const std::filesystem::path& dir, const DemoOptions& options, int hashIterations = 60'000);

} // namespace pcr1::database::plant
