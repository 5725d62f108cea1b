#include "database/DatabaseError.h"
#include "database/engine/OracleFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pcr1::database::engine {
namespace {

const NlsSettings american;                     // '.' decimal, ',' group, AMERICAN names
const NlsSettings plant = NlsSettings::plant(); // ',' decimal, '.' group, Portuguese names
const char* const kCommaDecimal = "NLS_NUMERIC_CHARACTERS=',.'";

// TO_CHAR as a statement calls it; a null result shows as "<null>".
std::string toCharText(std::vector<Value> args, const NlsSettings& session = american) {
  const Value v = toChar(args, session);
  return v.isNull() ? "<null>" : v.asText();
}

TEST(EngineToChar, NumberMasks) {
  struct Case {
    Value number;
    const char* mask;
    const char* expected;
  };
  const Case cases[] = {
      // a leading position for the sign; '9' leaves a zero integer part blank unless the
      // mask has no decimals
      {0.5, "9.99", "  .50"},
      {0, "999", "   0"},
      {0, "99.99", "   .00"},
      {0.5, "0.99", " 0.50"},
      {-0.5, "9.99", " -.50"},
      {12, "999", "  12"},
      {-12, "999", " -12"},
      {5, "0999", " 0005"},
      {5, "9099", "  005"},
      {1.5, "9.99", " 1.50"},
      // rounding half away from zero, on the decimal digits
      {2.675, "9.99", " 2.68"},
      {-2.675, "9.99", "-2.68"},
      {0.5, "999", "   1"},
      {-0.5, "999", "  -1"},
      {1234.5, "9999", " 1235"},
      // groups show only once a digit is to their left
      {123, "9,999", "   123"},
      {1234, "9,999", " 1,234"},
      {1234567, "9G999G999", " 1,234,567"},
      {-1234.567, "9,999.99", "-1,234.57"},
      {1234.5, "9G999D99", " 1,234.50"},
      // overflow: one '#' more than the mask is long
      {12345, "999", "####"},
      {12345, "9,999", "######"},
      {12345, "FM999", "####"},
      {9.999, "9.99", "#####"},
      {-1000, "999", "####"},
      // FM drops padding and the trailing zeros of 9 decimals, keeping the point
      {1.5, "FM999.99", "1.5"},
      {1, "FM999.99", "1."},
      {0, "FM999.99", "0."},
      {0.5, "FM999.99", ".5"},
      {0.5, "FM990.00", "0.50"},
      {1.5, "FM9.90", "1.50"},
      {-12, "FM999", "-12"},
      {1234.5, "fm9g999d00", "1,234.50"},
      // signs
      {12, "S999", " +12"},
      {-12, "S999", " -12"},
      {12, "999S", " 12+"},
      {-12, "999S", " 12-"},
      {12, "999MI", " 12 "},
      {-12, "999MI", " 12-"},
      {-12, "FM999MI", "12-"},
      {12, "FM999MI", "12"},
      {12, "999PR", "  12 "},
      {-12, "999PR", " <12>"},
      {12, "$999", "  $12"},
      {-12, "$9,999.99", "   -$12.00"},
      // integers beyond a double's exact range keep every digit
      {Value(1234567890123456789LL), "9999999999999999999", " 1234567890123456789"},
      // a numeric text is formatted as the number
      {"12.5", "99.99", " 12.50"},
      {12, "TM", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.asText() + " with " + c.mask);
    EXPECT_EQ(toCharText({c.number, c.mask}), c.expected);
  }
}

TEST(EngineToChar, NumberWithoutMaskIsThePlainText) {
  struct Case {
    Value number;
    const char* expected;
  };
  const Case cases[] = {
      {0.5, ".5"},
      {-0.5, "-.5"},
      {12, "12"},
      {12.0, "12"},
      {-3, "-3"},
      {0, "0"},
      {1234.25, "1234.25"},
      {0.0001, ".0001"},
      {1e20, "100000000000000000000"},
      // a decimal sum done in binary reads as the decimal the plant's NUMBER holds
      {0.1 + 0.2, ".3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(toCharText({c.number}), c.expected);
  }
  // the session's decimal character applies, as in the plant
  EXPECT_EQ(toCharText({1234.5}, plant), "1234,5");
}

TEST(EngineToChar, NumericCharactersComeFromTheArgumentOrTheSession) {
  EXPECT_EQ(toCharText({1234.5, "9G999D99", kCommaDecimal}), " 1.234,50");
  EXPECT_EQ(toCharText({1234.5, "9G999D99", "nls_numeric_characters = ',.'"}), " 1.234,50");
  EXPECT_EQ(toCharText({1234.5, "9G999D99", "NLS_NUMERIC_CHARACTERS='.,'"}, plant), " 1,234.50");
  EXPECT_EQ(toCharText({1234.5, "9G999D99"}, plant), " 1.234,50");
  EXPECT_EQ(toCharText({1234.5, "9G999D99"}), " 1,234.50");
  // ',' and '.' in the mask are literal whatever the settings say
  EXPECT_EQ(toCharText({1234.5, "9,999.99", kCommaDecimal}), " 1,234.50");
  EXPECT_EQ(toCharText({-0.5, "FM9G990D00", kCommaDecimal}), "-0,50");
}

TEST(EngineToChar, Nulls) {
  EXPECT_EQ(toCharText({Value()}), "<null>");
  EXPECT_EQ(toCharText({""}), "<null>");
  EXPECT_EQ(toCharText({12, Value()}), "<null>");
  EXPECT_EQ(toCharText({12, "999", Value()}), "<null>");
  EXPECT_EQ(toCharText({Value(), "9X9"}), "<null>");
}

TEST(EngineToChar, TextWithoutMaskIsReturned) {
  EXPECT_EQ(toCharText({"abc"}), "abc");
  EXPECT_EQ(toCharText({"12.50"}), "12.50");
}

TEST(EngineToChar, InvalidArgumentsRaiseTheEngineErrors) {
  struct Case {
    std::vector<Value> args;
    const char* error;
  };
  const Case cases[] = {
      {{12, "9.9.9"}, "ORA-01481"},
      {{12, "99X"}, "ORA-01481"},
      {{12, ",999"}, "ORA-01481"},
      {{12, "9.9G9"}, "ORA-01481"},
      {{12, "S999MI"}, "ORA-01481"},
      {{12, "9$9$9"}, "ORA-01481"},
      {{12, "FM"}, "ORA-01481"},
      {{12, "DD/MM/YYYY"}, "ORA-01481"},
      {{"abc", "999"}, "ORA-01722"},
      {{"2024-12-05", "DD/MM/YYYY 9"}, "ORA-01821"},
      {{"2024-12-05", "DD/ZZ"}, "ORA-01821"},
      {{"2024-12-05", "MONTHTH"}, "ORA-01821"},
      {{12, "XX9"}, "ORA-01481"},
      {{12, "9EEEEV"}, "ORA-01481"},
      {{"2024-12-05", "\"open"}, "ORA-01821"},
      {{12, "999", "NLS_NUMERIC_CHARACTERS=','"}, "ORA-12702"},
      {{12, "999", "NLS_NUMERIC_CHARACTERS=',,'"}, "ORA-12702"},
      {{12, "999", "NLS_NUMERIC_CHARACTERS='1.'"}, "ORA-12702"},
      {{12, "999", "NLS_SORT=BINARY"}, "ORA-12702"},
      {{"2024-12-05", "Month", "NLS_DATE_LANGUAGE=KLINGON"}, "ORA-12702"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1].asText());
    try {
      toChar(c.args, american);
      ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, 9), c.error) << e.what();
    }
  }
}

