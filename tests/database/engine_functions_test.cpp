/*
 * Tests for the plant engine's built-in functions, called directly on Value without any SQL
 * connection. Each test walks a table of cases, turns each result into a "type:text" string
 * through describe so that both the kind and the text are compared, and uses SCOPED_TRACE to name
 * the failing case. Across the functions the tables check the same engine rules: empty text
 * behaves as null, fractional counts are cut toward zero, and bad units or unparsable input raise
 * DatabaseError.
 */
#include "database/DatabaseError.h"
#include "database/engine/OracleFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pcr1::database::engine {
namespace {

// Type and text in one string, so a case table can say "int:12" and a failure shows both.
std::string describe(const Value& v) {
  // The switch covers each Value::Type, so the trailing empty return is reached only for a value
  // outside the listed enumerators.
  switch (v.type()) {
  case Value::Type::Null: return "null";
  case Value::Type::Integer: return "int:" + v.asText();
  case Value::Type::Float: return "float:" + v.asText();
  case Value::Type::Text: return "text:" + v.asText();
  case Value::Type::DateTime: return "date:" + v.asText();
  }
  return {};
}

// The parse result is dereferenced without a check, so only well-formed ISO text may be passed
// here.
DateTime at(const char* iso) { return *DateTime::parseIso(iso); }

// A zero is a real value and is kept, while '' is replaced like null; nvl(null, '') stays null
// because the replacement is itself empty.
TEST(EngineFunctions, NvlTreatsEmptyTextAsNull) {
  EXPECT_EQ(describe(nvl(Value(), 1)), "int:1");
  EXPECT_EQ(describe(nvl("", "x")), "text:x");
  EXPECT_EQ(describe(nvl("a", "x")), "text:a");
  EXPECT_EQ(describe(nvl(0, 5)), "int:0");
  EXPECT_EQ(describe(nvl(Value(), "")), "null");
}

// The arguments are the expression, then search/result pairs, then an optional default: with six
// arguments {1, 1, "a", 2, "b", "z"} the 1 matches the first search and gives "a", and with five
// arguments and no match the result is null.
TEST(EngineFunctions, Decode) {
  struct Case {
    std::vector<Value> args;
    std::string expected;
  };
  const Case cases[] = {
      {{1, 1, "a", 2, "b", "z"}, "text:a"},
      {{2, 1, "a", 2, "b", "z"}, "text:b"},
      {{3, 1, "a", 2, "b", "z"}, "text:z"},
      {{3, 1, "a", 2, "b"}, "null"},
      // null matches null, also when written as an empty text
      {{Value(), Value(), "n", "z"}, "text:n"},
      {{"", Value(), "n", "z"}, "text:n"},
      {{Value(), "", "n", "z"}, "text:n"},
      {{Value(), 1, "a", "z"}, "text:z"},
      {{0, Value(), "n", "z"}, "text:z"},
      // compared as numbers when the first search is a number
      {{"1", 1, "a", "z"}, "text:a"},
      {{"01", 1, "a", "z"}, "text:a"},
      {{1.0, 1, "a", "z"}, "text:a"},
      {{"x", 1, "a", "z"}, "text:z"},
      // compared as texts when the first search is a text: the number becomes its plain text
      {{1, "1", "a", "z"}, "text:a"},
      {{1, "01", "a", "z"}, "text:z"},
      {{0.5, ".5", "a", "z"}, "text:a"},
      {{"V", "V", 1, 0}, "int:1"},
      {{"v", "V", 1, 0}, "int:0"},
      // the kind comes from the first search that is not null
      {{"2", Value(), "n", 2, "two"}, "text:two"},
      // a numeric text chosen where the first result is a number is a number
      {{2, 1, 5, 2, "7"}, "int:7"},
      {{2, 1, 5, 2, "7.5"}, "float:7.5"},
      {{2, 1, "a", 2, 7}, "int:7"},
      {{Value(DateTime::fromDate(2024, 1, 5)), "2024-01-05 00:00:00", "hit", "miss"}, "text:hit"},
      {{Value(DateTime::fromDate(2024, 1, 5)), Value(DateTime::fromDate(2024, 1, 5)), "hit", "miss"}, "text:hit"},
  };
  // The trace lists every argument with its kind, since many cases differ only in kind, such as 1
  // against "1".
  for (const Case& c : cases) {
    std::string args;
    for (const Value& a : c.args) args += describe(a) + " ";
    SCOPED_TRACE(args);
    EXPECT_EQ(describe(decode(c.args)), c.expected);
  }
  // Two arguments hold an expression and a search with no result, which must raise an error rather
  // than return null.
  const std::vector<Value> tooFew{1, 1};
  EXPECT_THROW(decode(tooFew), DatabaseError);
}

// For Thursday 2024-12-05: Q goes to 2024-10-01 because December is in the fourth quarter; D and
// DAY go back to Sunday 2024-12-01; IW and WW both reach Monday 2024-12-02, since 2024-01-01 was a
// Monday; CC goes to 2001-01-01, the first day of the 21st century.
TEST(EngineFunctions, TruncOfDates) {
  const Value d("2024-12-05 14:07:09"); // a Thursday
  struct Case {
    const char* unit;
    const char* expected;
  };
  const Case cases[] = {
      {"DD", "2024-12-05 00:00:00"},   {"dd", "2024-12-05 00:00:00"},   {"MM", "2024-12-01 00:00:00"},
      {"MON", "2024-12-01 00:00:00"},  {"YYYY", "2024-01-01 00:00:00"}, {"YY", "2024-01-01 00:00:00"},
      {"Q", "2024-10-01 00:00:00"},    {"D", "2024-12-01 00:00:00"},    {"DAY", "2024-12-01 00:00:00"},
      {"IW", "2024-12-02 00:00:00"},   {"WW", "2024-12-02 00:00:00"},   {"W", "2024-12-01 00:00:00"},
      {"HH24", "2024-12-05 14:00:00"}, {"HH", "2024-12-05 14:00:00"},   {"MI", "2024-12-05 14:07:00"},
      {"CC", "2001-01-01 00:00:00"},   {"IYYY", "2024-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(describe(trunc(d, c.unit)), std::string("date:") + c.expected);
  }
  // With no unit the time is dropped, and 23:59:59 is cut down to midnight, not rounded up.
  EXPECT_EQ(describe(trunc(d)), "date:2024-12-05 00:00:00");
  EXPECT_EQ(describe(trunc(Value(at("2024-12-05 23:59:59")))), "date:2024-12-05 00:00:00");
  // 2021-01-01 is a Friday of the last ISO week of 2020, which began on 2019-12-30
  EXPECT_EQ(describe(trunc("2021-01-01", "IYYY")), "date:2019-12-30 00:00:00");
  // A null unit gives null, while an unknown unit raises an error.
  EXPECT_EQ(describe(trunc(d, Value())), "null");
  EXPECT_THROW(trunc(d, "XX"), DatabaseError);
}

// Negative digits cut to the left of the point, so 1234.5 at -2 gives 1200, and a fractional digit
// count is cut too, so 1.9 acts as 1 and 12.7 stays 12.7; whole results come back as Integer.
TEST(EngineFunctions, TruncOfNumbers) {
  struct Case {
    Value number;
    Value digits;
    std::string expected;
  };
  const Case cases[] = {
      {12.7, 0, "int:12"},
      {-12.7, 0, "int:-12"},
      // decimal, not binary: 1.15 is 1.1499999... as a double
      {1.15, 2, "float:1.15"},
      {4.35, 2, "float:4.35"},
      {1234.5678, 2, "float:1234.56"},
      {-1234.5678, 1, "float:-1234.5"},
      {1234.5, -2, "int:1200"},
      {1234, -2, "int:1200"},
      {-1234, -2, "int:-1200"},
      {1234, 2, "int:1234"},
      {0.999, 2, "float:0.99"},
      {12.7, 1.9, "float:12.7"},
      {"12.7", 0, "int:12"},
      {Value(), 0, "null"},
      {"", 0, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.number) + " " + describe(c.digits));
    EXPECT_EQ(describe(trunc(c.number, c.digits)), c.expected);
  }
  // Cutting -0.5 gives the integer 0, not a negative zero; text that is not a number raises an
  // error.
  EXPECT_EQ(describe(trunc(Value(-0.5))), "int:0");
  EXPECT_THROW(trunc("abc"), DatabaseError);
}

// Same day of the month, or both last days, counts whole months; otherwise the day difference,
// time included, is divided by 31: 2024-02-28 against 2024-01-31 is one month and 28 - 31 = -3
// days, so 1 - 3/31.
TEST(EngineFunctions, MonthsBetween) {
  struct Case {
    const char* d1;
    const char* d2;
    double expected;
  };
  const Case cases[] = {
      {"2024-03-15", "2024-01-15", 2},
      {"2024-01-01", "2024-03-01", -2},
      // same day of the month: the time does not count
      {"2024-02-15 18:00:00", "2024-01-15 06:00:00", 1},
      // both last days of their months
      {"2024-03-31", "2024-02-29", 1},
      {"2024-02-29", "2024-01-31", 1},
      {"2023-02-28", "2022-11-30", 3},
      // otherwise the difference of days counts in 31-day months
      {"1995-02-02", "1995-01-01", 1 + 1.0 / 31},
      {"2024-03-30", "2024-02-29", 1 + 1.0 / 31},
      {"2024-02-28", "2024-01-31", 1 - 3.0 / 31},
      {"2024-01-02 12:00:00", "2024-01-01 00:00:00", 1.5 / 31},
      {"2024-01-01 00:00:00", "2024-01-02 12:00:00", -1.5 / 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.d1) + " / " + c.d2);
    const Value result = monthsBetween(c.d1, c.d2);
    // The tolerance is needed because the 31-day fractions are not exact in binary.
    ASSERT_TRUE(result.isNumber());
    EXPECT_NEAR(result.asFloat(), c.expected, 1e-12);
  }
  // A whole count keeps the Integer kind, a null date gives null, and text that is not a date
  // raises an error.
  EXPECT_EQ(describe(monthsBetween("2024-03-15", "2024-01-15")), "int:2");
  EXPECT_EQ(describe(monthsBetween(Value(), "2024-01-15")), "null");
  EXPECT_THROW(monthsBetween("15/01/2024x", "2024-01-15"), DatabaseError);
}

