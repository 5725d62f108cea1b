/*
 * Rewrites a statement written in the plant's SQL dialect into text that the embedded SQLite
 * engine or the server engine accepts. translatePlantSql tokenizes the statement and passes the
 * tokens to a Translator. Its level() splits a range at top-level set operators and turns each
 * block's ROWNUM condition into a LIMIT. When the block sorts or aggregates, the limit goes into
 * an inline view that replaces the block's single FROM item. emit() walks the remaining tokens,
 * recursing into every parenthesis through level() and rewriting keywords and calls through
 * word(). For the server, a second pass over the translated text rewrites || chains.
 */
#include "database/engine/PlantDialect.h"

#include "database/engine/OperatorChains.h"
#include "database/engine/SqlTokens.h"

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace pcr1::database::engine {

namespace {

using Tokens = std::vector<SqlToken>;

// Only Word tokens can match; each candidate is compared with sameWord, so a quoted identifier or
// a string spelling a keyword is never taken for one.
bool isAnyWord(const SqlToken& t, std::initializer_list<std::string_view> words) {
  if (t.kind != TokenKind::Word) return false;
  for (const auto w : words)
    if (sameWord(t.text, w)) return true;
  return false;
}

// MINUS is listed so level() can split at it; level() then writes it out as EXCEPT.
bool isSetOperator(const SqlToken& t) { return isAnyWord(t, {"UNION", "INTERSECT", "EXCEPT", "MINUS"}); }

// Words after an inline view that are not its alias.
bool endsFromItem(const SqlToken& t) {
  return isAnyWord(t, {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "EXCEPT", "MINUS", "JOIN",
                       "LEFT",  "RIGHT", "INNER", "FULL",   "CROSS", "NATURAL",   "ON",     "USING", "CONNECT",
                       "START", "FOR",   "LIMIT", "OFFSET", "FETCH", "WINDOW",    "OUTER"});
}

// A "/" is treated as division only after one of these tokens, which mark the end of an operand: a
// word, a literal, a parameter or a closing parenthesis.
bool endsOperand(const SqlToken& t) {
  return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted || t.kind == TokenKind::Number ||
         t.kind == TokenKind::String || t.kind == TokenKind::Parameter || t.is(")");
}

// Strips the first and last character, the quotes; a text shorter than two characters gives an
// empty view.
std::string_view unquote(std::string_view literal) {
  return literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string_view();
}

// The embedded engine's stored form of a date literal's text, or nothing when it is not one.
std::optional<std::string> storedDate(std::string_view text, bool timestamp) {
  // Returns -1 when the field runs past the text or holds a non-digit, so the range checks that
  // follow also reject malformed text.
  auto digits = [&](std::size_t at, std::size_t n) {
    if (at + n > text.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  // The fields are read before the length test; this is harmless because digits() bounds-checks
  // itself and returns -1.
  const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || y < 1 || m < 1 || m > 12 || d < 1 || d > 31)
    return std::nullopt;
  // February allows 29 here; the leap test on the next lines rejects its 29th in common years.
  static constexpr std::array<int, 12> days = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: years divisible by 4 are leap, except century years not divisible by 400.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > days[static_cast<std::size_t>(m - 1)] || (m == 2 && d == 29 && !leap)) return std::nullopt;
  int hh = 0, mi = 0, ss = 0;
  if (text.size() > 10) {
    // A DATE literal may carry no time part, and a TIMESTAMP's time must follow a single space.
    if (!timestamp || text[10] != ' ') return std::nullopt;
    hh = digits(11, 2);
    mi = digits(14, 2);
    // With exactly 16 characters ("… HH:MM") the seconds are taken as 0.
    ss = text.size() >= 19 ? digits(17, 2) : 0;
    if (text.size() < 16 || text[13] != ':' || hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59)
      return std::nullopt;
    // After the minutes, only ":SS" may follow, so a text of 17 or 18 characters is rejected.
    if (text.size() > 16 && (text.size() < 19 || text[16] != ':')) return std::nullopt;
    if (text.size() > 19) {
      // A fractional part must be all digits after a point; it is accepted but left out of the
      // result.
      if (text[19] != '.') return std::nullopt;
      for (std::size_t i = 20; i < text.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return std::nullopt;
    }
  }
  // The result always carries seconds and is quoted, so a ten-character DATE literal becomes that
  // day followed by 00:00:00 as a string literal.
  return fmt::format("'{:04}-{:02}-{:02} {:02}:{:02}:{:02}'", y, m, d, hh, mi, ss);
}

// Holds a reference to the token vector plus an alias counter, and builds output text by index
// ranges [b, e) into that vector; the tokens must outlive it.
class Translator {
public:
  Translator(const Tokens& tokens, TargetEngine engine) : t_(tokens), engine_(engine) {}

  // The whole statement is translated as one level, so a top-level UNION of blocks is handled like
  // one in parentheses.
  std::string all() { return level(0, t_.size(), false); }

private:
  bool server() const { return engine_ == TargetEngine::Server; }

  // The index of the ")" closing the "(" at i; the end when unbalanced.
  std::size_t match(std::size_t i, std::size_t end) const {
    int depth = 0;
    for (std::size_t j = i; j < end; ++j) {
      if (t_[j].is("(")) ++depth;
      if (t_[j].is(")") && --depth == 0) return j;
    }
    return end;
  }
  // The index after the token at i, or after the parenthesised group it opens.
  std::size_t skip(std::size_t i, std::size_t end) const {
    if (!t_[i].is("(")) return i + 1;
    const std::size_t close = match(i, end);
    return close < end ? close + 1 : end;
  }
  // The first non-blank index at or after i, or end when only blanks remain.
  std::size_t next(std::size_t i, std::size_t end) const {
    while (i < end && t_[i].blank()) ++i;
    return i;
  }
  // Looks back from i to the nearest non-blank token above begin.
  std::optional<std::size_t> previous(std::size_t i, std::size_t begin) const {
    while (i > begin) {
      --i;
      if (!t_[i].blank()) return i;
    }
    return std::nullopt;
  }
  // Top-level positions of a word or symbol in [b, e).
  std::vector<std::size_t> topLevel(std::size_t b, std::size_t e, auto&& wanted) const {
    std::vector<std::size_t> out;
    for (std::size_t i = b; i < e; i = skip(i, e))
      if (wanted(t_[i])) out.push_back(i);
    return out;
  }

  // What a query block's "ROWNUM <= n" becomes: the tokens to leave out and the row limit.
  struct RowLimit {
    std::size_t dropFrom = 0, dropTo = 0; // [dropFrom, dropTo)
    std::string limit;
    // When the block sorts, groups or aggregates, the plant's engine numbers its rows before
    // that: its one FROM item, filtered and limited, becomes an inline view under the item's
    // name, [itemFrom, whereEnd) being the FROM item and the WHERE.
    bool wrap = false;
    // where is the index of the WHERE token; itemFrom is the first token after FROM.
    std::size_t itemFrom = 0, where = 0, whereEnd = 0;
    std::string itemName;
  };

  // A conjunct qualifies only as exactly three non-blank tokens: ROWNUM, a symbol and a number or
  // parameter, in either order. The result is the row count as text.
  std::optional<std::string> limitOf(std::size_t b, std::size_t e) {
    std::vector<std::size_t> sig;
    for (std::size_t i = b; i < e; ++i)
      if (!t_[i].blank()) sig.push_back(i);
    if (sig.size() != 3) return std::nullopt;
    const SqlToken *rownum = nullptr, *value = nullptr;
    std::string_view op = t_[sig[1]].text;
    if (t_[sig[0]].isWord("ROWNUM")) {
      rownum = &t_[sig[0]];
      value = &t_[sig[2]];
    } else if (t_[sig[2]].isWord("ROWNUM")) {
      rownum = &t_[sig[2]];
      value = &t_[sig[0]];
      // The comparison is mirrored, so "5 > ROWNUM" reads as "ROWNUM < 5"; "<" or "<=" with ROWNUM
      // on the right becomes "", which nothing below accepts.
      op = op == ">" ? "<" : op == ">=" ? "<=" : op == "=" ? "=" : "";
    }
    // Also rejects a middle token that is not a symbol, such as a word operator.
    if (rownum == nullptr || t_[sig[1]].kind != TokenKind::Symbol) return std::nullopt;
    if (value->kind == TokenKind::Number) {
      double n = 0;
      try {
        n = std::stod(std::string(value->text));
      } catch (const std::exception&) {
        return std::nullopt;
      }
      long long rows = -1;
      // ROWNUM <= 5.7 gives floor 5 rows.
      if (op == "<=") rows = static_cast<long long>(std::floor(n));
      // ROWNUM < 5.5 gives ceil 6 minus 1, so 5 rows; ROWNUM < 1 gives 0.
      if (op == "<") rows = static_cast<long long>(std::ceil(n)) - 1;
      // ROWNUM numbers rows from 1, so only "= 1" can match a row; "= 3" limits to 0 rows.
      if (op == "=") rows = n == 1 ? 1 : 0;
      // A negative count, as in ROWNUM <= -2, becomes LIMIT 0 rather than a negative limit.
      if (rows < 0 && (op == "<=" || op == "<" || op == "=")) rows = 0;
      // Operators such as ">", "<>" or the empty mirrored one leave the condition for emit() to
      // copy.
      if (rows < 0) return std::nullopt;
      return std::to_string(rows);
    }
    if (value->kind == TokenKind::Parameter) {
      // The server takes no decimal parameter as a row count.
      const std::string p = "CAST(" + std::string(value->text) + " AS INTEGER)";
      if (op == "<=") return p;
      if (op == "<") return p + " - 1";
      // Equality with a parameter limits to one row only when the parameter is 1, matching the
      // numeric case.
      if (op == "=") return "CASE WHEN " + p + " = 1 THEN 1 ELSE 0 END";
    }
    return std::nullopt;
  }

  // Finds a ROWNUM limit among the conjuncts of the block's single top-level WHERE. The WHERE ends
  // at the first following clause keyword.
  std::optional<RowLimit> rowLimit(std::size_t b, std::size_t e) {
    const auto wheres = topLevel(b, e, [](const SqlToken& t) { return t.isWord("WHERE"); });
    if (wheres.size() != 1) return std::nullopt;
    const std::size_t w = wheres.front();
    std::size_t we = e;
    for (std::size_t i = w + 1; i < e; i = skip(i, e))
      if (isAnyWord(t_[i], {"GROUP", "HAVING", "ORDER", "CONNECT", "START", "FOR", "WINDOW", "LIMIT", "FETCH"})) {
        we = i;
        break;
      }
    // A top-level OR aborts the search, because dropping one operand of an OR would change which
    // rows qualify.
    if (!topLevel(w + 1, we, [](const SqlToken& t) { return t.isWord("OR"); }).empty()) return std::nullopt;
    // The conjuncts: split at AND, but not at the AND of a BETWEEN.
    std::vector<std::size_t> ands;
    // The first AND after BETWEEN is its own "x AND y" and is not a conjunct boundary.
    bool between = false;
    for (std::size_t i = w + 1; i < we; i = skip(i, we)) {
      if (t_[i].isWord("BETWEEN")) between = true;
      if (t_[i].isWord("AND")) {
        if (between)
          between = false;
        else
          ands.push_back(i);
      }
    }
    std::optional<RowLimit> found;
    std::size_t from = w + 1;
    // Stops at the first qualifying conjunct; any later ROWNUM conjunct is left in the WHERE.
    for (std::size_t k = 0; k <= ands.size() && !found; ++k) {
      const std::size_t to = k < ands.size() ? ands[k] : we;
      if (auto limit = limitOf(from, to)) {
        RowLimit r;
        r.limit = *limit;
        // When the limit is the only conjunct, the whole WHERE clause is dropped.
        if (ands.empty()) {
          r.dropFrom = w;
          r.dropTo = we;
        } else if (k < ands.size()) {
          r.dropFrom = from;
          r.dropTo = ands[k] + 1;
        } else {
          r.dropFrom = ands[k - 1];
          r.dropTo = we;
        }
        found = r;
      }
      from = to + 1;
    }
    // Without sorting, grouping, DISTINCT or aggregates, the plain limit at the block's end is
    // enough.
    if (!found || !sortsOrAggregates(b, e)) return found;
    // The block's one FROM item, and the name its columns are reached by.
    const auto froms = topLevel(b, w, [](const SqlToken& t) { return t.isWord("FROM"); });
    // With no single FROM, no limit is returned, and emit() turns the ROWNUM into ROW_NUMBER()
    // OVER ().
    if (froms.size() != 1) return std::nullopt;
    const std::size_t itemFrom = froms.front() + 1;
    std::vector<std::size_t> sig;
    for (std::size_t i = itemFrom; i < w; i = skip(i, w)) {
      if (t_[i].blank()) continue;
      // A comma list or join cannot become a single inline view, so noWrap() decides whether a
      // trailing limit still fits.
      if (t_[i].is(",") || isAnyWord(t_[i], {"JOIN", "LEFT", "RIGHT", "INNER", "FULL", "CROSS", "NATURAL"}))
        return noWrap(*found, b, e);
      sig.push_back(i);
    }
    // An empty FROM item has nothing to wrap, so no limit is returned.
    if (sig.empty()) return std::nullopt;
    const SqlToken& last = t_[sig.back()];
    found->wrap = true;
    found->itemFrom = itemFrom;
    found->where = w;
    found->whereEnd = we;
    // A table is reached by its alias, or by its own name when it has none.
    if (last.kind == TokenKind::Word || last.kind == TokenKind::Quoted) found->itemName = std::string(last.text);
    return found;
  }

  // Sorting alone may keep the limit at the block's end (the first rows in the order given);
  // grouping or aggregating over a join cannot be limited the plant's way, so ROWNUM is left for
  // the engine to refuse.
  std::optional<RowLimit> noWrap(const RowLimit& r, std::size_t b, std::size_t e) const {
    const auto groups = topLevel(
        b, e, [](const SqlToken& t) { return t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("DISTINCT"); });
    // DISTINCT counts as grouping here; any of these makes the block return no limit at all.
    if (!groups.empty() || aggregates(b, e)) return std::nullopt;
    return r;
  }

  // Scans every token in the range, nested ones included, for one of these names followed by "(".
  bool aggregates(std::size_t b, std::size_t e) const {
    for (std::size_t i = b; i + 1 < e; ++i)
      if (isAnyWord(t_[i],
                    {"COUNT", "SUM", "MIN", "MAX", "AVG", "LISTAGG", "WM_CONCAT", "STDDEV", "VARIANCE", "MEDIAN"}) &&
          t_[next(i + 1, e)].is("("))
        return true;
    return false;
  }

  bool sortsOrAggregates(std::size_t b, std::size_t e) const {
    const auto clauses = topLevel(b, e, [](const SqlToken& t) {
      return t.isWord("ORDER") || t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("DISTINCT");
    });
    return !clauses.empty() || aggregates(b, e);
  }

  // [b, e) at one level: query blocks joined by set operators, or an expression.
  std::string level(std::size_t b, std::size_t e, bool nullifArguments) {
    const auto setOperators = topLevel(b, e, [](const SqlToken& t) { return isSetOperator(t); });
    std::string out;
    std::size_t segment = b;
    for (std::size_t k = 0; k <= setOperators.size(); ++k) {
      const std::size_t to = k < setOperators.size() ? setOperators[k] : e;
      std::optional<RowLimit> limit;
      std::size_t first = next(segment, to);
      // After WITH, the block is the first SELECT outside the named subqueries.
      if (first < to && t_[first].isWord("WITH")) {
        const auto selects = topLevel(first, to, [](const SqlToken& t) { return t.isWord("SELECT"); });
        if (!selects.empty()) first = selects.front();
      }
      // Only a SELECT block can get a limit; other statements go straight to emit().
      if (first < to && t_[first].isWord("SELECT")) limit = rowLimit(first, to);
      std::size_t last = to;
      while (last > segment && t_[last - 1].blank()) --last;
      std::string text;
      // "SELECT x FROM t WHERE ROWNUM <= 3 ORDER BY x" becomes "SELECT x FROM (SELECT * FROM t
      // LIMIT 3 OFFSET 0) t ORDER BY x"; on the server, without OFFSET.
      if (limit && limit->wrap) {
        // fromItems makes emit() see the FROM before the item, so an inline view there still gets
        // its alias.
        std::string inner = emit(limit->itemFrom, limit->where, nullifArguments, true);
        // When other conjuncts remain, the WHERE moves into the view with only the ROWNUM conjunct
        // cut out.
        if (limit->dropFrom != limit->where) {
          inner += emit(limit->where, limit->dropFrom, nullifArguments);
          while (!inner.empty() && std::isspace(static_cast<unsigned char>(inner.back())) != 0) inner.pop_back();
          if (limit->dropTo < limit->whereEnd)
            inner += " " + emit(next(limit->dropTo, limit->whereEnd), limit->whereEnd, nullifArguments);
        }
        while (!inner.empty() && std::isspace(static_cast<unsigned char>(inner.back())) != 0) inner.pop_back();
        // OFFSET keeps SQLite from merging the view into the block, which would sort before it limits.
        text = emit(segment, limit->itemFrom, nullifArguments) + " (SELECT * FROM" + inner + " LIMIT " + limit->limit +
               (server() ? "" : " OFFSET 0") + ")" + (limit->itemName.empty() ? alias() : " " + limit->itemName) + " " +
               emit(limit->whereEnd, to, nullifArguments);
      } else if (limit) {
        // "SELECT * FROM t WHERE a = 1 AND ROWNUM <= 5" becomes "SELECT * FROM t WHERE a = 1 LIMIT
        // 5".
        text = emit(segment, limit->dropFrom, nullifArguments);
        // The blanks before the dropped condition go too, so a trailing WHERE leaves no gap.
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.pop_back();
        if (limit->dropTo < last) text += " " + emit(next(limit->dropTo, last), last, nullifArguments);
        text += " LIMIT " + limit->limit;
        // A limit cannot stand before UNION: the block becomes an inline view of its own.
        if (!setOperators.empty()) text = "SELECT * FROM (" + text + ")" + alias();
        // Re-appends the blanks that last excluded.
        text += emit(last, to, nullifArguments);
      } else {
        text = emit(segment, to, nullifArguments);
      }
      out += text;
      if (k < setOperators.size()) {
        // The operator's own text is kept, except MINUS, which is written as EXCEPT.
        out += t_[to].isWord("MINUS") ? "EXCEPT" : std::string(t_[to].text);
        segment = to + 1;
      }
    }
    return out;
  }

  // Yields " pcr1_v1", " pcr1_v2" and so on with a leading space; the counter is per Translator,
  // so names are distinct within one statement.
  std::string alias() { return fmt::format(" pcr1_v{}", ++aliases_); }

  // The tokens [b, e) of one query block or expression, each construct translated.
  std::string emit(std::size_t b, std::size_t e, bool nullifArguments, bool fromItems = false) {
    std::string out;
    bool inFrom = fromItems;
    int commas = 0; // top-level commas seen, for NULLIF's arguments
    for (std::size_t i = b; i < e;) {
      const SqlToken& tok = t_[i];
      // A FROM item taken out of its block still follows its FROM.
      const auto before = previous(i, fromItems ? b - 1 : b);
      const SqlToken* prev = before ? &t_[*before] : nullptr;
      const std::size_t after = next(i + 1, e);
      const SqlToken* following = after < e ? &t_[after] : nullptr;
      // A word next to a dot is a qualified name part, such as t.USER, and is never rewritten as a
      // keyword.
      const bool qualified = (prev != nullptr && prev->is(".")) || (following != nullptr && following->is("."));
      if (tok.blank()) {
        out += tok.text;
        ++i;
        continue;
      }
      if (tok.isWord("FROM") || tok.isWord("JOIN")) inFrom = true;
      // These keywords end a FROM list, so a later "(SELECT ...)" is not taken for an inline view.
      if (isAnyWord(tok, {"SELECT", "WHERE", "GROUP", "ORDER", "HAVING", "CONNECT", "START", "SET", "VALUES"}))
        inFrom = false;
      if (tok.is(",")) ++commas;

      if (tok.is("(")) {
        const std::size_t close = match(i, e);
        const std::size_t inner = next(i + 1, close);
        const bool query = inner < close && (t_[inner].isWord("SELECT") || t_[inner].isWord("WITH"));
        // The group is translated as a level of its own, so a subquery gets its own ROWNUM
        // handling; an unbalanced group gets no ")".
        out += "(" + level(i + 1, close, false) + (close < e ? ")" : "");
        i = close < e ? close + 1 : e;
        // An inline view needs an alias on the server.
        if (server() && query && inFrom && prev != nullptr &&
            (prev->isWord("FROM") || prev->isWord("JOIN") || prev->is(","))) {
          const std::size_t n = next(i, e);
          const bool named =
              n < e && ((t_[n].kind == TokenKind::Word && !endsFromItem(t_[n])) || t_[n].kind == TokenKind::Quoted);
          if (!named) out += alias();
        }
        continue;
      }
      if (tok.kind == TokenKind::String && tok.text == "''") {
        // The plant treats '' as NULL. Only in NULLIF's second argument is it kept, so NULLIF(x,
        // '') still compares with the empty text.
        out += nullifArguments && commas == 1 ? "''" : "NULL";
        ++i;
        continue;
      }
      if (tok.kind == TokenKind::Word && !qualified) {
        if (auto text = word(i, e, prev, following)) {
          out += text->first;
          i = text->second;
          continue;
        }
      }
      if (tok.is("/") && prev != nullptr && endsOperand(*prev)) {
        // Multiplying by 1.0 keeps 7 / 2 at 3.5 instead of integer division.
        out += " * 1.0 /";
        ++i;
        // On the embedded engine, the divisor operand found by primaryEnd is also wrapped. "a / b
        // + 1" becomes "a * 1.0 / PCR1_DIVISOR(b) + 1", apart from blanks.
        if (!server()) {
          const std::size_t from = next(i, e);
          const std::size_t to = primaryEnd(from, e);
          if (from < to) {
            out += t_[i].blank() ? " " : "";
            out += "PCR1_DIVISOR(" + level(from, to, false) + ")";
            i = to;
          }
        }
        continue;
      }
      out += tok.text;
      ++i;
    }
    return out;
  }

  // One past the operand that starts at i: signs, then a group, CASE ... END, a (qualified)
  // name with its arguments, or a literal.
  std::size_t primaryEnd(std::size_t i, std::size_t e) const {
    while (i < e && (t_[i].is("-") || t_[i].is("+"))) i = next(i + 1, e);
    // After the signs, the operand starts at i; "-s.f(x) * 2" ends after the ")" of f.
    if (i >= e) return e;
    if (t_[i].is("(")) return skip(i, e);
    if (t_[i].isWord("CASE")) {
      // Counts nested CASE ... END pairs so an inner END does not end the operand.
      int depth = 0;
      for (std::size_t j = i; j < e; j = skip(j, e)) {
        if (t_[j].isWord("CASE")) ++depth;
        if (t_[j].isWord("END") && --depth == 0) return j + 1;
      }
      return e;
    }
    if (t_[i].kind == TokenKind::Word || t_[i].kind == TokenKind::Quoted) {
      std::size_t j = i + 1;
      for (;;) {
        const std::size_t n = next(j, e);
        if (n < e && t_[n].is(".")) {
          const std::size_t m = next(n + 1, e);
          if (m < e && (t_[m].kind == TokenKind::Word || t_[m].kind == TokenKind::Quoted)) {
            j = m + 1;
            continue;
          }
        }
        if (n < e && t_[n].is("(")) return skip(n, e);
        return j;
      }
    }
    return i + 1;
  }

  // The arguments of the call whose "(" is at open: top-level comma-separated ranges.
  std::vector<std::pair<std::size_t, std::size_t>> arguments(std::size_t open, std::size_t close) const {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t from = open + 1;
    for (std::size_t i = open + 1; i < close; i = skip(i, close))
      if (t_[i].is(",")) {
        out.emplace_back(from, i);
        from = i + 1;
      }
    out.emplace_back(from, close);
    return out;
  }

  // Blanks are cut from both ends, then the rest is translated as a level, so subqueries inside
  // arguments are handled too.
  std::string trimmed(std::size_t b, std::size_t e) {
    while (b < e && t_[b].blank()) ++b;
    while (e > b && t_[e - 1].blank()) --e;
    return level(b, e, false);
  }

  using Replacement = std::optional<std::pair<std::string, std::size_t>>;

  // A word that starts a construct to translate: its text and the index after it.
  Replacement word(std::size_t i, std::size_t e, const SqlToken* prev, const SqlToken* following) {
    const SqlToken& tok = t_[i];
    const bool call = following != nullptr && following->is("(");
    const bool afterAs = prev != nullptr && prev->isWord("AS");
    const std::size_t after = next(i + 1, e);

    if ((tok.isWord("DATE") || tok.isWord("TIMESTAMP")) && following != nullptr &&
        following->kind == TokenKind::String) {
      const bool timestamp = tok.isWord("TIMESTAMP");
      if (server())
        return std::pair{fmt::format("CAST({} AS timestamp{})", following->text, timestamp ? "" : "(0)"), after + 1};
      if (auto stored = storedDate(unquote(following->text), timestamp)) return std::pair{*stored, after + 1};
      // A text that is not a valid date leaves the tokens as written.
      return std::nullopt;
    }
    // A call or an alias after AS named like these is left alone; SYSTIMESTAMP also becomes
    // SYSDATE().
    if (!call && !afterAs && (tok.isWord("SYSDATE") || tok.isWord("SYSTIMESTAMP")))
      return std::pair{std::string("SYSDATE()"), i + 1};
    if (!call && !afterAs && tok.isWord("USER"))
      return std::pair{std::string(server() ? "UPPER(SESSION_USER)" : "USER()"), i + 1};
    // A ROWNUM not turned into a LIMIT numbers the rows in arrival order.
    if (!call && !afterAs && tok.isWord("ROWNUM")) return std::pair{std::string("ROW_NUMBER() OVER ()"), i + 1};
    if (!call) return std::nullopt;

    // after is the "(" index, since following was checked to be "(".
    const std::size_t open = after, close = match(open, e);
    if (close >= e) return std::nullopt;
    if (tok.isWord("NULLIF"))
      return std::pair{std::string(tok.text) + "(" + level(open + 1, close, true) + ")", close + 1};
    // EXTRACT is rewritten only for the embedded engine; the server gets it as written.
    if (tok.isWord("EXTRACT") && !server()) return extract(open, close);
    if (tok.isWord("TRIM")) return trim(open, close);
    if (tok.isWord("LISTAGG")) return listagg(open, close, e);
    if (tok.isWord("CAST")) return cast(open, close);
    if (server()) return literalCall(tok, open, close);
    return std::nullopt;
  }

  // On the server, NVL, NVL2, DECODE, COALESCE, GREATEST and LEAST over literals only give the
  // server nothing to choose an overload or a common type by ("could not determine polymorphic
  // type", "function nvl(unknown, integer) is not unique"). The plant's engine takes text for
  // them; so each group of arguments that must share a type is typed: text when one of them is
  // a text, else a number; NULL and '' take the group's type.
  Replacement literalCall(const SqlToken& tok, std::size_t open, std::size_t close) {
    const bool decode = tok.isWord("DECODE"), nvl2 = tok.isWord("NVL2");
    if (!decode && !nvl2 && !isAnyWord(tok, {"NVL", "COALESCE", "GREATEST", "LEAST"})) return std::nullopt;
    const auto args = arguments(open, close);
    std::vector<const SqlToken*> literals;
    for (const auto& [b, e] : args) {
      const std::size_t k = next(b, e);
      // Rejects an empty argument and one of more than one token.
      if (k >= e || next(k + 1, e) < e) return std::nullopt; // not one token
      const SqlToken& t = t_[k];
      if (t.kind != TokenKind::String && t.kind != TokenKind::Number && !t.isWord("NULL")) return std::nullopt;
      literals.push_back(&t);
    }
    const std::size_t n = literals.size();
    const auto group = [&](std::size_t i) -> int {
      // For DECODE, index 0 and the odd indexes that have a result after them are keys; the rest,
      // including an unpaired default, are results.
      if (decode) return i == 0 || (i % 2 == 1 && i + 1 < n) ? 0 : 1; // the keys, then the results
      if (nvl2) return i == 0 ? 0 : 1;
      return 0;
    };
    const auto isNull = [](const SqlToken* t) { return t->isWord("NULL") || t->text == "''"; };
    std::array<std::string_view, 2> types{"numeric", "numeric"};
    std::array<bool, 2> text{false, false};
    for (std::size_t i = 0; i < n; ++i)
      if (literals[i]->kind == TokenKind::String && !isNull(literals[i])) text[group(i)] = true;
    for (int g = 0; g < 2; ++g) {
      bool number = false;
      for (std::size_t i = 0; i < n; ++i) number = number || (group(i) == g && literals[i]->kind == TokenKind::Number);
      // A group holding only NULLs and '' has neither text nor number, so it is typed varchar.
      if (text[g] || !number) types[g] = "varchar";
    }
    std::string out = std::string(tok.text) + "(";
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += ", ";
      // '' is written as NULL, matching the plant's rule that the empty text is null.
      const std::string_view value = isNull(literals[i]) ? std::string_view("NULL") : literals[i]->text;
      out += fmt::format("CAST({} AS {})", value, types[group(i)]);
    }
    return std::pair{out + ")", close + 1};
  }

  // EXTRACT(YEAR FROM d) becomes CAST(strftime('%Y', d) AS INTEGER); other fields, or no FROM,
  // leave the call as written.
  Replacement extract(std::size_t open, std::size_t close) {
    const std::size_t field = next(open + 1, close);
    const std::size_t from = next(field + 1, close);
    if (from >= close || !t_[from].isWord("FROM")) return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> formats = {
        {{"YEAR", "%Y"}, {"MONTH", "%m"}, {"DAY", "%d"}, {"HOUR", "%H"}, {"MINUTE", "%M"}, {"SECOND", "%S"}}};
    for (const auto& [name, format] : formats)
      if (t_[field].isWord(name))
        return std::pair{fmt::format("CAST(strftime('{}', {}) AS INTEGER)", format, trimmed(from + 1, close)),
                         close + 1};
    return std::nullopt;
  }

  // Only the FROM form is rewritten. TRIM(LEADING '0' FROM c) becomes NULLIF(LTRIM(c, '0'), ''),
  // so a fully trimmed text is null as in the plant.
  Replacement trim(std::size_t open, std::size_t close) {
    const auto froms = topLevel(open + 1, close, [](const SqlToken& t) { return t.isWord("FROM"); });
    if (froms.size() != 1) return std::nullopt;
    std::size_t what = next(open + 1, close);
    std::string_view function = server() ? "BTRIM" : "TRIM";
    if (t_[what].isWord("LEADING")) function = "LTRIM";
    if (t_[what].isWord("TRAILING")) function = "RTRIM";
    if (isAnyWord(t_[what], {"LEADING", "TRAILING", "BOTH"})) what = next(what + 1, close);
    // Without a character list, a single space is trimmed.
    const std::string characters = what < froms.front() ? trimmed(what, froms.front()) : "' '";
    const std::string source = trimmed(froms.front() + 1, close);
    // On the server, both arguments are cast to text.
    if (server())
      return std::pair{fmt::format("NULLIF({}(CAST({} AS text), CAST({} AS text)), '')", function, source, characters),
                       close + 1};
    return std::pair{fmt::format("NULLIF({}({}, {}), '')", function, source, characters), close + 1};
  }

  // LISTAGG(n, ',') WITHIN GROUP (ORDER BY d DESC, n) becomes PCR1_LISTAGG(n, ',', 'DA', d, n) on
  // the embedded engine, with one direction letter per key; on the server it becomes string_agg
  // with the ORDER BY as written.
  Replacement listagg(std::size_t open, std::size_t close, std::size_t e) {
    const auto args = arguments(open, close);
    if (args.size() > 2) return std::nullopt;
    const std::string value = trimmed(args[0].first, args[0].second);
    // Without a separator the embedded call gets NULL, and the server gets '' instead.
    const std::string separator = args.size() == 2 ? trimmed(args[1].first, args[1].second) : "NULL";
    std::size_t end = close + 1;
    std::vector<std::pair<std::string, bool>> keys; // text, descending
    std::string order;                              // the server's ORDER BY list as written
    const std::size_t within = next(end, e);
    if (within < e && t_[within].isWord("WITHIN")) {
      const std::size_t group = next(within + 1, e);
      const std::size_t paren = next(group + 1, e);
      if (group >= e || !t_[group].isWord("GROUP") || paren >= e || !t_[paren].is("(")) return std::nullopt;
      const std::size_t orderClose = match(paren, e);
      if (orderClose >= e) return std::nullopt;
      const std::size_t o = next(paren + 1, orderClose);
      const std::size_t by = next(o + 1, orderClose);
      if (o >= orderClose || !t_[o].isWord("ORDER") || by >= orderClose || !t_[by].isWord("BY")) return std::nullopt;
      order = trimmed(by + 1, orderClose);
      // Passing the BY index as the opening token splits the keys that follow it.
      for (const auto& [kb, ke] : arguments(by, orderClose)) {
        std::size_t last = ke;
        while (last > kb && t_[last - 1].blank()) --last;
        bool descending = false;
        std::size_t keyEnd = last;
        // A trailing ASC or DESC; NULLS FIRST / LAST is left to the default of the direction.
        for (std::size_t j = kb; j < last; j = skip(j, last)) {
          if (t_[j].isWord("DESC") || t_[j].isWord("ASC") || t_[j].isWord("NULLS")) {
            // Any NULLS clause leaves the whole LISTAGG call as written.
            if (t_[j].isWord("NULLS")) return std::nullopt;
            descending = t_[j].isWord("DESC");
            keyEnd = j;
            break;
          }
        }
        keys.emplace_back(trimmed(kb, keyEnd), descending);
      }
      end = orderClose + 1;
    }
    const std::size_t over = next(end, e);
    // The analytic form with OVER is left as written.
    if (over < e && t_[over].isWord("OVER")) return std::nullopt;
    if (server()) {
      std::string text = fmt::format("string_agg(CAST({} AS text), CAST({} AS text)", value,
                                     separator == "NULL" ? std::string("''") : separator);
      if (!order.empty()) text += " ORDER BY " + order;
      return std::pair{text + ")", end};
    }
    std::string directions;
    for (const auto& k : keys) directions += k.second ? 'D' : 'A';
    std::string text = fmt::format("PCR1_LISTAGG({}, {}, '{}'", value, separator, directions);
    for (const auto& k : keys) text += ", " + k.first;
    return std::pair{text + ")", end};
  }

  // Maps CAST to the target's types; for any other shape, or for a type not handled, the call is
  // left as written.
  Replacement cast(std::size_t open, std::size_t close) {
    const auto ases = topLevel(open + 1, close, [](const SqlToken& t) { return t.isWord("AS"); });
    if (ases.size() != 1) return std::nullopt;
    const std::size_t type = next(ases.front() + 1, close);
    if (type >= close || t_[type].kind != TokenKind::Word) return std::nullopt;
    // The type's arguments: NUMBER(p, s), VARCHAR2(n); "*" stands for the largest precision.
    std::vector<std::optional<long long>> size;
    const std::size_t paren = next(type + 1, close);
    if (paren < close) {
      if (!t_[paren].is("(")) return std::nullopt;
      const std::size_t sizeClose = match(paren, close);
      // Tokens after the type's size group reject the cast.
      if (next(sizeClose + 1, close) != close) return std::nullopt;
      for (const auto& [ab, ae] : arguments(paren, sizeClose)) {
        std::string text;
        for (std::size_t j = ab; j < ae; ++j)
          if (!t_[j].blank()) text += t_[j].text;
        // "*" is stored as an empty size, so the server uses precision 38.
        if (text == "*") {
          size.emplace_back();
          continue;
        }
        try {
          std::size_t used = 0;
          size.emplace_back(std::stoll(text, &used));
          // The whole text must parse as an integer, so "10CHAR" built from "10 CHAR" is rejected.
          if (used != text.size()) return std::nullopt;
        } catch (const std::exception&) {
          return std::nullopt;
        }
      }
    }
    const std::string value = trimmed(open + 1, ases.front());
    const auto at = [&](std::size_t k) { return k < size.size() ? size[k] : std::nullopt; };
    const SqlToken& name = t_[type];
    std::string text;
    if (name.isWord("NUMBER") || name.isWord("NUMERIC") || name.isWord("DECIMAL")) {
      const auto precision = at(0), scale = at(1);
      if (size.empty()) {
        text = server() ? fmt::format("CAST({} AS NUMERIC)", value) : fmt::format("CAST({} AS NUMERIC)", value);
      } else if (server()) {
        text = fmt::format("CAST({} AS NUMERIC({}, {}))", value, precision.value_or(38), scale.value_or(0));
      } else {
        // On the embedded engine the precision is ignored and only the scale shapes the rounding.
        const long long s = scale.value_or(0);
        if (s > 0)
          text = fmt::format("ROUND(CAST({} AS REAL), {})", value, s);
        else if (s == 0)
          text = fmt::format("CAST(ROUND(CAST({} AS REAL)) AS INTEGER)", value);
        else {
          // A negative scale rounds to a power of ten: CAST(1234 AS NUMBER(5, -2)) divides by 100,
          // rounds and multiplies back, giving 1200.
          const std::string unit = "1" + std::string(static_cast<std::size_t>(-s), '0');
          text = fmt::format("CAST(ROUND(CAST({} AS REAL) / {}) * {} AS INTEGER)", value, unit, unit);
        }
      }
    } else if (name.isWord("INTEGER") || name.isWord("INT") || name.isWord("SMALLINT")) {
      // INTEGER and its synonyms take no size.
      if (!size.empty()) return std::nullopt;
      text = server() ? fmt::format("CAST({} AS NUMERIC(38, 0))", value)
                      : fmt::format("CAST(ROUND(CAST({} AS REAL)) AS INTEGER)", value);
    } else if (isAnyWord(name, {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR"})) {
      const bool padded = name.isWord("CHAR") || name.isWord("NCHAR");
      const auto length = at(0);
      if (!length)
        text = fmt::format("CAST({} AS {})", value, server() ? "text" : "TEXT");
      else if (padded) // the server's own CHAR(n) loses its padding in the next text operation
        text = fmt::format("RPAD(CAST({} AS {}), {})", value, server() ? "text" : "TEXT", *length);
      else if (server())
        text = fmt::format("CAST({} AS VARCHAR({}))", value, *length);
      else
        text = fmt::format("SUBSTR(CAST({} AS TEXT), 1, {})", value, *length);
    } else if (name.isWord("DATE") && size.empty()) {
      // A text reads in the storage form or day first (the session's date format).
      text = server() ? fmt::format("CAST({} AS timestamp(0))", value)
                      : fmt::format("COALESCE(DATETIME({0}), DATETIME(SUBSTR({0}, 7, 4) || '-' || SUBSTR({0}, 4, 2) || "
                                    "'-' || SUBSTR({0}, 1, 2) || SUBSTR({0}, 11)))",
                                    value);
    } else {
      return std::nullopt;
    }
    return std::pair{text, close + 1};
  }

  const Tokens& t_;
  TargetEngine engine_;
  // Starts at 0, so the first generated alias is pcr1_v1.
  int aliases_ = 0;
};

// On the server, || joins NULL as nothing, as the plant's engine does.
std::string serverConcatenation(std::string_view sql) {
  // A statement without "||" is returned without being tokenized again.
  if (sql.find("||") == std::string_view::npos) return std::string(sql);
  bool changed = false;
  std::string out = rewriteOperatorChains(
      tokenizeSql(sql), {.concatenation = true},
      [](const std::vector<std::string>& operands, const std::vector<std::string_view>&) {
        std::string text = "NULLIF(CONCAT(";
        for (std::size_t k = 0; k < operands.size(); ++k)
          text += (k > 0 ? ", CAST(" : "CAST(") + operands[k] + " AS text)";
        return text + "), '')";
      },
      changed);
  // When no chain was rewritten, the input text is returned exactly as given.
  return changed ? out : std::string(sql);
}

} // namespace

std::string translatePlantSql(std::string_view sql, TargetEngine engine) {
  const Tokens tokens = tokenizeSql(sql);
  // Statements that are neither queries nor data changes are returned unchanged.
  if (!isQueryOrDataChange(tokens)) return std::string(sql);
  Translator translator(tokens, engine);
  std::string out = translator.all();
  // The concatenation pass runs on the already translated text, so it also sees the CASTs and
  // NULLIFs added above.
  if (engine == TargetEngine::Server) out = serverConcatenation(out);
  return out;
}

} // namespace pcr1::database::engine
