// The syntax half of the conformance table: constructs of the plant engine's SQL that the
// dialect translation maps onto each engine. Every row is a whole data statement of a stored
// layout; the expected text is what the layout prints for its column V.

#include "database/ConformanceRow.h"

#include <array>

namespace pcr1::test {

namespace {

// Three rows, out of order, without an alias (the plant's engine needs none).
#define TRES_LINHAS "(SELECT 3 AS N FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL)"
// Four rows in which key 1 repeats and key 3's only text is NULL, so the LISTAGG rows can test
// ordering ties and the skipping of NULL. Traced: ORDER BY K DESC, S reads (3,NULL), (2,c), (1,a),
// (1,b); NULL is left out, giving "c; a; b". Grouped by K with ORDER BY S DESC, key 1 gives "b+a",
// key 2 "c" and key 3 NULL; MAX compares text, and "c" sorts after "b+a". Filtering K = 3 leaves
// only NULL, so V is NULL and the expected text is empty.
#define CHAVES                                                                                                         \
  "(SELECT 1 AS K, 'b' AS S FROM DUAL UNION ALL SELECT 2, 'c' FROM DUAL UNION ALL SELECT 1, 'a' FROM DUAL "            \
  "UNION ALL SELECT 3, NULL FROM DUAL)"

// Source for the datetime literal rows. These rows expect a bare DATE to print as DD/MM/YYYY, a
// TIMESTAMP to print with its time, and DATE '2024-01-31' to equal the TIMESTAMP at midnight of
// that day. Subtracting two dates gives whole days: 2024 is a leap year, so 25 December is day 360
// and 1 January is day 1, which gives 359.
constexpr std::string_view kLiterals = "SQL reference, Literals: datetime literals";
// Source for the date arithmetic rows, where a number added to a date counts days and fractions of
// a day. Traced: 2/24 adds two hours (02:00); 23:30 plus 1/48, thirty minutes, crosses into
// 01/02/2024 00:00; 1 March 2024 minus 1/24 goes back to 29 February 23:00, while 28 February 2023
// plus 1 is 1 March because 2023 has no 29th. A timestamp minus a date also gives days: 18:00 is
// 0.75 of a day, and times 24 that is 18.
constexpr std::string_view kDateArithmetic = "SQL reference, Datetime/interval arithmetic";
// Source for the ROWNUM rows. ROWNUM numbers rows as they pass the WHERE, before any ORDER BY of
// the same block, so a sort applies first only when it sits inside an inline view. Hence ROWNUM =
// 2 and ROWNUM < 1 match nothing (count 0): the first row, numbered 1, is rejected, so no row is
// ever numbered 2. Without the inner sort, ROWNUM <= 2 keeps the first two rows read, 3 and 1, so
// MAX is 3.
constexpr std::string_view kPseudo = "SQL reference, Pseudocolumns: ROWNUM";
// Source for the NULL rows: the empty text is NULL, and concatenation skips NULL operands. Hence
// '' = '' is unknown and counts 0 rows, LENGTH('') is NULL and prints empty, COALESCE('', 'vazio')
// falls through to 'vazio', and NULLIF('a', '') gives 'a' because a comparison with NULL is never
// equal. The rows using :EMPRESA expect it to be bound as 1: "n1" in this group and 0.5 in the
// division rows.
constexpr std::string_view kNulls = "SQL reference, Nulls: nulls in SQL functions and with the concatenation operator";
// Source for the division rows: / never truncates. Traced: 10 / 4 * 2 is 2.5 times 2, so 5, where
// whole-number division would give 4; SUM(N) / 4 over 3, 1 and 2 is 6 / 4 = 1.5; MAX(N) / COUNT(*)
// is 3 / 3 = 1; only TRUNC(7/2) yields 3. A result with no fraction prints with no decimal point,
// so 8/2 prints 4.
constexpr std::string_view kArithmetic = "SQL reference, Arithmetic operators and NUMBER data type";
constexpr std::string_view kSelect = "SQL reference, SELECT: subquery factoring, inline views and set operators";

// Each row's statement yields a single row with a column V, and expected is the text printed for
// it, empty for NULL. The CAST rows round to the target scale, half away from zero: 15.195 to
// NUMBER(5,2) is 15.20, 2.5 to INTEGER is 3 and -2.5 is -3, and a negative scale rounds to the
// left of the point, so 1234.5 to NUMBER(6,-2) is 1200. CHAR(4) pads 'ab' with two blanks. TRIM
// that removes every character, or that has a NULL trim character, gives NULL; TRIM(0 FROM 1200)
// trims the text '1200' to '12'.
constexpr std::array kRows = {
    // DATE and TIMESTAMP literals.
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2024-01-31', 'DD/MM/YYYY') AS V FROM DUAL", "31/01/2024", kLiterals},
    ConformanceRow{"syntax", "SELECT TO_CHAR(TIMESTAMP '2024-01-31 13:45:10', 'DD/MM/YYYY HH24:MI:SS') AS V FROM DUAL",
                   "31/01/2024 13:45:10", kLiterals},
    ConformanceRow{"syntax", "SELECT DATE '2024-02-29' AS V FROM DUAL", "29/02/2024", kLiterals},
    ConformanceRow{"syntax", "SELECT TIMESTAMP '2024-01-31 13:45:10' AS V FROM DUAL", "31/01/2024 13:45:10", kLiterals},
    ConformanceRow{"syntax",
                   "SELECT CASE WHEN DATE '2024-01-31' = TIMESTAMP '2024-01-31 00:00:00' THEN 'igual' ELSE 'outro' END "
                   "AS V FROM DUAL",
                   "igual", kLiterals},
    ConformanceRow{"syntax", "SELECT date '2024-12-25' - date '2024-01-01' AS V FROM DUAL", "359", kLiterals},

    // Date arithmetic in days and fractions of a day, across month and year ends.
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2024-01-31' + 1, 'DD/MM/YYYY') AS V FROM DUAL", "01/02/2024",
                   kDateArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2024-02-28' + 1, 'DD/MM/YYYY') AS V FROM DUAL", "29/02/2024",
                   kDateArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2023-02-28' + 1, 'DD/MM/YYYY') AS V FROM DUAL", "01/03/2023",
                   kDateArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2024-03-01' - 1, 'DD/MM/YYYY') AS V FROM DUAL", "29/02/2024",
                   kDateArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2023-12-31' + 1, 'DD/MM/YYYY') AS V FROM DUAL", "01/01/2024",
                   kDateArithmetic},
    ConformanceRow{"syntax", "SELECT DATE '2024-03-10' - DATE '2024-02-28' AS V FROM DUAL", "11", kDateArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2024-01-31' + 2/24, 'DD/MM/YYYY HH24:MI') AS V FROM DUAL",
                   "31/01/2024 02:00", kDateArithmetic},
    ConformanceRow{"syntax",
                   "SELECT TO_CHAR(TIMESTAMP '2024-01-31 23:30:00' + 1/48, 'DD/MM/YYYY HH24:MI') AS V FROM DUAL",
                   "01/02/2024 00:00", kDateArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(DATE '2024-03-01' - 1/24, 'DD/MM/YYYY HH24:MI') AS V FROM DUAL",
                   "29/02/2024 23:00", kDateArithmetic},
    ConformanceRow{"syntax", "SELECT (TIMESTAMP '2024-01-01 18:00:00' - DATE '2024-01-01') * 24 AS V FROM DUAL", "18",
                   kDateArithmetic},

