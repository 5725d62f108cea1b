// The port settings file: what the station writes, what reads back, and the folders it refuses.

#include "peripherals/PortSettingsFile.h"
#include "peripherals/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace pcr1::peripherals;
using pcr1::testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

// Reads the whole file into one string, so a test can compare the exact bytes the writer produced.
std::string conteudo(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(PortSettingsFile, SectionsRoundTripAndKeepEachOther) {
  TempFolder tmp;
  const fs::path pasta = tmp.path() / "TORVELIN";
  PortSettings leitor;
  leitor.Port = "/dev/serial/by-id/usb-Leitor_0001-if00-port0";
  leitor.BaudRate = 31250; // off the list
  leitor.DataBits = 7;
  leitor.stopBits = StopBits::OnePointFive;
  leitor.parity = Parity::Mark;
  leitor.flowControl = FlowControl::Software;
  PortSettings rfid;
  rfid.Port = "COM4";
  rfid.BaudRate = 38400;

  // The TORVELIN folder is not made by the test. This first write creates it, which the mode check
  // at the end depends on.
  writePortSection(pasta, "PORT.INI", "ComPort", leitor);
  writePortSection(pasta, "PORT.INI", "ComPortRFID", rfid);
  rfid.flowControl = FlowControl::Hardware;
  // The second write to ComPortRFID must change only that section's text. The ComPort section and
  // the order of both sections stay as they were.
  writePortSection(pasta, "PORT.INI", "ComPortRFID", rfid); // replaces its own section only

  EXPECT_EQ(readPortSection(pasta, "PORT.INI", "ComPort"), leitor);
  // Section names are matched without regard to case: "comportrfid" finds the [ComPortRFID]
  // section.
  EXPECT_EQ(readPortSection(pasta, "PORT.INI", "comportrfid"), rfid);
  // A section that was never written reads back as nullopt, not as default settings.
  EXPECT_EQ(readPortSection(pasta, "PORT.INI", "ComPortPH"), std::nullopt);
  // A rate off the list is written as BaudRate=Custom followed by CustomBaudRate. The fields rfid
  // never set show their defaults: stop bits 1, 8 data bits and no parity. One blank line
  // separates the two sections.
  EXPECT_EQ(conteudo(pasta / "PORT.INI"), "[ComPort]\n"
                                          "Port=/dev/serial/by-id/usb-Leitor_0001-if00-port0\n"
                                          "BaudRate=Custom\n"
                                          "CustomBaudRate=31250\n"
                                          "StopBits=1.5\n"
                                          "DataBits=7\n"
                                          "Parity=Mark\n"
                                          "FlowControl=Software\n"
                                          "\n"
                                          "[ComPortRFID]\n"
                                          "Port=COM4\n"
                                          "BaudRate=38400\n"
                                          "StopBits=1\n"
                                          "DataBits=8\n"
                                          "Parity=None\n"
                                          "FlowControl=Hardware\n");
  struct stat st {};
  ASSERT_EQ(::stat(pasta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "created owner-only";
  // Exactly one entry in the folder means the write leaves nothing beside PORT.INI.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(PortSettingsFile, ALineBreakInAPortNameAddsNoKey) {
  TempFolder tmp;
  PortSettings p;
  // The line breaks are dropped when written, so the text after them stays inside Port's value. It
  // opens no [Outra] section and adds no second key.
  p.Port = "COM1\n[Outra]\nPort=/etc/passwd";
  writePortSection(tmp.path(), "PORT.INI", "ComPort", p);
  EXPECT_EQ(readPortSection(tmp.path(), "PORT.INI", "Outra"), std::nullopt);
  EXPECT_EQ(readPortSection(tmp.path(), "PORT.INI", "ComPort")->Port, "COM1[Outra]Port=/etc/passwd");
}

TEST(PortSettingsFile, UnsafeFoldersAndLinksAreRefusedOrReplaced) {
  TempFolder tmp;
  const PortSettings p;
  // A folder name that is a link to somewhere else.
  fs::create_directory(tmp.path() / "alvo");
  // A link in the folder's place is refused with or without a trailing slash, and nothing reaches
  // the link's target.
  fs::create_directory_symlink(tmp.path() / "alvo", tmp.path() / "TORVELIN");
  EXPECT_THROW(writePortSection(tmp.path() / "TORVELIN", "PORT.INI", "ComPort", p), PortSettingsFileError);
  EXPECT_THROW(writePortSection(tmp.path() / "TORVELIN/", "PORT.INI", "ComPort", p), PortSettingsFileError);
  EXPECT_FALSE(fs::exists(tmp.path() / "alvo" / "PORT.INI"));
  // A file in the folder's place.
  std::ofstream(tmp.path() / "arquivo") << "x";
  // A regular file where the folder should be is refused too.
  EXPECT_THROW(writePortSection(tmp.path() / "arquivo", "PORT.INI", "ComPort", p), PortSettingsFileError);
  // A file name that leaves the folder.
  EXPECT_THROW(writePortSection(tmp.path(), "../PORT.INI", "ComPort", p), PortSettingsFileError);

  // A link planted under the file's name is replaced, not written through.
  const fs::path pasta = tmp.path() / "propria";
  fs::create_directory(pasta);
  // The folder starts open to group and others. The check at the end expects 0700, so the write
  // also tightens the mode of a folder that already exists.
  fs::permissions(pasta, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
  std::ofstream(tmp.path() / "vitima") << "intacta";
  // PORT.INI is a link to a file outside the folder. The write must replace the link with a
  // regular file and leave the target's content as it was.
  fs::create_symlink(tmp.path() / "vitima", pasta / "PORT.INI");
  writePortSection(pasta, "PORT.INI", "ComPort", p);
  EXPECT_EQ(conteudo(tmp.path() / "vitima"), "intacta");
  EXPECT_FALSE(fs::is_symlink(pasta / "PORT.INI"));
  EXPECT_EQ(readPortSection(pasta, "PORT.INI", "ComPort"), p);
  struct stat st {};
  ASSERT_EQ(::stat(pasta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "our own folder is closed to others";
}

TEST(PortSettingsFile, AFolderOfAnotherUserIsRefused) {
  // Handing a folder to another owner takes root, so without it the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
  TempFolder tmp;
  const fs::path pasta = tmp.path() / "TORVELIN";
  fs::create_directory(pasta);
  // The folder now belongs to a uid other than the running root process.
  ASSERT_EQ(::chown(pasta.c_str(), 4242, 4242), 0);
  EXPECT_THROW(writePortSection(pasta, "PORT.INI", "ComPort", PortSettings{}), PortSettingsFileError);
  // The refusal comes before any file is created.
  EXPECT_FALSE(fs::exists(pasta / "PORT.INI"));
}

TEST(PortSettingsFile, TheLocalFolderIsInTheTemporaryFolder) {
  // The local configuration folder is expected to be TORVELIN inside the folder made with the true
  // flag.
  TempFolder tmp(true);
  EXPECT_EQ(PastaConfiguracaoLocal(), tmp.path() / "TORVELIN");
}
