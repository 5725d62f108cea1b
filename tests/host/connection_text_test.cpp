/*
 * Checks how a connection text's NAME=VALUE lines are parsed and converted from Windows-1252 to
 * UTF-8 and back, and the three-hour tolerance of the clock comparison.
 */
#include "host/ClockCheck.h"
#include "host/ConnectionText.h"

#include <gtest/gtest.h>

using pcr1::database::DateTime;
using pcr1::host::ConnectionText;

TEST(ConnectionText, NamesIgnoreCaseFirstLineWinsValueAfterFirstEquals) {
  const auto t = ConnectionText::fromAnsi("server name=/plant\r\n"
                                          "SERVER NAME=/other\r\n"
                                          "Password=a=b==c\n"
                                          "no equals sign here\n"
                                          "USER NAME=\n");
  // The first line for a name wins over a later one that differs only in case.
  EXPECT_EQ(t.value("SERVER NAME"), "/plant");
  // Only the first '=' splits the line; later ones stay in the value.
  EXPECT_EQ(t.value("PASSWORD"), "a=b==c");
  EXPECT_EQ(t.value("USER NAME"), "");
  // An empty value and a name with no line both give an empty string, and the line without '=' is
  // skipped.
  EXPECT_EQ(t.value("DEFAULT COMPANY"), "");
}

TEST(ConnectionText, AnsiTextBecomesUtf8) {
  // "Jo\xE3o" is "João" in Windows-1252; 0x80 is the euro sign there.
  const auto t = ConnectionText::fromAnsi("USER NAME=Jo\xE3o \x80\r\n");
  EXPECT_EQ(t.value("USER NAME"), "Jo\xC3\xA3o \xE2\x82\xAC");
  std::string back;
  ASSERT_TRUE(pcr1::host::utf8ToAnsi(t.value("USER NAME"), back));
  EXPECT_EQ(back, "Jo\xE3o \x80");
  // utf8ToAnsi returns false on input that is not valid UTF-8.
  EXPECT_FALSE(pcr1::host::utf8ToAnsi("\xE3o", back)) << "bytes that are not UTF-8 are left to the caller";
}

TEST(ClockCheck, ThreeHoursEitherWayStillAgreesOneSecondMoreDoesNot) {
  const DateTime local = DateTime::fromFields({2026, 12, 15, 6, 0, 0});
  const std::int64_t threeHours = 3 * 3600;
  struct Case {
    std::int64_t serverOffsetSeconds;
    bool diverge;
  } cases[] = {{0, false},   {threeHours, false}, {-threeHours, false}, {threeHours + 1, true}, {-threeHours - 1, true},
               {86400, true}};
  // relogiosDivergem takes the server time first and the local time second. Exactly 10800 seconds
  // either way still agrees.
  for (const auto& c : cases)
    EXPECT_EQ(pcr1::host::relogiosDivergem(local.addSeconds(c.serverOffsetSeconds), local), c.diverge)
        << c.serverOffsetSeconds;
}
