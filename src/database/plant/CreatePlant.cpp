/*
 * Creates a new plant folder with one SQLite file per schema of kSchemas, and sets a login's
 * password in an existing plant. createPlant validates its options and refuses a folder that
 * already holds any schema file. It hashes before touching the disk and creates the folder as 0700
 * if absent. For each schema it then creates the file exclusively with createEmptyFile and fills
 * it in one transaction with writeSchema. On any failure, the files made so far, their journals
 * and a folder this call created are removed before the error is rethrown. setUser upserts one
 * DB_USER row in VORTA.db.
 */
#include "database/DatabaseError.h"
#include "database/PasswordHash.h"
#include "database/plant/Ddl.h"
#include "database/plant/LoginName.h"
#include "database/plant/Plant.h"
#include "database/plant/SqliteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace fs = std::filesystem;

namespace {

// This is the one role row written into DB_ROLE, and checkPlant looks for this same name.
constexpr const char* kRoleName = "VORTA_USER";

struct LoginRow {
  std::string name, hash;
};

// USER_NAME is the primary key, so an existing login only gets the new hash, and any other name is
// inserted.
void upsertUser(SqliteFile& file, const LoginRow& user) {
  const Value params[] = {Value(user.name), Value(user.hash)};
  file.rows("INSERT INTO DB_USER (USER_NAME, PASSWORD_HASH) VALUES (?1, ?2) "
            "ON CONFLICT (USER_NAME) DO UPDATE SET PASSWORD_HASH = excluded.PASSWORD_HASH",
            params);
}

// The file itself is made here, exclusively and owner-only, before SQLite sees it: an existing
// file is never taken over, and the journal SQLite creates beside it copies its permissions.
void createEmptyFile(const fs::path& file) {
  // O_EXCL fails when the path exists, even as a symlink, so no file is ever overwritten. The open
  // mode is filtered by the umask, which is why fchmod sets 0600 again. errno is saved before
  // close can change it.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw DatabaseError(fmt::format("cannot create {}: {}", file.string(), std::strerror(errno)));
  const int rc = ::fchmod(fd, 0600);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw DatabaseError(fmt::format("cannot protect {}: {}", file.string(), std::strerror(err)));
}

// The DDL, the VORTA role and user rows, and user_version all commit together or not at all. A
// failing ROLLBACK is swallowed so the original error is the one rethrown.
void writeSchema(const fs::path& file, std::string_view schema, const std::string& roleHash,
                 const std::optional<LoginRow>& user) {
  SqliteFile db(file, SqliteFile::Mode::ReadWrite);
  // In DELETE mode, the rollback journal is a separate "-journal" file removed at each commit. It
  // is the same file createPlant's cleanup deletes after a failure.
  db.exec("PRAGMA journal_mode = DELETE");
  db.exec("BEGIN");
  try {
    db.exec(schemaDdl(schema));
    if (schema == "VORTA") {
      const Value role[] = {Value(kRoleName), Value(roleHash)};
      db.rows("INSERT INTO DB_ROLE (ROLE_NAME, PASSWORD_HASH) VALUES (?1, ?2)", role);
      if (user) upsertUser(db, *user);
    }
    db.exec(fmt::format("PRAGMA user_version = {}", kSchemaVersion));
    db.exec("COMMIT");
  } catch (...) {
    try {
      db.exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

void removeQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

} // namespace

// Builds the schema file path, for example "plant" and "VORTA_PEC" give plant/VORTA_PEC.db.
fs::path schemaFile(const fs::path& dir, std::string_view schema) { return dir / (std::string(schema) + ".db"); }

fs::path transactionFile(const fs::path& dir) { return dir / "pcr1-transacoes.db"; }

void createPlant(const fs::path& folder, const InitOptions& options) {
  // "plant/" names the same folder as "plant"; the folder itself is what gets created.
  const fs::path dir = folder.has_filename() ? folder : folder.parent_path();
  // Every option is validated before anything on disk is checked or changed.
  if (options.rolePassword.empty()) throw DatabaseError("the role password must not be empty");
  if (options.userName.has_value() != options.password.has_value())
    throw DatabaseError("a login user needs both a name and a password");
  if (options.password && options.password->empty()) throw DatabaseError("the user's password must not be empty");

  std::error_code ec;
  // symlink_status is used so a dangling symlink counts as existing instead of being followed.
  const bool dirExisted = fs::exists(fs::symlink_status(dir, ec));
  if (dirExisted && !fs::is_directory(dir, ec))
    throw DatabaseError(fmt::format("{} exists and is not a folder", dir.string()));
  if (dirExisted) {
    // A single existing schema file refuses the whole plant before anything is created.
    for (const auto schema : kSchemas) {
      const fs::path file = schemaFile(dir, schema);
      if (fs::exists(fs::symlink_status(file, ec)))
        throw DatabaseError(fmt::format("{} already holds a plant database ({} exists); nothing was created",
                                        dir.string(), file.filename().string()));
    }
  }

  // Hashing is the slow part: done before anything touches the disk.
  const std::string roleHash = hashPassword(options.rolePassword, options.hashIterations);
  std::optional<LoginRow> user;
  if (options.userName)
    user = LoginRow{loginName(*options.userName), hashPassword(*options.password, options.hashIterations)};

  if (!dirExisted) {
    // Parent folders get default permissions. Only the plant folder itself is made 0700, and the
    // chmod reapplies 0700 past the umask.
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path());
    if (::mkdir(dir.c_str(), 0700) != 0)
      throw DatabaseError(fmt::format("cannot create the folder {}: {}", dir.string(), std::strerror(errno)));
    ::chmod(dir.c_str(), 0700);
  }

  std::vector<fs::path> created;
  try {
    for (const auto schema : kSchemas) {
      const fs::path file = schemaFile(dir, schema);
      createEmptyFile(file);
      // A file is recorded only after createEmptyFile made it, so the cleanup never removes a file
      // this call did not create.
      created.push_back(file);
      writeSchema(file, schema, roleHash, user);
    }
  } catch (...) {
    for (const auto& file : created) {
      removeQuietly(file);
      removeQuietly(fs::path(file.string() + "-journal"));
    }
    // The folder is removed only if this call created it. fs::remove quietly fails on a folder
    // that is not empty.
    if (!dirExisted) removeQuietly(dir);
    throw;
  }
}

// The name is passed through loginName, and the password is hashed before VORTA.db is opened. The
// single upsert statement runs without an explicit transaction.
void setUser(const fs::path& dir, std::string_view userName, std::string_view password, int hashIterations) {
  const std::string name = loginName(userName);
  if (password.empty()) throw DatabaseError("the user's password must not be empty");
  const fs::path file = schemaFile(dir, "VORTA");
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw DatabaseError(fmt::format("no plant database at {}", dir.string()));
  const LoginRow user{name, hashPassword(password, hashIterations)};
  SqliteFile db(file, SqliteFile::Mode::ReadWrite);
  upsertUser(db, user);
}

} // namespace pcr1::database::plant
