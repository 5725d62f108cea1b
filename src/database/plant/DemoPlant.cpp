/*
 * Runs the demo command. setupDemo first checks the options. It then either creates a plant with
 * fresh random secrets or verifies the role password of an existing one. fillDemo refuses a
 * non-empty plant and writes reference data, layouts and every planned day in one IMMEDIATE
 * transaction, with indexes dropped during the bulk inserts and restored before commit.
 * plannedDays fixes each day's date and document shares before anything is written.
 */
#include "database/plant/DemoPlant.h"

#include "database/DatabaseError.h"
#include "database/NomeEstacao.h"
#include "database/PasswordHash.h"
#include "database/Settings.h"
#include "database/plant/DemoDays.h"
#include "database/plant/DemoSteps.h"
#include "database/plant/Plant.h"
#include "database/plant/SequenceKeys.h"
#include "database/plant/SqliteFile.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace fs = std::filesystem;

namespace {

constexpr int kSunday = 1;

// Trims spaces at both ends, upper-cases the name and cuts it to 15 characters, e.g. "  balanca 01
// " becomes "BALANCA 01". A name that is empty after trimming throws.
std::string workstationName(const std::string& given) {
  std::string name = given.empty() ? NomeEstacao() : given;
  const auto b = name.find_first_not_of(' ');
  name = b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(' ') - b + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name.size() > 15) name.resize(15);
  if (name.empty()) throw DatabaseError("the workstation name is empty");
  return name;
}

// The demo day and the slaughter days before it (Sundays are no slaughter days), each with its
// share of the documents: an even split, the odd ones to the most recent days, 60 % of a day's
// documents to company 1.
std::vector<demo::DemoDay> plannedDays(DateTime date, const DemoOptions& options) {
  // Index 0 is the demo day; only the earlier days step back past Sundays, so the demo day itself
  // is not checked.
  const int days = options.historyDays + 1;
  std::vector<demo::DemoDay> out;
  DateTime d = date;
  for (int i = 0; i < days; ++i) {
    if (i > 0) {
      do d = d.addDays(-1);
      while (d.dayOfWeek() == kSunday);
    }
    // With 300 documents over 7 days, each day gets 42. The 6 left over go to indexes 0 to 5, the
    // most recent days, which then hold 43 each.
    const int documents = options.documents / days + (i < options.documents % days ? 1 : 0);
    if (documents > kMaxDocumentsPerDay)
      throw DatabaseError(fmt::format("{} documents on one slaughter day is more than the {} a day can hold: spread "
                                      "them with more history days",
                                      documents, kMaxDocumentsPerDay));
    // Company 2 gets the floor of two fifths: 43 documents give 17 to company 2 and 26 to company
    // 1.
    const int company2 = documents * 2 / 5;
    out.push_back({d, i, {documents - company2, company2}});
  }
  return out;
}

// Sequences continue after the highest key the demo wrote.
void advanceSequences(demo::DemoDatabase& db) {
  // SQLite's two-argument MAX never lowers LAST_NUMBER, and IFNULL lets an empty table count as
  // key 0.
  for (const auto& s : kSequenceKeys)
    db.exec(fmt::format("UPDATE {0}.PCR1_SEQUENCES SET LAST_NUMBER = MAX(LAST_NUMBER, "
                        "(SELECT IFNULL(MAX({3}), 0) FROM {0}.{2})) WHERE SEQUENCE_NAME = '{1}'",
                        s.schema, s.name, s.table, s.key));
}

std::optional<std::string> rolePasswordFor(const fs::path& dir) {
  std::error_code ec;
  const fs::path own = dir / "pcr1.conf";
  // The plant's own pcr1.conf takes precedence. If it has no role password, the general settings
  // file is tried.
  if (fs::exists(own, ec)) {
    if (auto p = Settings::loadFile(own).rolePassword) return p;
  }
  return Settings::load().rolePassword;
}

void checkRolePassword(const fs::path& dir, const std::string& rolePassword) {
  SqliteFile vorta(schemaFile(dir, "VORTA"), SqliteFile::Mode::ReadOnly);
  const auto rows = vorta.rows("SELECT PASSWORD_HASH FROM DB_ROLE WHERE ROLE_NAME = 'VORTA_USER'");
  // A missing VORTA_USER row is refused just like a hash that does not match.
  if (rows.empty() || !verifyPassword(rolePassword, rows.front().front().asText()))
    throw DatabaseError(fmt::format("the role password found for {} does not match the plant's", dir.string()));
}