TEST(EngineToChar, DateMasks) {
  const Value thursday(DateTime::fromFields({2024, 12, 5, 14, 7, 9}));
  const Value saturday("2024-12-07 00:30:00");
  const Value march("2024-03-10 09:05:00");
  struct Case {
    Value date;
    const char* mask;
    const NlsSettings& nls;
    const char* expected;
  };
  const Case cases[] = {
      {thursday, "DD/MM/YYYY", american, "05/12/2024"},
      {thursday, "DD/MM/YYYY HH24:MI:SS", american, "05/12/2024 14:07:09"},
      {thursday, "YYYY YYY YY Y RRRR RR", american, "2024 024 24 4 2024 24"},
      {thursday, "HH:MI AM", american, "02:07 PM"},
      {thursday, "HH12 a.m.", american, "02 p.m."},
      {saturday, "HH12:MI A.M.", american, "12:30 A.M."},
      {saturday, "HH24:MI:SS", american, "00:30:00"},
      {thursday, "D DDD Q WW IW W J", american, "5 340 4 49 49 1 2460650"},
      {thursday, "SSSSS CC", american, "50829 21"},
      {thursday, "\"Dia\" DD, \"de\" YYYY.", american, "Dia 05, de 2024."},
      {thursday, "DD;MM:YY-HH", american, "05;12:24-02"},
      // names in the case the mask writes them
      {thursday, "DD-MON-RR", american, "05-DEC-24"},
      {thursday, "DD-MON-RR", plant, "05-DEZ-24"},
      {thursday, "Mon", plant, "Dez"},
      {thursday, "mon", plant, "dez"},
      {thursday, "MONTH", american, "DECEMBER "},
      {thursday, "Month", plant, "Dezembro "},
      {thursday, "FMMonth", american, "December"},
      {march, "Month/YYYY", plant, "Março    /2024"},
      {march, "FMMONTH", plant, "MARÇO"},
      {march, "FMmonth", plant, "março"},
      {thursday, "DAY", american, "THURSDAY "},
      {thursday, "Dy", american, "Thu"},
      {thursday, "DY", plant, "QUI"},
      {thursday, "Day", plant, "Quinta-Feira "},
      {saturday, "FMDay", plant, "Sábado"},
      {saturday, "DY", plant, "SÁB"},
      {saturday, "dy", plant, "sáb"},
      // FM switches padding off, and a second FM switches it back on
      {march, "FMDD/MM/YYYY HH24:MI", american, "10/3/2024 9:5"},
      {march, "FMDD/FMMM/YYYY", american, "10/03/2024"},
      {Value("2024-01-05"), "FMDD \"de\" Month \"de\" YYYY", plant, "5 de Janeiro de 2024"},
      // a date in the storage form
      {Value("2024-12-05 14:07:09"), "DD/MM/YYYY HH24:MI", american, "05/12/2024 14:07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " on " + c.date.asText());
    EXPECT_EQ(toCharText({c.date, c.mask}, c.nls), c.expected);
  }
}

TEST(EngineToChar, EveryDocumentedNumberElement) {
  const NlsSettings reais = plant;
  struct Case {
    Value number;
    const char* mask;
    const NlsSettings& nls;
    const char* expected;
  };
  const Case cases[] = {
      // B: a zero integer part prints blank, whatever zeros the mask has
      {123, "B999", american, " 123"},
      {0.5, "B0.99", american, "  .50"},
      {0, "B999", american, "    "},
      {0, "FMB999", american, "<null>"},
      // EEEE: one digit, the mask's decimals, a signed exponent
      {123456, "9.9EEEE", american, "  1.2E+05"},
      {-0.000123, "9.99EEEE", american, " -1.23E-04"},
      {1234.5, "FM9D99EEEE", plant, "1,23E+03"},
      {0, "9EEEE", american, "  0E+00"},
      // L, C and U: the session's currencies, first or last
      {1234.5, "FML9G999D00", reais, "R$1.234,50"},
      {1234.5, "FMC9G999D99", reais, "BRL1.234,5"},
      {1234.5, "FM9G999D00C", reais, "1.234,50BRL"},
      {12, "FMU99", reais, "R$12"},
      {-12, "FML99MI", reais, "R$12-"},
      {12, "FML99", american, "$12"},
      {12, "L99", american, "          $12"},
      {12, "C99", american, " USD12"},
      // V: times ten for each digit after it
      {123.45, "999V99", american, " 12345"},
      {12.345, "99V9", american, " 123"},
      // X: hexadecimal
      {255, "XXXX", american, "   FF"},
      {255, "xx", american, " ff"},
      {255, "0XXX", american, " 00FF"},
      {255, "FMXXXX", american, "FF"},
      {256, "XX", american, "###"},
      {-1, "XX", american, "###"},
      // RN: Roman numerals in fifteen positions
      {2026, "RN", american, "         MMXXVI"},
      {1994, "FMrn", american, "mcmxciv"},
      {4000, "RN", american, "###############"},
      // TME: scientific without a mask
      {1234.5, "TME", american, "1.2345E+03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " on " + c.number.asText());
    EXPECT_EQ(toCharText({c.number, c.mask}, c.nls), c.expected);
  }
  // The statement's own currency settings win over the session's.
  EXPECT_EQ(toCharText({12, "FML99", "NLS_CURRENCY='US$'"}, plant), "US$12");
  EXPECT_EQ(toCharText({12, "FMC99", "NLS_ISO_CURRENCY=AMERICA"}, plant), "USD12");
  EXPECT_EQ(toCharText({12, "FMC99", "NLS_ISO_CURRENCY='BRAZIL'"}, american), "BRL12");
}

TEST(EngineToChar, EveryDocumentedDateElementAndSuffix) {
  const Value thursday(DateTime::fromFields({2024, 12, 5, 14, 7, 9, 123}));
  struct Case {
    Value date;
    const char* mask;
    const NlsSettings& nls;
    const char* expected;
  };
  const Case cases[] = {
      // TH, SP, SPTH/THSP: English, in the element's case
      {thursday, "DDTH", american, "05TH"},
      {thursday, "ddth", american, "05th"},
      {thursday, "DdTH", american, "05th"},
      {thursday, "FMDDTH", plant, "5TH"},
      {thursday, "DDSP", plant, "FIVE"},
      {thursday, "Ddsp", american, "Five"},
      {thursday, "DDSPTH", american, "FIFTH"},
      {thursday, "ddthsp", american, "fifth"},
      {thursday, "YYYYSP", american, "TWO THOUSAND TWENTY-FOUR"},
      {thursday, "MMTH DDDTH HH24TH", american, "12TH 340TH 14TH"},
      {Value("2024-12-21 00:00:00"), "DDTH", american, "21ST"},
      {Value("2024-12-22 00:00:00"), "DDTH DDSPTH", american, "22ND TWENTY-SECOND"},
      {Value("2024-12-23 00:00:00"), "DDTH", american, "23RD"},
      {Value("2024-12-12 00:00:00"), "DDTH DDSPTH", american, "12TH TWELFTH"},
      {Value("2024-12-30 00:00:00"), "DDSPTH", american, "THIRTIETH"},
      // DS, DL and TS: the territory's short and long date and short time
      {thursday, "DS", american, "12/05/2024"},
      {thursday, "DS", plant, "05/12/2024"},
      {thursday, "DL", american, "Thursday, December 5, 2024"},
      {thursday, "DL", plant, "Quinta-Feira, 5 de Dezembro de 2024"},
      {thursday, "DS TS", american, "12/05/2024 02:07:09 PM"},
      {thursday, "TS", plant, "14:07:09"},
      // FF: fractions of a second
      {thursday, "HH24:MI:SS.FF3", american, "14:07:09.123"},
      {thursday, "SSXFF", plant, "09,123000"},
      {thursday, "SS.FF1 FF9", american, "09.1 123000000"},
      // the rest of the model
      {thursday, "AD B.C. a.d.", american, "AD A.D. a.d."},
      {thursday, "Y,YYY SYYYY SCC", american, "2,024  2024  21"},
      {thursday, "YEAR", american, "TWENTY TWENTY-FOUR"},
      {thursday, "Year", american, "Twenty Twenty-Four"},
      {Value("2005-01-01 00:00:00"), "FMSYEAR", american, "TWO THOUSAND FIVE"},
      {thursday, "RM/rm/FMRM", american, "XII /xii /XII"},
      {thursday, "IYYY IYY IY I", american, "2024 024 24 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " on " + c.date.asText());
    EXPECT_EQ(toCharText({c.date, c.mask}, c.nls), c.expected);
  }
}

TEST(EngineToChar, DateWithoutMaskUsesTheSessionFormat) {
  const Value d("2024-12-05 14:07:09");
  EXPECT_EQ(toCharText({d}), "05-DEC-24");
  EXPECT_EQ(toCharText({d}, plant), "05/12/2024");
}

TEST(EngineToChar, DateLanguageArgument) {
  const Value d("2024-12-05 14:07:09");
  EXPECT_EQ(toCharText({d, "Month DY", "NLS_DATE_LANGUAGE='BRAZILIAN PORTUGUESE'"}), "Dezembro  QUI");
  EXPECT_EQ(toCharText({d, "Month DY", "NLS_DATE_LANGUAGE = brazilian portuguese"}), "Dezembro  QUI");
  EXPECT_EQ(toCharText({d, "FMMonth DY", "NLS_DATE_LANGUAGE=AMERICAN"}, plant), "December THU");
}

} // namespace
} // namespace pcr1::database::engine