// A day past the end of the target month falls back to its last day, 1.9 months acts as 1, and the
// numeric text "2" counts as 2; 2024-11 plus 14 months crosses a year boundary to 2026-01.
TEST(EngineFunctions, AddMonths) {
  struct Case {
    const char* date;
    Value months;
    const char* expected;
  };
  const Case cases[] = {
      {"2024-01-31 00:00:00", 1, "2024-02-29 00:00:00"},
      {"2023-01-30 00:00:00", 1, "2023-02-28 00:00:00"},
      // a last day stays a last day
      {"2024-02-29 00:00:00", 1, "2024-03-31 00:00:00"},
      {"2023-04-30 00:00:00", 1, "2023-05-31 00:00:00"},
      {"2024-03-31 00:00:00", -1, "2024-02-29 00:00:00"},
      {"2024-01-15 10:30:45", 1, "2024-02-15 10:30:45"},
      {"2024-11-15 00:00:00", 14, "2026-01-15 00:00:00"},
      {"2024-01-15 00:00:00", -13, "2022-12-15 00:00:00"},
      {"2024-01-15 00:00:00", 1.9, "2024-02-15 00:00:00"},
      {"2024-01-15 00:00:00", "2", "2024-03-15 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " + " + describe(c.months));
    EXPECT_EQ(describe(addMonths(Value(c.date), c.months)), std::string("date:") + c.expected);
  }
  // A null on either side gives null.
  EXPECT_EQ(describe(addMonths(Value(), 1)), "null");
  EXPECT_EQ(describe(addMonths("2024-01-15", Value())), "null");
}

// The pad text is repeated and cut to fit: "x" padded left to 6 with "ab" takes five pad
// characters, "ababa", before the x. A number pads as its plain text, so 0.5 becomes ".5"; a width
// of 2.9 acts as 2.
TEST(EngineFunctions, PadCutsAndFillsByCharacter) {
  struct Case {
    bool left;
    Value text;
    Value width;
    Value pad;
    std::string expected;
  };
  const Value space(" ");
  const Case cases[] = {
      {false, "ab", 5, space, "text:ab   "},
      {true, "ab", 5, space, "text:   ab"},
      {false, "abcdef", 3, space, "text:abc"},
      {true, "abcdef", 3, space, "text:abc"},
      {true, "x", 6, "ab", "text:ababax"},
      {false, "x", 6, "ab", "text:xababa"},
      {false, "ab", 2.9, space, "text:ab"},
      {true, 5, 3, "0", "text:005"},
      {true, 0.5, 3, space, "text: .5"},
      // widths and cuts count characters, not bytes
      {false, "Ção", 5, "*", "text:Ção**"},
      {false, "TERÇA-FEIRA", 5, space, "text:TERÇA"},
      {true, "é", 4, "üa", "text:üaüé"},
      // the plant engine's nulls: '' is null, and so is a width below 1
      {false, "", 5, space, "null"},
      {false, Value(), 5, space, "null"},
      {false, "a", 0, space, "null"},
      {true, "a", -1, space, "null"},
      {false, "a", Value(), space, "null"},
      {false, "a", 3, "", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.text) + " " + describe(c.width) + " " + describe(c.pad));
    EXPECT_EQ(describe(c.left ? lpad(c.text, c.width, c.pad) : rpad(c.text, c.width, c.pad)), c.expected);
  }
}

// step skips null and '' in the joined text, yet inverse removes the oldest step of any kind, so
// each inverse matches one earlier step in order; removing a skipped value leaves the text
// unchanged.
TEST(EngineFunctions, WmConcatJoinsAndSlides) {
  WmConcat concat;
  EXPECT_EQ(describe(concat.value()), "null");
  for (const Value& v : {Value("a"), Value(), Value("b"), Value(""), Value(3)}) concat.step(v);
  EXPECT_EQ(describe(concat.value()), "text:a,b,3");
  concat.inverse(); // a
  EXPECT_EQ(describe(concat.value()), "text:b,3");
  concat.inverse(); // null
  EXPECT_EQ(describe(concat.value()), "text:b,3");
  concat.inverse(); // b
  concat.inverse(); // ''
  EXPECT_EQ(describe(concat.value()), "text:3");
  concat.inverse(); // 3
  EXPECT_EQ(describe(concat.value()), "null");
  // Once every step is removed the value is null again, and a new step starts a fresh list.
  concat.step("c");
  EXPECT_EQ(describe(concat.value()), "text:c");
}

} // namespace
} // namespace pcr1::database::engine
