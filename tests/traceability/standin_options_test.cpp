#include "ecotrace-standin/StandinOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pcr1::standin {
namespace {

TEST(StandinOptions, SwitchesPerPath) {
  // "/abate/peso" gets four switches that combine into one entry, and "/x" gets two. The message
  // keeps "a=b" whole, so only the first '=' separates the path from the value.
  const auto command = ParseStandinArguments({"--port", "0", "--reply", "/abate/peso=http-error:503", "--times",
                                              "/abate/peso=2", "--delay", "/abate/peso=1500", "--message",
                                              "/abate/peso=a=b", "--reply", "/x=drop", "--body", "/x={}", "--verbose"});
  EXPECT_EQ(command.config.port, 0);
  // --verbose is what leaves quiet false here.
  EXPECT_FALSE(command.config.quiet);
  const PathBehaviour& peso = command.config.paths.at("/abate/peso");
  EXPECT_EQ(peso.mode, ReplyMode::HttpError);
  EXPECT_EQ(peso.status, 503);
  EXPECT_EQ(peso.times, 2);
  EXPECT_EQ(peso.delayMs, 1500);
  EXPECT_EQ(peso.message, "a=b");
  EXPECT_EQ(command.config.paths.at("/x").mode, ReplyMode::Drop);
  EXPECT_EQ(command.config.paths.at("/x").body, "{}");
  EXPECT_TRUE(ParseStandinArguments({"--help"}).help);
}

TEST(StandinOptions, RefusesWhatItCannotMean) {
  // Each case is refused: a missing value, a port above 65535, a path without a leading slash, a
  // mode it does not know, a status on a mode that takes none, a negative count, another host and
  // an unreadable users file.
  const std::vector<std::vector<std::string>> bad = {
      {"--port"},
      {"--port", "70000"},
      {"--reply", "abate=ok"},
      {"--reply", "/a=sometimes"},
      {"--reply", "/a=fail:500"},
      {"--times", "/a=-1"},
      {"--host", "0.0.0.0"},
      {"--users", "/nonexistent/file"},
  };
  // args[0] is streamed into the failure message so a failing case names its option.
  for (const auto& args : bad) EXPECT_THROW(ParseStandinArguments(args), std::invalid_argument) << args[0];
}

TEST(StandinOptions, UsersFile) {
  const auto file = std::filesystem::temp_directory_path() / "pcr1-standin-users-test.txt";
  // The comment line, the blank line and the CRLF ending yield no entry, so the count is 2. Only
  // the first colon splits user from password, so later colons stay in the password.
  std::ofstream(file) << "# contas\nademir@frigorifico.local:s3nha:com:dois-pontos\r\n\nbia@x:y\n";
  const auto users = ReadUsersFile(file.string());
  // The file is removed before the assertions, because a failing ASSERT would otherwise leave it
  // behind.
  std::filesystem::remove(file);
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users.at("ademir@frigorifico.local"), "s3nha:com:dois-pontos");
  EXPECT_EQ(users.at("bia@x"), "y");
}

TEST(StandinOptions, RedactsOnlyThePasswordValue) {
  // The escaped quote and backslash belong to the value and are replaced with it, and the
  // neighbouring fields are untouched.
  EXPECT_EQ(EcoTraceStandin::redactPassword(R"({"email":"a","password":"x\"y\\","cnpj":"1"})"),
            R"({"email":"a","password":"***","cnpj":"1"})");
  // Spaces around the colon are accepted, and a value with no closing quote is replaced up to the
  // end.
  EXPECT_EQ(EcoTraceStandin::redactPassword(R"({"password" : "abc)"), R"({"password" : "***)");
  EXPECT_EQ(EcoTraceStandin::redactPassword("sem senha"), "sem senha");
}

} // namespace
} // namespace pcr1::standin