    // SYSDATE, SYSTIMESTAMP and USER without parentheses.
    ConformanceRow{"syntax", "SELECT CASE WHEN SYSDATE > DATE '2020-01-01' THEN 'ok' END AS V FROM DUAL", "ok",
                   "SQL reference, Functions: SYSDATE"},
    ConformanceRow{"syntax", "SELECT CASE WHEN SYSDATE - SYSDATE = 0 THEN 'ok' END AS V FROM DUAL", "ok",
                   "SQL reference, Functions: SYSDATE"},
    ConformanceRow{"syntax", "SELECT CASE WHEN SYSTIMESTAMP > DATE '2020-01-01' THEN 'ok' END AS V FROM DUAL", "ok",
                   "SQL reference, Functions: SYSTIMESTAMP"},
    ConformanceRow{"syntax", "SELECT USER AS V FROM DUAL", "TESTE", "SQL reference, Functions: USER"},

    // ROWNUM: in WHERE (top-N included), in the select list.
    ConformanceRow{"syntax", "SELECT V FROM (SELECT N AS V FROM " TRES_LINHAS " ORDER BY N DESC) WHERE ROWNUM = 1", "3",
                   kPseudo},
    ConformanceRow{"syntax", "SELECT V FROM (SELECT N AS V FROM " TRES_LINHAS " ORDER BY N) WHERE ROWNUM <= 1", "1",
                   kPseudo},
    ConformanceRow{"syntax",
                   "SELECT MAX(V) AS V FROM (SELECT N AS V FROM " TRES_LINHAS " ORDER BY N) WHERE ROWNUM <= 2", "2",
                   kPseudo},
    ConformanceRow{"syntax", "SELECT COUNT(*) AS V FROM " TRES_LINHAS " WHERE ROWNUM <= 2", "2", kPseudo},
    ConformanceRow{"syntax", "SELECT COUNT(*) AS V FROM " TRES_LINHAS " WHERE ROWNUM < 1", "0", kPseudo},
    ConformanceRow{"syntax", "SELECT COUNT(*) AS V FROM " TRES_LINHAS " WHERE ROWNUM = 2", "0", kPseudo},
    ConformanceRow{"syntax", "SELECT COUNT(*) AS V FROM " TRES_LINHAS " T WHERE T.N > 1 AND ROWNUM <= 5", "2", kPseudo},
    ConformanceRow{"syntax", "SELECT COUNT(*) AS V FROM " TRES_LINHAS " T WHERE 3 >= ROWNUM AND T.N BETWEEN 1 AND 2",
                   "2", kPseudo},
    // Rows are numbered before the block sorts them: the first two read are 3 and 1.
    ConformanceRow{"syntax",
                   "SELECT MAX(V) AS V FROM (SELECT N AS V FROM " TRES_LINHAS " WHERE ROWNUM <= 2 ORDER BY N)", "3",
                   kPseudo},
    ConformanceRow{"syntax", "SELECT MAX(R) AS V FROM (SELECT ROWNUM AS R FROM " TRES_LINHAS ")", "3", kPseudo},
    ConformanceRow{"syntax", "WITH T AS " TRES_LINHAS " SELECT N AS V FROM T WHERE ROWNUM = 1", "3", kPseudo},
    ConformanceRow{"syntax", "SELECT ROWNUM AS V FROM DUAL", "1", kPseudo},
    ConformanceRow{"syntax",
                   "SELECT V FROM (SELECT 'a' AS V FROM DUAL WHERE ROWNUM = 1 UNION ALL SELECT 'b' FROM DUAL) "
                   "WHERE V = 'a'",
                   "a", kPseudo},

