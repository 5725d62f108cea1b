#pragma once

// A fresh plant database for one test: a temporary folder built with the real DDL, a login
// user, and small builders to fill rows without writing schemas by hand. The folder goes
// away with the object.

#include "database/Connection.h"
#include "database/DateTime.h"
#include "database/Value.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace pcr1::database::postgres {
class PgLink;
}

namespace pcr1::testsupport {

class BancoServidorDeTeste;

// Whether the suite runs on the server database (PCR1_TEST_ENGINE=postgres, under
// scripts/with-private-postgres) instead of a plant folder.
bool motorServidor();

// For a test of what only a plant folder has (its files, their journal, a commit over several
// of them): skipped when the suite runs on the server database.
#define PCR1_SO_NA_PASTA()                                                                                             \
  if (::pcr1::testsupport::motorServidor()) GTEST_SKIP() << "a plant folder's own behaviour"

// Column values by column name.
using Row = std::vector<std::pair<std::string, database::Value>>;

// A lot of the day with everything that makes it selectable: purchase order, reception,
// reception item, one pen row, a GTA of the reception naming the lot, and its documents.
struct LotOptions {
  int company = 1;
  database::DateTime date = database::DateTime::fromDate(2024, 3, 15); // time of day dropped
  int sequence = 1;                                                    // LOTE_ABATE.SEQUENCIA
  int heads = 10;
  std::string sex = "M";
  std::optional<std::int64_t> speciesId;     // default: an active species of that sex
  std::optional<std::int64_t> destinationId; // LOTE_ABATE.ID_DESTINO_ABATE
  std::string pen = "C01";                   // LOTE_ABATE_CURRAL.CURRAL
  int documents = 0;                         // DIA rows of the GTA, 15-character numbers
};

struct LotIds {
  std::int64_t lot = 0, order = 0, reception = 0, item = 0, pen = 0, gta = 0, species = 0;
  std::vector<std::int64_t> documents; // ID_DIA
  std::vector<std::string> numbers;    // NUMERO_DIA, same order
};

class TestPlant {
public:
  TestPlant();
  ~TestPlant();
  TestPlant(const TestPlant&) = delete;
  TestPlant& operator=(const TestPlant&) = delete;

  // A private folder: the plant's files on the embedded engine, an empty folder on the server.
  const std::filesystem::path& dir() const { return dir_; }
  // What SERVER NAME says: the folder, or the test database's address.
  std::string database() const;
  bool onServer() const { return banco_ != nullptr; }
  const std::string& userName() const { return userName_; }
  const std::string& password() const { return password_; }
  const std::string& rolePassword() const { return rolePassword_; }

  // The host's connection text for this plant, lines joined with CR LF; no company line
  // when none is given.
  std::string connectionText(std::optional<int> company) const;
  // An open connection as the login user with the role password and that default company.
  std::unique_ptr<database::Connection> connect(int company) const;

  // Raw access: every schema attached under its name and the plant routines registered. Each
  // statement commits on its own, so open connections see the rows at once. On the server the
  // statements run as its superuser, ?1..?n standing for $1..$n; db() is the embedded engine's only.
  sqlite3* db();
  // Closes db()'s handle; the next use opens it again (on whatever the folder then holds).
  void closeDb();
  void exec(const std::string& sql);
  std::vector<std::vector<database::Value>> query(const std::string& sql,
                                                  const std::vector<database::Value>& params = {});
  // The first column of the first row; null when there is no row.
  database::Value scalar(const std::string& sql, const std::vector<database::Value>& params = {});
  // table is "SCHEMA.TABLE"; dates are stored in the storage form.
  void insert(const std::string& table, const Row& row);
  // One above the highest value of the column (1 for an empty table).
  std::int64_t nextId(const std::string& table, const std::string& column);

  // A company (VORTA_FIS.EMPRESA) with its VORTA_PEC.PARAMETROS row: every switch explicitly
  // off, badge identification at the second point; `parametros` overrides any column.
  void addCompany(int codigoEmpresa, const Row& parametros = {});
  // Replaces the single VORTA.CONFIG_VORTA row; `columns` override the defaults.
  void setConfig(const Row& columns = {});
  // A VORTA_PCP.PARAMETRO_BALANCA row for a workstation without hardware (keyboard-wedge
  // reader, no serial port, no RFID reader); `columns` override.
  void addWorkstation(const std::string& estacao, int codigoEmpresa, const Row& columns = {});
  std::int64_t addSpecies(const std::string& descricao, const std::string& sexo);
  LotIds addLot(const LotOptions& options = {});

private:
  std::int64_t speciesOfSex(const std::string& sexo);

  std::filesystem::path dir_;
  std::unique_ptr<BancoServidorDeTeste> banco_;
  std::unique_ptr<database::postgres::PgLink> pg_;
  std::string userName_ = "TESTE";
  std::string password_;
  std::string rolePassword_;
  sqlite3* db_ = nullptr;
  int documentCounter_ = 0;
};

} // namespace pcr1::testsupport
