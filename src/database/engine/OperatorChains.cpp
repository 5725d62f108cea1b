/*
 * Rewrites a SQL token list into text in which each run of the chosen operators at one level is
 * replaced by what the ChainWriter returns. range splits a level at delimiter words and symbols,
 * and segmentText finds the operators in each piece and hands the operands to the writer. copy
 * descends into each bracketed group by calling range again, so an operand already carries its
 * inner chains rewritten. changed_ records whether any segment was rewritten.
 */
#include "database/engine/OperatorChains.h"

#include <array>

namespace pcr1::database::engine {

namespace {

// Words that end an operand: whatever binds looser than + and -.
bool isDelimiterWord(const SqlToken& t) {
  // Meeting one of these at the current level closes the chain: in "a + 1 AND b" the chain is "a +
  // 1".
  static constexpr std::array<std::string_view, 58> words = {
      "SELECT",  "FROM",      "WHERE",  "GROUP",     "BY",        "HAVING", "ORDER",    "ASC",    "DESC",   "LIMIT",
      "OFFSET",  "AS",        "ON",     "USING",     "JOIN",      "LEFT",   "RIGHT",    "INNER",  "OUTER",  "CROSS",
      "NATURAL", "FULL",      "UNION",  "ALL",       "INTERSECT", "EXCEPT", "DISTINCT", "WHEN",   "THEN",   "ELSE",
      "AND",     "OR",        "NOT",    "IS",        "IN",        "LIKE",   "GLOB",     "MATCH",  "REGEXP", "BETWEEN",
      "ESCAPE",  "COLLATE",   "ISNULL", "NOTNULL",   "EXISTS",    "INSERT", "INTO",     "VALUES", "UPDATE", "SET",
      "DELETE",  "RETURNING", "WITH",   "RECURSIVE", "PARTITION", "NULLS",  "WINDOW",   "MINUS"};
  if (t.kind != TokenKind::Word) return false;
  for (const auto k : words)
    if (sameWord(t.text, k)) return true;
  return false;
}

bool isDelimiterSymbol(const SqlToken& t) {
  if (t.kind != TokenKind::Symbol) return false;
  const std::string_view s = t.text;
  return s == "," || s == ";" || s == "=" || s == "==" || s == "<" || s == ">" || s == "<=" || s == ">=" || s == "<>" ||
         s == "!=" || s == "&" || s == "|" || s == "<<" || s == ">>";
}

class Rewriter {
public:
  Rewriter(const std::vector<SqlToken>& tokens, ChainOperators which, const ChainWriter& writer)
      : t_(tokens), which_(which), writer_(writer) {}

  std::string range(std::size_t begin, std::size_t end) {
    std::string out;
    std::size_t segment = begin;
    std::size_t i = begin;
    while (i < end) {
      const SqlToken& tok = t_[i];
      // A delimiter ends the current segment and is copied as written; the segment before it is
      // rewritten on its own.
      if (isDelimiterWord(tok) || isDelimiterSymbol(tok)) {
        out += segmentText(segment, i);
        out += tok.text;
        segment = ++i;
      } else {
        // Groups are stepped over whole, so a comma or AND inside parentheses or CASE ... END
        // never splits this level.
        i = skipGroup(i, end);
      }
    }
    out += segmentText(segment, end);
    return out;
  }

  bool changed() const { return changed_; }

private:
  // The index after the token at i, or after the bracketed group (parentheses, CASE ... END)
  // it opens.
  std::size_t skipGroup(std::size_t i, std::size_t end) const {
    if (!opens(t_[i])) return i + 1;
    // Depth counts both kinds of opener, so "(CASE ... END)" closes only at its final parenthesis.
    // An unclosed group runs to end.
    int depth = 0;
    for (std::size_t j = i; j < end; ++j) {
      if (opens(t_[j])) ++depth;
      if (closes(t_[j]) && --depth == 0) return j + 1;
    }
    return end;
  }
  static bool opens(const SqlToken& t) { return t.is("(") || t.isWord("CASE"); }
  static bool closes(const SqlToken& t) { return t.is(")") || t.isWord("END"); }
  // A + or - counts as binary only after one of these. After nothing or after another symbol, as
  // in "-1" or "a * -b", it is a sign and stays inside the operand.
  static bool endsOperand(const SqlToken& t) {
    return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted || t.kind == TokenKind::Number ||
           t.kind == TokenKind::String || t.kind == TokenKind::Parameter || t.is(")");
  }