    // Inline views without an alias; MINUS.
    ConformanceRow{"syntax", "SELECT V FROM (SELECT 'a' AS V FROM DUAL)", "a", kSelect},
    ConformanceRow{"syntax", "SELECT V || W AS V FROM (SELECT 'a' AS V FROM DUAL), (SELECT 'b' AS W FROM DUAL)", "ab",
                   kSelect},
    ConformanceRow{
        "syntax",
        "SELECT COUNT(*) AS V FROM (SELECT 1 AS N FROM DUAL UNION SELECT 2 FROM DUAL MINUS SELECT 2 FROM DUAL)", "1",
        kSelect},

    // EXTRACT.
    ConformanceRow{"syntax", "SELECT EXTRACT(YEAR FROM DATE '2024-02-29') AS V FROM DUAL", "2024",
                   "SQL reference, Functions: EXTRACT (datetime)"},
    ConformanceRow{"syntax", "SELECT EXTRACT(MONTH FROM DATE '2024-02-29') AS V FROM DUAL", "2",
                   "SQL reference, Functions: EXTRACT (datetime)"},
    ConformanceRow{"syntax", "SELECT EXTRACT(DAY FROM DATE '2024-02-29' + 1) AS V FROM DUAL", "1",
                   "SQL reference, Functions: EXTRACT (datetime)"},
    ConformanceRow{"syntax", "SELECT EXTRACT(HOUR FROM TIMESTAMP '2024-01-31 13:45:10') AS V FROM DUAL", "13",
                   "SQL reference, Functions: EXTRACT (datetime)"},
    ConformanceRow{"syntax", "SELECT EXTRACT(MINUTE FROM TIMESTAMP '2024-01-31 13:45:10') AS V FROM DUAL", "45",
                   "SQL reference, Functions: EXTRACT (datetime)"},
    ConformanceRow{"syntax", "SELECT EXTRACT(SECOND FROM TIMESTAMP '2024-01-31 13:45:10') AS V FROM DUAL", "10",
                   "SQL reference, Functions: EXTRACT (datetime)"},
    ConformanceRow{"syntax", "SELECT EXTRACT(YEAR FROM CAST(NULL AS DATE)) AS V FROM DUAL", "",
                   "SQL reference, Functions: EXTRACT (datetime)"},

