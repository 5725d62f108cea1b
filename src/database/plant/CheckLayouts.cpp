/*
 * Checks each stored layout's data statement by running it the way a print would.
 * checkStoredStatements reads the layouts and fetches the sample bind values once. It rejects
 * blank text and text that is not a query. It then binds the four known parameters, opens the
 * statement and reads rows inside a per-layout transaction that it rolls back. When a statement
 * throws, failingConstruct names the cause. It looks first at constructs found in the statement's
 * tokens, then matches the engine's message against the SQLite and PostgreSQL message forms.
 * formatCheck turns each result into one report line.
 */
#include "database/plant/CheckLayouts.h"

#include "database/Query.h"
#include "database/engine/SqlTokens.h"
#include "database/engine/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

#include <fmt/format.h>

namespace pcr1::database::plant {

namespace {

// A data statement may return many rows (one label each); reading this many shows it runs.
constexpr int kRowsRead = 100;

// The label parameters a print binds, with the values of the plant's newest registration (nulls
// when there is none, and company 0).
struct SampleBinds {
  // Read once per check and shared by every layout, so all statements run against the same
  // registration.
  Value idRegistroAbate, cracha, dataAbate, empresa;
};

// Only the first row is read. Because the query sorts by descending id, that row is the newest
// registration. A null DATA_ABATE stays null, while a null CODIGO_EMPRESA becomes 0.
SampleBinds sampleBinds(Connection& c) {
  // Without a registration, the values a first print of the day would have.
  SampleBinds s{Value(0.0), Value(), Value(c.session().clock()), Value(0.0)};
  Query q(c, "SELECT ID_REGISTRO_ABATE, CRACHA, DATA_ABATE, CODIGO_EMPRESA FROM VORTA_PEC.REGISTRO_ABATE\n"
             " ORDER BY ID_REGISTRO_ABATE DESC");
  q.open();
  if (q.eof()) return s;
  s.idRegistroAbate = Value(q.field(0).asFloat());
  s.cracha = q.field(1);
  s.dataAbate = q.field(2).isNull() ? Value() : Value(q.field(2).asDateTime());
  s.empresa = Value(q.field(3).isNull() ? 0.0 : q.field(3).asFloat());
  return s;
}

// Parameter names are upper-cased before matching, so :cracha and :CRACHA bind alike. EMPRESA
// takes the registration's CODIGO_EMPRESA. Any other name gives nullopt, which the caller reports
// as an unknown parameter.
std::optional<Value> sampleFor(const SampleBinds& s, std::string_view name) {
  const std::string n = engine::utf8Upper(std::string(name));
  if (n == "ID_REGISTRO_ABATE") return s.idRegistroAbate;
  if (n == "CRACHA") return s.cracha;
  if (n == "DATA_ABATE") return s.dataAbate;
  if (n == "EMPRESA") return s.empresa;
  return std::nullopt;
}

// A round trip through long long tests for an integral value. For example, 12.0 prints as "12",
// while 12.5 fails the test and is printed by fmt as "12.5".
std::string numero(double v) {
  return v == static_cast<double>(static_cast<long long>(v)) ? std::to_string(static_cast<long long>(v))
                                                             : fmt::format("{}", v);
}

// Constructs of the plant's SQL that neither engine runs, found in the statement itself.
std::optional<std::string> unsupportedConstruct(std::string_view sql) {
  // Blank tokens are dropped, so every pattern below compares neighbouring significant tokens. For
  // example, "( + )" and "(+)" match alike. The first construct met in statement order is the one
  // returned.
  const auto tokens = engine::tokenizeSql(sql);
  std::vector<const engine::SqlToken*> sig;
  for (const auto& t : tokens)
    if (!t.blank()) sig.push_back(&t);
  for (std::size_t i = 0; i < sig.size(); ++i) {
    const auto& t = *sig[i];
    const auto* next = i + 1 < sig.size() ? sig[i + 1] : nullptr;
    if (t.is("(") && next != nullptr && next->is("+") && i + 2 < sig.size() && sig[i + 2]->is(")"))
      return "outer join written (+) (write LEFT JOIN ... ON)";
    if (t.isWord("CONNECT") && next != nullptr && next->isWord("BY")) return "hierarchical query (CONNECT BY)";
    if (t.isWord("PIVOT") || t.isWord("UNPIVOT")) return std::string(t.text) + " clause";
    if (t.isWord("MODEL") && next != nullptr && (next->isWord("DIMENSION") || next->isWord("PARTITION")))
      return "MODEL clause";
    if (t.isWord("KEEP") && next != nullptr && next->is("(")) return "aggregate KEEP (DENSE_RANK ...)";
    // The scan walks past the argument list and an optional WITHIN GROUP (...), tracking
    // parenthesis depth. Any other token at depth 0 ends the scan, so a plain LISTAGG(x) WITHIN
    // GROUP (ORDER BY x) passes. Trace of LISTAGG ( x ) WITHIN GROUP ( ORDER BY x ) OVER ( ):
    // depth goes 1, 0, then 1, 0 again, and OVER is met at 0, which is reported.
    if (t.isWord("LISTAGG")) {
      // LISTAGG(...) WITHIN GROUP (...) OVER (...)
      int depth = 0;
      for (std::size_t j = i + 1; j < sig.size(); ++j) {
        if (sig[j]->is("(")) ++depth;
        if (sig[j]->is(")")) --depth;
        if (depth == 0 && sig[j]->isWord("OVER")) return "LISTAGG as a window function (OVER)";
        if (depth == 0 && !sig[j]->is(")") && !sig[j]->isWord("WITHIN") && !sig[j]->isWord("GROUP") && !sig[j]->is("("))
          break;
      }
    }
  }
  return std::nullopt;
}

std::string upperWord(const std::string& s) { return engine::utf8Upper(s); }

} // namespace

// The order of the tests matters. Constructs found in the statement come first, ahead of the
// message. The ROWNUM test runs before the generic column test, so "no such column: ROWNUM" is not
// reported as "name ROWNUM". Window-function misuse messages map to the same ROWNUM text. Anything
// unmatched falls back to "the statement".
std::string failingConstruct(std::string_view sql, std::string_view message) {
  if (auto known = unsupportedConstruct(sql)) return *known;
  const std::string m(message);
  std::smatch g;
  // The patterns are static, so each is compiled once and reused by every call.
  static const std::regex function(R"re(no such function: ([\w$#.]+))re");
  static const std::regex serverFunction(R"re(function ([\w$#."]+)\(([^)]*)\) does not exist)re");
  static const std::regex arguments(R"re(wrong number of arguments to function ([\w$#.]+)\(\))re");
  static const std::regex column(R"re(no such column: ([\w$#."]+))re");
  static const std::regex serverColumn(R"re(column "?([\w$#.]+)"? does not exist)re");
  static const std::regex table(R"re(no such table: ([\w$#."]+))re");
  static const std::regex serverTable(R"re(relation "([\w$#.]+)" does not exist)re");
  static const std::regex syntax(R"re(near "([^"]*)": syntax error)re");
  static const std::regex serverSyntax(R"re(syntax error at or near "([^"]*)")re");
  static const std::regex serverOperator(R"re(operator does not exist: ([^\n]+))re");
  static const std::regex window(R"re(misuse of window function|window functions are not allowed in WHERE)re");
  // g holds the captures of the last search that matched, so the ROWNUM comparison reads whichever
  // column pattern succeeded.
  if (std::regex_search(m, g, window) ||
      ((std::regex_search(m, g, column) || std::regex_search(m, g, serverColumn)) && upperWord(g[1].str()) == "ROWNUM"))
    return "ROWNUM outside a condition \"ROWNUM <= n\" (or < n, = 1) of a WHERE without OR";
  if (std::regex_search(m, g, function)) return "function " + upperWord(g[1].str());
  if (std::regex_search(m, g, serverFunction)) return fmt::format("function {}({})", upperWord(g[1].str()), g[2].str());
  if (std::regex_search(m, g, arguments)) return "function " + upperWord(g[1].str()) + " with these arguments";
  if (std::regex_search(m, g, serverOperator)) return "operator " + g[1].str();
  if (std::regex_search(m, g, table) || std::regex_search(m, g, serverTable))
    return "table or view " + upperWord(g[1].str());
  if (std::regex_search(m, g, column) || std::regex_search(m, g, serverColumn)) return "name " + upperWord(g[1].str());
  if (std::regex_search(m, g, syntax) || std::regex_search(m, g, serverSyntax))
    return g[1].str().empty() ? std::string("syntax at the end of the statement") : "syntax near " + g[1].str();
  return "the statement";
}

// Layouts whose id is not in `only` are skipped by exact equality. A requested id with no layout
// gives no line at all.
std::vector<StoredStatementCheck> checkStoredStatements(Connection& c, const std::vector<double>& only) {
  std::vector<StoredStatementCheck> out;
  struct Layout {
    double id;
    std::string descricao, sql;
  };
  std::vector<Layout> layouts;
  {
    // The listing query sits in its own block, so it is finished before any layout's statement
    // runs.
    Query q(c, "SELECT ID_LAYOUT_EXP, DESCRICAO, SQL FROM VORTA_VEN.LAYOUT_EXP ORDER BY ID_LAYOUT_EXP");
    for (q.open(); !q.eof(); q.next()) {
      const double id = q.field(0).asFloat();
      if (!only.empty() && std::find(only.begin(), only.end(), id) == only.end()) continue;
      layouts.push_back({id, q.field(1).asText(), q.field(2).asText()});
    }
  }
  const SampleBinds binds = sampleBinds(c);
  for (const auto& l : layouts) {
    StoredStatementCheck check;
    // The layout has a label such as "layout 12" or "layout 12 (Etiqueta de couro)", with the part
    // in brackets only when DESCRICAO is non-empty.
    check.what = l.descricao.empty() ? fmt::format("layout {}", numero(l.id))
                                     : fmt::format("layout {} ({})", numero(l.id), l.descricao);
    // Text made only of spaces and control characters counts as empty, and so does a zero-length
    // string.
    if (std::all_of(l.sql.begin(), l.sql.end(), [](unsigned char ch) { return ch <= ' '; })) {
      check.construct = "no data statement";
      check.message = "SQL of the layout is empty";
      out.push_back(std::move(check));
      continue;
    }
    const auto tokens = engine::tokenizeSql(l.sql);
    // Opening parentheses are skipped, so "(SELECT ...)" and "WITH ..." pass. An UPDATE is refused
    // before anything runs.
    const auto first =
        std::find_if(tokens.begin(), tokens.end(), [](const auto& t) { return !t.blank() && !t.is("("); });
    if (first == tokens.end() || !(first->isWord("SELECT") || first->isWord("WITH"))) {
      check.construct = "a statement that is not a query";
      check.message = "a layout's data statement must be one SELECT";
      out.push_back(std::move(check));
      continue;
    }
    try {
      // Each layout gets its own transaction. It is rolled back explicitly both after a successful
      // read and after unknown parameters are found.
      Transaction transaction(c);
      Query q(c, l.sql);
      std::vector<std::string> unknown;
      for (const auto& name : q.parameterNames()) {
        if (auto v = sampleFor(binds, name))
          q.bind(name, *v);
        else
          unknown.push_back(":" + name);
      }
      // If any parameter is unknown, the statement is never opened. All the unknown names are
      // listed, joined with ", ", for example "parameter :LOTE, :X".
      if (!unknown.empty()) {
        std::string list;
        for (const auto& u : unknown) list += (list.empty() ? "" : ", ") + u;
        check.construct = "parameter " + list;
        check.message = "a print binds only :ID_REGISTRO_ABATE, :CRACHA, :DATA_ABATE and :EMPRESA";
      } else {
        q.open();
        for (int row = 0; row < kRowsRead && !q.eof(); ++row) q.next();
        check.ok = true;
      }
      transaction.rollback();
    } catch (const std::exception& e) {
      // The engine's message is kept as it is, and failingConstruct derives the construct from it
      // and from the statement.
      check.message = e.what();
      check.construct = failingConstruct(l.sql, check.message);
    }
    out.push_back(std::move(check));
  }
  return out;
}

// Newlines in the message become spaces so each check stays on one report line. The "ok" and
// "FAILS" prefixes are padded to the same width.
std::string formatCheck(const StoredStatementCheck& check) {
  if (check.ok) return fmt::format("ok      {}", check.what);
  std::string message = check.message;
  std::replace(message.begin(), message.end(), '\n', ' ');
  return fmt::format("FAILS   {}: {}: {}", check.what, check.construct, message);
}

} // namespace pcr1::database::plant