// date() truncates to midnight, the value stored in DemoResult.
DateTime demoDate(const DemoOptions& options) { return (options.date ? *options.date : DateTime::now()).date(); }

// Everything that can be refused is refused before anything is written.
std::vector<demo::DemoDay> checkedDays(const DemoOptions& options) {
  if (options.documents < 0) throw DatabaseError("the number of documents must not be negative");
  if (options.historyDays < 0 || options.historyDays > kMaxHistoryDays)
    throw DatabaseError(fmt::format("history days must be between 0 and {}", kMaxHistoryDays));
  if (options.serviceUrl.empty()) throw DatabaseError("the service address must not be empty");
  (void)workstationName(options.workstation);
  return plannedDays(demoDate(options), options);
}

} // namespace

DemoResult fillDemo(const fs::path& dir, const DemoOptions& options) {
  const auto days = checkedDays(options);
  DemoResult result;
  result.date = demoDate(options);
  result.workstation = workstationName(options.workstation);

  demo::DemoDatabase db(dir);
  if (db.scalar("SELECT COUNT(*) FROM VORTA_FIS.EMPRESA") > 0 ||
      db.scalar("SELECT COUNT(*) FROM VORTA_PEC.LOTE_ABATE") > 0)
    throw DatabaseError(fmt::format("the plant at {} already holds data; the demo needs an empty plant", dir.string()));

  // IMMEDIATE takes the write lock at the start, so no other writer can slip in between the
  // emptiness check and the inserts.
  db.exec("BEGIN IMMEDIATE");
  try {
    db.dropIndexes();
    demo::DemoRandom rng(options.seed);
    demo::writeReference(db, rng, options, result.workstation);
    demo::writeLayouts(db);
    {
      demo::DayWriter writer(db, rng, result);
      // days holds the demo day at index 0, so reverse iteration writes the oldest day first. The
      // inner scope destroys the writer before the indexes are restored.
      for (auto day = days.rbegin(); day != days.rend(); ++day) writer.write(*day); // oldest first
    }
    db.restoreIndexes();
    advanceSequences(db);
    db.exec("COMMIT");
  } catch (...) {
    try {
      db.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
  return result;
}

DemoSetup setupDemo(const fs::path& dir, const DemoOptions& options, int hashIterations) {
  (void)checkedDays(options);
  const fs::path plantDir = fs::absolute(dir).lexically_normal();
  DemoSetup setup;
  std::error_code ec;
  const bool exists = fs::exists(schemaFile(plantDir, "VORTA"), ec);
  // The DEMO login gets a new random password on every run, whether the plant is new or existing.
  const std::string password = randomSecret(20);
  std::string rolePassword;
  if (!exists) {
    rolePassword = randomSecret(29);
    InitOptions init;
    init.rolePassword = rolePassword;
    init.userName = kDemoUser;
    init.password = password;
    init.hashIterations = hashIterations;
    createPlant(plantDir, init);
    setup.created = true;
  } else {
    auto found = rolePasswordFor(plantDir);
    if (!found)
      throw DatabaseError(fmt::format("the plant at {} exists but its role password is unknown: put it in {} "
                                      "([database] role_password) or in the settings file",
                                      plantDir.string(), (plantDir / "pcr1.conf").string()));
    rolePassword = *found;
    checkRolePassword(plantDir, rolePassword);
  }

  // A new plant gets its files at once, so a fill that fails still leaves a plant that a
  // second "demo" can open and fill.
  const auto writeFiles = [&] {
    setup.settingsFile = writePlantSettings(plantDir, rolePassword, true);
    setup.connectionFile = plantDir / "demo.conn";
    writeConnectionFile(setup.connectionFile, plantDir, kDemoUser, password, 1);
  };
  if (setup.created) writeFiles();
  setup.result = fillDemo(plantDir, options);
  // An existing plant gets the new DEMO password and its files only after the fill succeeds, so a
  // failed fill leaves its previous login and files untouched.
  if (!setup.created) {
    setUser(plantDir, kDemoUser, password, hashIterations);
    writeFiles();
  }
  return setup;
}

} // namespace pcr1::database::plant