  bool chainOperator(const SqlToken& t) const {
    return (which_.additive && (t.is("+") || t.is("-"))) || (which_.concatenation && t.is("||"));
  }

  // A run of tokens with no delimiter at its level: rewritten as a chain when it has one of the
  // chosen binary operators, else copied with its bracketed groups rewritten inside.
  std::string segmentText(std::size_t begin, std::size_t end) {
    std::vector<std::size_t> operators;
    const SqlToken* previous = nullptr;
    std::size_t stop = end; // where an alias written without AS starts
    for (std::size_t i = begin; i < end;) {
      const SqlToken& tok = t_[i];
      if (tok.blank()) {
        ++i;
        continue;
      }
      // A window or filter clause belongs to the aggregate before it: "MIN(x) OVER (...) + 1".
      if (tok.isWord("OVER") || tok.isWord("FILTER")) {
        // Steps over the window or filter group and sets previous to its last token, so the + in
        // "MIN(x) OVER (...) + 1" still follows an operand.
        std::size_t next = i + 1;
        while (next < end && t_[next].blank()) ++next;
        if (next < end) next = skipGroup(next, end);
        previous = &t_[next - 1];
        i = next;
        continue;
      }
      // A name or string right after a complete operand is taken as an alias: in "a + b total" the
      // chain stops before total, which is copied after the call.
      if ((tok.kind == TokenKind::Word || tok.kind == TokenKind::Quoted || tok.kind == TokenKind::String) &&
          previous != nullptr && endsOperand(*previous)) {
        stop = i;
        break;
      }
      if (chainOperator(tok) && previous != nullptr && endsOperand(*previous)) {
        operators.push_back(i);
        previous = &tok;
        ++i;
        continue;
      }
      const std::size_t next = skipGroup(i, end);
      previous = &t_[next - 1];
      i = next;
    }
    if (operators.empty()) return copy(begin, end);

    changed_ = true;
    // Leading and trailing blanks stay outside the call.
    std::size_t first = begin, last = stop;
    while (first < last && t_[first].blank()) ++first;
    while (last > first && t_[last - 1].blank()) --last;
    // "a + b - c" yields operands a, b, c and operators +, -, each operand without its surrounding
    // blanks.
    std::vector<std::string> operands{trimmedCopy(first, operators.front())};
    std::vector<std::string_view> ops;
    for (std::size_t k = 0; k < operators.size(); ++k) {
      const std::size_t to = k + 1 < operators.size() ? operators[k + 1] : last;
      operands.push_back(trimmedCopy(operators[k] + 1, to));
      ops.push_back(t_[operators[k]].text);
    }
    // A blank keeps the call apart from a word written right before it.
    const bool afterWord = first == begin && begin > 0 && t_[begin - 1].kind == TokenKind::Word;
    // Without the blank, "ELSE'x' || y" would fuse ELSE with the writer's call. copy(last, stop)
    // keeps the trailing blanks and copy(stop, end) the alias.
    return copy(begin, first) + (afterWord ? " " : "") + writer_(operands, ops) + copy(last, stop) + copy(stop, end);
  }

  std::string trimmedCopy(std::size_t begin, std::size_t end) {
    while (begin < end && t_[begin].blank()) ++begin;
    while (end > begin && t_[end - 1].blank()) --end;
    return copy(begin, end);
  }

  // The tokens as written, with the inside of each bracketed group rewritten.
  std::string copy(std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end;) {
      const std::size_t next = skipGroup(i, end);
      // A group of two or more tokens ending in a closer keeps its brackets and has its inside
      // rewritten as a new level. CASE branches split there at WHEN, THEN and ELSE.
      if (next - i >= 2 && closes(t_[next - 1])) {
        out += t_[i].text;
        out += range(i + 1, next - 1);
        out += t_[next - 1].text;
      } else {
        for (std::size_t j = i; j < next; ++j) out += t_[j].text;
      }
      i = next;
    }
    return out;
  }

  const std::vector<SqlToken>& t_;
  ChainOperators which_;
  const ChainWriter& writer_;
  bool changed_ = false;
};

} // namespace

std::string rewriteOperatorChains(const std::vector<SqlToken>& tokens, ChainOperators which, const ChainWriter& writer,
                                  bool& changed) {
  Rewriter rewriter(tokens, which, writer);
  // The whole list is one level, and changed is read only after the walk.
  std::string out = rewriter.range(0, tokens.size());
  changed = rewriter.changed();
  return out;
}

} // namespace pcr1::database::engine