    // TRIM with LEADING, TRAILING, BOTH and FROM.
    ConformanceRow{"syntax", "SELECT TRIM(LEADING '0' FROM '00120') AS V FROM DUAL", "120",
                   "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT TRIM(TRAILING '0' FROM '00120') AS V FROM DUAL", "0012",
                   "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT TRIM(BOTH 'x' FROM 'xxaxx') AS V FROM DUAL", "a",
                   "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT TRIM('x' FROM 'xxaxx') AS V FROM DUAL", "a", "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT TRIM(0 FROM 1200) AS V FROM DUAL", "12", "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT '[' || TRIM(LEADING FROM '  a  ') || ']' AS V FROM DUAL", "[a  ]",
                   "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT TRIM('x' FROM 'xxx') AS V FROM DUAL", "", "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT TRIM(LEADING ' ' FROM NULL) AS V FROM DUAL", "", "SQL reference, Functions: TRIM"},
    ConformanceRow{"syntax", "SELECT TRIM('' FROM 'abc') AS V FROM DUAL", "", "SQL reference, Functions: TRIM"},

    // LISTAGG ... WITHIN GROUP.
    ConformanceRow{"syntax", "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY N) AS V FROM " TRES_LINHAS, "1,2,3",
                   "SQL reference, Functions: LISTAGG"},
    ConformanceRow{"syntax", "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY N DESC) AS V FROM " TRES_LINHAS, "3,2,1",
                   "SQL reference, Functions: LISTAGG"},
    ConformanceRow{"syntax", "SELECT LISTAGG(N) WITHIN GROUP (ORDER BY N) AS V FROM " TRES_LINHAS, "123",
                   "SQL reference, Functions: LISTAGG"},
    ConformanceRow{"syntax", "SELECT LISTAGG(S, '; ') WITHIN GROUP (ORDER BY K DESC, S) AS V FROM " CHAVES, "c; a; b",
                   "SQL reference, Functions: LISTAGG"},
    ConformanceRow{"syntax", "SELECT LISTAGG(S, '-') WITHIN GROUP (ORDER BY S) AS V FROM " CHAVES " WHERE K = 1", "a-b",
                   "SQL reference, Functions: LISTAGG"},
    ConformanceRow{"syntax", "SELECT LISTAGG(S, '-') WITHIN GROUP (ORDER BY S) AS V FROM " CHAVES " WHERE K = 3", "",
                   "SQL reference, Functions: LISTAGG"},
    ConformanceRow{"syntax",
                   "SELECT MAX(V) AS V FROM (SELECT K, LISTAGG(S, '+') WITHIN GROUP (ORDER BY S DESC) AS V FROM " CHAVES
                   " GROUP BY K)",
                   "c", "SQL reference, Functions: LISTAGG"},

    // CAST to the plant's types, the scale honoured.
    ConformanceRow{"syntax", "SELECT CAST(15.193 AS NUMBER(5,2)) AS V FROM DUAL", "15.19",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT TO_CHAR(CAST(15.195 AS NUMBER(5,2)), 'FM990.00') AS V FROM DUAL", "15.20",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST(1234.5 AS NUMBER(6,-2)) AS V FROM DUAL", "1200",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST(2.5 AS INTEGER) AS V FROM DUAL", "3", "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST(-2.5 AS NUMBER(3)) AS V FROM DUAL", "-3", "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST(3.14159 AS NUMBER) AS V FROM DUAL", "3.14159",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST(NULL AS NUMBER(5,2)) AS V FROM DUAL", "", "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST('abcdef' AS VARCHAR2(3)) AS V FROM DUAL", "abc",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST(7 AS VARCHAR2(5)) || 'x' AS V FROM DUAL", "7x",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT CAST('ab' AS CHAR(4)) || '|' AS V FROM DUAL", "ab  |",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax", "SELECT TO_CHAR(CAST('31/01/2024' AS DATE), 'DD/MM/YYYY') AS V FROM DUAL", "31/01/2024",
                   "SQL reference, Functions: CAST"},
    ConformanceRow{"syntax",
                   "SELECT TO_CHAR(CAST(TIMESTAMP '2024-01-31 12:30:40' AS DATE), 'DD/MM/YYYY HH24:MI:SS') AS V "
                   "FROM DUAL",
                   "31/01/2024 12:30:40", "SQL reference, Functions: CAST"},

