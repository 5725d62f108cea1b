/*
 * Checks the Value type's comparisons and conversions, the DateTime parser, formatter and
 * day-count arithmetic, and the mapping from a declared column type to a FieldType. Every value is
 * built directly, with no database involved.
 */
#include "database/DateTime.h"
#include "database/Value.h"
#include "database/sqlite/SqliteColumnType.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pcr1::database;

TEST(Value, NullEqualsNullAndSortsBelowEverything) {
  const Value null;
  EXPECT_EQ(null, Value());
  // Null sorts below zero, a negative number, the empty string and an early date alike, and equals
  // none of them.
  for (const Value& v : {Value(0), Value(-5.5), Value(""), Value(DateTime::fromDate(1900, 1, 1))}) {
    EXPECT_NE(null, v);
    EXPECT_LT(null, v);
    EXPECT_GT(v, null);
  }
  EXPECT_EQ(Value(3), Value(3.0));
  EXPECT_LT(Value(2), Value(2.5));
  EXPECT_EQ(Value("12"), Value(12)) << "text that reads as a number compares as one";
}

TEST(Value, ConversionsKeepNullEmptyAndZeroApart) {
  EXPECT_TRUE(Value().isNull());
  EXPECT_FALSE(Value("").isNull());
  EXPECT_FALSE(Value(0).isNull());
  EXPECT_EQ(Value(12.0).asText(), "12");
  EXPECT_EQ(Value(12.5).asText(), "12.5");
  EXPECT_EQ(Value("2026-12-15 06:30:00").asDateTime(), DateTime::fromFields({2026, 12, 15, 6, 30, 0}));
  // The dd/mm/yyyy form is read as well and gives midnight of that day.
  EXPECT_EQ(Value("15/12/2026").asDateTime(), DateTime::fromDate(2026, 12, 15));
  // Trailing letters make the whole text no integer, rather than yielding the leading 12.
  EXPECT_THROW((void)Value("12a").asInteger(), std::exception);
}

TEST(Value, ANumberBeyondSixtyFourBitsIsNoInteger) {
  // asInteger truncates toward zero: -5.7 gives -5, not -6.
  EXPECT_EQ(Value(-5.7).asInteger(), -5);
  EXPECT_EQ(Value(9.0e18).asInteger(), 9'000'000'000'000'000'000);
  // Each of these is outside the signed 64-bit range or is NaN, so the conversion throws. The
  // 9.0e18 above still fits under the limit of about 9.22e18.
  for (const Value& v : {Value(1e300), Value(-1e19), Value(std::nan("")), Value("1e300")})
    EXPECT_THROW((void)v.asInteger(), std::exception) << v.asText();
}

TEST(DateTime, ParsesAndFormatsTheStorageAndLocalForms) {
  const auto d = DateTime::parseIso("2024-02-29 23:59:58");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->toIso(), "2024-02-29 23:59:58");
  EXPECT_EQ(d->toBr(), "29/02/2024");
  // Two seconds past 23:59:58 on a leap day roll over into March.
  EXPECT_EQ(d->addSeconds(2).toIso(), "2024-03-01 00:00:00");
  // 2023 has no 29 February, month 13 and hour 24 are out of range, and the compact and empty
  // forms are not accepted.
  for (const char* bad : {"2023-02-29 00:00:00", "2024-13-01", "2024-01-01 24:00:00", "20240101", ""})
    EXPECT_FALSE(DateTime::parseIso(bad)) << bad;
  EXPECT_FALSE(DateTime::parseBr("31/04/2024"));
  // The desktop day count: 1899-12-30 is day 0, noon is half a day.
  EXPECT_DOUBLE_EQ(DateTime::fromDate(1899, 12, 30).toDays(), 0.0);
  // The day count of 2026-12-15 is 46371, and noon adds half a day.
  EXPECT_DOUBLE_EQ(DateTime::fromFields({2026, 12, 15, 12, 0, 0}).toDays(), 46371.5);
  EXPECT_EQ(DateTime::fromDays(46371.5), DateTime::fromFields({2026, 12, 15, 12, 0, 0}));
  // dayOfWeek numbers Sunday as 1.
  EXPECT_EQ(DateTime::fromDate(2026, 12, 13).dayOfWeek(), 1) << "a Sunday";
}

TEST(ColumnTypeMapping, FollowsDeclaredPrecisionAndScale) {
  using sqlite::fieldTypeOfDeclaration;
  struct Case {
    const char* declared;
    FieldType expected;
  } cases[] = {
      {"NUMBER(12,2)", FieldType::Float}, {"NUMBER(38,1)", FieldType::Float}, {"NUMBER(1)", FieldType::Int8},
      {"NUMBER(2,0)", FieldType::Int8},   {"NUMBER(3)", FieldType::Int16},    {"NUMBER(4)", FieldType::Int16},
      {"NUMBER(5)", FieldType::Int32},    {"NUMBER(8)", FieldType::Int32},    {"NUMBER(10)", FieldType::Int64},
      {"NUMBER", FieldType::Float},       {"DATE", FieldType::DateTime},      {"VARCHAR2(60)", FieldType::Text},
      {"CLOB", FieldType::Text},          {"number(2, 1)", FieldType::Float}, {nullptr, FieldType::Unknown}};
  // A NUMBER with a nonzero scale, or with no precision at all, is Float. A whole NUMBER takes the
  // narrowest integer type for its precision: 1 and 2 give Int8, 3 and 4 give Int16, 5 and 8 give
  // Int32, and 10 gives Int64. Lower case and a space after the comma are accepted, and a null
  // declaration is Unknown.
  for (const auto& c : cases)
    EXPECT_EQ(fieldTypeOfDeclaration(c.declared), c.expected) << (c.declared ? c.declared : "(none)");
}
