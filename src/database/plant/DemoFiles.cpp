/*
 * Writes the owner-only files a demo plant needs: a settings file with the role password and,
 * optionally, printer ports that map to files in a printer folder, and a connection text with CRLF
 * line ends. Both writers build their whole text in memory first and then hand it to
 * writePrivateFile. That function creates or truncates the file with mode 0600 and throws
 * DatabaseError on any failure.
 */
#include "database/DatabaseError.h"
#include "database/plant/DemoPlant.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace fs = std::filesystem;

void writePrivateFile(const fs::path& file, std::string_view content) {
  // Never through a link someone else placed, and owner-only before the first byte lands.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw DatabaseError(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
  // O_CREAT's mode applies only to a newly created file, so an existing file with wider
  // permissions is narrowed here before any content is written.
  bool ok = ::fchmod(fd, 0600) == 0;
  // write may accept fewer bytes than asked, so the loop resumes at `done`. EINTR retries, and a
  // zero return counts as a failure so the loop cannot spin forever.
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Keeps the errno of the failing fchmod or write, because close can overwrite errno.
  const int err = errno;
  // close runs on every path once open has succeeded, and a failing close also fails the whole
  // write.
  ok = ::close(fd) == 0 && ok;
  if (!ok) throw DatabaseError(fmt::format("cannot write {}: {}", file.string(), std::strerror(err)));
}

fs::path writePlantSettings(const fs::path& dir, std::string_view rolePassword, bool demoPorts) {
  std::string content = fmt::format("# pcr1 settings for the plant database in {}.\n"
                                    "# It holds the database role password: keep it readable by its owner only.\n"
                                    "[database]\n"
                                    "role_password = {}\n",
                                    dir.string(), rolePassword);
  if (demoPorts) {
    const fs::path printers = dir / "printer";
    std::error_code ec;
    // An existing folder is kept as it is; mkdir runs only when the folder is missing, so an
    // existing folder's permissions are not changed.
    if (!fs::is_directory(printers, ec) && ::mkdir(printers.c_str(), 0700) != 0)
      throw DatabaseError(fmt::format("cannot create {}: {}", printers.string(), std::strerror(errno)));
    content += "\n# Printer ports of the station write into files here.\n[ports]\n";
    // Each port gets its own file, e.g. LPT1 = DIR/printer/LPT1.txt.
    for (const auto port : kDemoPrinterPorts)
      content += fmt::format("{} = {}\n", port, (printers / (std::string(port) + ".txt")).string());
    content += fmt::format("\n# Other port names stored in the plant may only name files in this folder.\n"
                           "[labels]\nfile_port_folder = {}\n",
                           printers.string());
  }
  const fs::path file = dir / "pcr1.conf";
  writePrivateFile(file, content);
  return file;
}

void writeConnectionFile(const fs::path& file, const fs::path& dir, std::string_view userName,
                         std::string_view password, int defaultCompany) {
  // Each key ends with CRLF, including the last one.
  writePrivateFile(file, fmt::format("SERVER NAME={}\r\nUSER NAME={}\r\nPASSWORD={}\r\nDEFAULT COMPANY={}\r\n",
                                     dir.string(), userName, password, defaultCompany));
}

} // namespace pcr1::database::plant