    // Division is never whole-number division.
    ConformanceRow{"syntax", "SELECT 7/2 AS V FROM DUAL", "3.5", kArithmetic},
    ConformanceRow{"syntax", "SELECT 1/4 AS V FROM DUAL", "0.25", kArithmetic},
    ConformanceRow{"syntax", "SELECT 46 / 4 AS V FROM DUAL", "11.5", kArithmetic},
    ConformanceRow{"syntax", "SELECT -7/2 AS V FROM DUAL", "-3.5", kArithmetic},
    ConformanceRow{"syntax", "SELECT 7/-2 AS V FROM DUAL", "-3.5", kArithmetic},
    ConformanceRow{"syntax", "SELECT 8/2 AS V FROM DUAL", "4", kArithmetic},
    ConformanceRow{"syntax", "SELECT 10 / 4 * 2 AS V FROM DUAL", "5", kArithmetic},
    ConformanceRow{"syntax", "SELECT TRUNC(7/2) AS V FROM DUAL", "3", kArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(2/3, 'FM0.0000') AS V FROM DUAL", "0.6667", kArithmetic},
    ConformanceRow{"syntax", "SELECT MAX(N) / COUNT(*) AS V FROM " TRES_LINHAS, "1", kArithmetic},
    ConformanceRow{"syntax", "SELECT SUM(N) / 4 AS V FROM " TRES_LINHAS, "1.5", kArithmetic},
    ConformanceRow{"syntax", "SELECT TO_CHAR(:EMPRESA / 2, 'FM0.0') AS V FROM DUAL", "0.5", kArithmetic},

    // The empty text is NULL.
    ConformanceRow{"syntax", "SELECT CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END AS V FROM DUAL", "nulo", kNulls},
    ConformanceRow{"syntax", "SELECT 'ab' || NULL AS V FROM DUAL", "ab", kNulls},
    ConformanceRow{"syntax", "SELECT NULL || 'ab' || '' AS V FROM DUAL", "ab", kNulls},
    ConformanceRow{"syntax", "SELECT '' || NULL AS V FROM DUAL", "", kNulls},
    ConformanceRow{"syntax", "SELECT LENGTH('') AS V FROM DUAL", "", kNulls},
    ConformanceRow{"syntax", "SELECT COALESCE('', 'vazio') AS V FROM DUAL", "vazio", kNulls},
    ConformanceRow{"syntax", "SELECT CASE WHEN 'a' || '' = 'a' THEN 'igual' END AS V FROM DUAL", "igual", kNulls},
    ConformanceRow{"syntax", "SELECT COUNT(*) AS V FROM DUAL WHERE '' = ''", "0", kNulls},
    ConformanceRow{"syntax", "SELECT 'x' || 1 || 'y' AS V FROM DUAL", "x1y", kNulls},
    ConformanceRow{"syntax", "SELECT 'a' || CAST(NULL AS VARCHAR2(10)) || 'b' AS V FROM DUAL", "ab", kNulls},
    ConformanceRow{"syntax", "SELECT NULLIF('a', '') AS V FROM DUAL", "a", kNulls},
    ConformanceRow{"syntax", "SELECT 'n' || TO_CHAR(:EMPRESA) || '' AS V FROM DUAL", "n1", kNulls},

    // Literals, quoted names and comments are never read as syntax.
    ConformanceRow{"syntax", "SELECT 'it''s -- ROWNUM / 2' AS V FROM DUAL", "it's -- ROWNUM / 2", kSelect},
    ConformanceRow{"syntax", "SELECT /* ROWNUM <= 0, '' */ 'a' || 'b' AS V FROM DUAL -- WHERE ROWNUM = 2", "ab",
                   kSelect},
    ConformanceRow{"syntax", "SELECT \"V\" FROM (SELECT 'q' AS \"V\" FROM DUAL)", "q", kSelect},
    ConformanceRow{"syntax", "SELECT 'DATE ''2024-01-01''' AS V FROM DUAL", "DATE '2024-01-01'", kSelect},
};

#undef TRES_LINHAS
#undef CHAVES

} // namespace

// The span views kRows, a static array of string literals, so it stays valid for the whole run and
// callers may keep it; its size is the number of rows above.
std::span<const ConformanceRow> syntaxRows() { return kRows; }

} // namespace pcr1::test
