#include "database/sqlite/DateArithmetic.h"

#include "database/DatabaseError.h"
#include "database/DateTime.h"
#include "database/sqlite/SqliteFunctions.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

namespace pcr1::database::sqlite {

namespace {

enum class Kind { Space, Word, Quoted, Number, String, Parameter, Symbol };

struct Token {
  Kind kind;
  std::string_view text;
};

bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  auto until = [&](std::size_t end) {
    end = std::min(end, s.size());
    return end;
  };
  while (i < s.size()) {
    const std::size_t start = i;
    const char c = s[i];
    Kind kind = Kind::Symbol;
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])) != 0) ++i;
      kind = Kind::Space;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      const auto end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end;
      kind = Kind::Space;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const auto end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
      kind = Kind::Space;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      ++i;
      for (;;) {
        const auto end = s.find(close, i);
        if (end == std::string_view::npos) {
          i = s.size();
          break;
        }
        i = end + 1;
        if (close != ']' && i < s.size() && s[i] == close) {
          ++i; // a doubled quote stands for one
          continue;
        }
        break;
      }
      kind = c == '\'' ? Kind::String : Kind::Quoted;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
               (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) != 0)) {
      while (i < s.size()) {
        const char d = s[i];
        if (std::isalnum(static_cast<unsigned char>(d)) != 0 || d == '.' || d == '_') {
          ++i;
        } else if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                   !(s[start] == '0' && start + 1 < s.size() && (s[start + 1] == 'x' || s[start + 1] == 'X'))) {
          ++i;
        } else {
          break;
        }
      }
      kind = Kind::Number;
    } else if ((c == ':' || c == '@' || c == '?') && i + 1 < s.size() && isWordChar(s[i + 1])) {
      ++i;
      while (i < s.size() && isWordChar(s[i])) ++i;
      kind = Kind::Parameter;
    } else if (c == '?') {
      ++i;
      kind = Kind::Parameter;
    } else if (isWordChar(c)) {
      while (i < s.size() && isWordChar(s[i])) ++i;
      kind = Kind::Word;
    } else {
      static constexpr std::array<std::string_view, 9> twoChar = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "->"};
      ++i;
      for (const auto t : twoChar)
        if (s.substr(start, 2) == t) i = start + 2;
    }
    out.push_back({kind, s.substr(start, until(i) - start)});
  }
  return out;
}

bool equalsWord(std::string_view a, std::string_view upperB) {
  if (a.size() != upperB.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != upperB[i]) return false;
  return true;
}

// Words that end an operand: whatever binds looser than + and -.
bool isDelimiterWord(std::string_view w) {
  static constexpr std::array<std::string_view, 57> words = {
      "SELECT",  "FROM",      "WHERE",  "GROUP",     "BY",        "HAVING", "ORDER",    "ASC",    "DESC",   "LIMIT",
      "OFFSET",  "AS",        "ON",     "USING",     "JOIN",      "LEFT",   "RIGHT",    "INNER",  "OUTER",  "CROSS",
      "NATURAL", "FULL",      "UNION",  "ALL",       "INTERSECT", "EXCEPT", "DISTINCT", "WHEN",   "THEN",   "ELSE",
      "AND",     "OR",        "NOT",    "IS",        "IN",        "LIKE",   "GLOB",     "MATCH",  "REGEXP", "BETWEEN",
      "ESCAPE",  "COLLATE",   "ISNULL", "NOTNULL",   "EXISTS",    "INSERT", "INTO",     "VALUES", "UPDATE", "SET",
      "DELETE",  "RETURNING", "WITH",   "RECURSIVE", "PARTITION", "NULLS",  "WINDOW"};
  for (const auto k : words)
    if (equalsWord(w, k)) return true;
  return false;
}

bool isDelimiterSymbol(std::string_view s) {
  return s == "," || s == ";" || s == "=" || s == "==" || s == "<" || s == ">" || s == "<=" || s == ">=" || s == "<>" ||
         s == "!=" || s == "&" || s == "|" || s == "<<" || s == ">>";
}

class Rewriter {
public:
  explicit Rewriter(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  std::string range(std::size_t begin, std::size_t end) {
    std::string out;
    std::size_t segment = begin;
    std::size_t i = begin;
    while (i < end) {
      const Token& tok = t_[i];
      if ((tok.kind == Kind::Word && isDelimiterWord(tok.text)) ||
          (tok.kind == Kind::Symbol && isDelimiterSymbol(tok.text))) {
        out += segmentText(segment, i);
        out += tok.text;
        segment = ++i;
      } else {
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
    const bool paren = t_[i].kind == Kind::Symbol && t_[i].text == "(";
    const bool kase = t_[i].kind == Kind::Word && equalsWord(t_[i].text, "CASE");
    if (!paren && !kase) return i + 1;
    int depth = 0;
    for (std::size_t j = i; j < end; ++j) {
      if (opens(t_[j])) ++depth;
      if (closes(t_[j]) && --depth == 0) return j + 1;
    }
    return end;
  }
  static bool opens(const Token& t) {
    return (t.kind == Kind::Symbol && t.text == "(") || (t.kind == Kind::Word && equalsWord(t.text, "CASE"));
  }
  static bool closes(const Token& t) {
    return (t.kind == Kind::Symbol && t.text == ")") || (t.kind == Kind::Word && equalsWord(t.text, "END"));
  }
  static bool endsOperand(const Token& t) {
    return t.kind == Kind::Word || t.kind == Kind::Quoted || t.kind == Kind::Number || t.kind == Kind::String ||
           t.kind == Kind::Parameter || (t.kind == Kind::Symbol && t.text == ")");
  }

  // A run of tokens with no delimiter at its level: rewritten as a chain when it has a binary
  // + or -, else copied with its bracketed groups rewritten inside.
  std::string segmentText(std::size_t begin, std::size_t end) {
    std::vector<std::size_t> operators; // binary +, - and || at this level
    bool arithmetic = false;
    const Token* previous = nullptr;
    std::size_t stop = end; // where an alias written without AS starts
    for (std::size_t i = begin; i < end;) {
      const Token& tok = t_[i];
      if (tok.kind == Kind::Space) {
        ++i;
        continue;
      }
      // A window or filter clause belongs to the aggregate before it: "MIN(x) OVER (...) + 1".
      if (tok.kind == Kind::Word && (equalsWord(tok.text, "OVER") || equalsWord(tok.text, "FILTER"))) {
        std::size_t next = i + 1;
        while (next < end && t_[next].kind == Kind::Space) ++next;
        if (next < end) next = skipGroup(next, end);
        previous = &t_[next - 1];
        i = next;
        continue;
      }
      if ((tok.kind == Kind::Word || tok.kind == Kind::Quoted || tok.kind == Kind::String) && previous != nullptr &&
          endsOperand(*previous)) {
        stop = i;
        break;
      }
      const bool additive = tok.kind == Kind::Symbol && (tok.text == "+" || tok.text == "-");
      if ((additive || (tok.kind == Kind::Symbol && tok.text == "||")) && previous != nullptr &&
          endsOperand(*previous)) {
        operators.push_back(i);
        arithmetic = arithmetic || additive;
        previous = &tok;
        ++i;
        continue;
      }
      const std::size_t next = skipGroup(i, end);
      previous = &t_[next - 1];
      i = next;
    }
    if (!arithmetic) return copy(begin, end);

    changed_ = true;
    // Leading and trailing blanks stay outside the call.
    std::size_t first = begin, last = stop;
    while (first < last && t_[first].kind == Kind::Space) ++first;
    while (last > first && t_[last - 1].kind == Kind::Space) --last;
    std::string chain = "(" + trimmedCopy(first, operators.front()) + ")";
    for (std::size_t k = 0; k < operators.size(); ++k) {
      const std::size_t from = operators[k] + 1;
      const std::size_t to = k + 1 < operators.size() ? operators[k + 1] : last;
      const std::string right = "(" + trimmedCopy(from, to) + ")";
      const std::string_view op = t_[operators[k]].text;
      if (op == "+")
        chain = "PCR1_MAIS(" + chain + ", " + right + ")";
      else if (op == "-")
        chain = "PCR1_MENOS(" + chain + ", " + right + ")";
      else
        chain = "(" + chain + " || " + right + ")";
    }
    // A blank keeps the call apart from a word written right before it.
    const bool afterWord = first == begin && begin > 0 && t_[begin - 1].kind == Kind::Word;
    return copy(begin, first) + (afterWord ? " " : "") + chain + copy(last, stop) + copy(stop, end);
  }

  std::string trimmedCopy(std::size_t begin, std::size_t end) {
    while (begin < end && t_[begin].kind == Kind::Space) ++begin;
    while (end > begin && t_[end - 1].kind == Kind::Space) --end;
    return copy(begin, end);
  }

  // The tokens as written, with the inside of each bracketed group rewritten.
  std::string copy(std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t i = begin; i < end;) {
      const std::size_t next = skipGroup(i, end);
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

  std::vector<Token> t_;
  bool changed_ = false;
};

constexpr std::int64_t kMsPerDay = 86'400'000;

std::optional<DateTime> dateOf(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                              static_cast<std::size_t>(sqlite3_value_bytes(v)));
  if (text.size() < 19) return std::nullopt;
  return DateTime::parseIso(text);
}

void resultDate(sqlite3_context* ctx, DateTime d) {
  // The engine's dates hold whole seconds.
  const std::int64_t ms = d.milliseconds();
  const std::int64_t rounded = (ms >= 0 ? ms + 500 : ms - 500) / 1000 * 1000;
  const std::string text = DateTime::fromMilliseconds(rounded).toIso();
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15)
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
  else
    sqlite3_result_double(ctx, v);
}

// What SQLite's own operator gives for two values that are not dates.
void numeric(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool minus) {
  if (sqlite3_value_numeric_type(a) == SQLITE_INTEGER && sqlite3_value_numeric_type(b) == SQLITE_INTEGER) {
    const sqlite3_int64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    sqlite3_int64 r = 0;
    if (!(minus ? __builtin_sub_overflow(x, y, &r) : __builtin_add_overflow(x, y, &r))) {
      sqlite3_result_int64(ctx, r);
      return;
    }
  }
  const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
  sqlite3_result_double(ctx, minus ? x - y : x + y);
}

bool isNumber(sqlite3_value* v) {
  const int type = sqlite3_value_numeric_type(v);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

std::int64_t daysInMs(double days) { return static_cast<std::int64_t>(std::llround(days * kMsPerDay)); }

void plus(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto a = dateOf(argv[0]), b = dateOf(argv[1]);
  if (a && b) {
    sqlite3_result_error(ctx, "ORA-00975: date + date not allowed", -1);
  } else if (a && isNumber(argv[1])) {
    resultDate(ctx, a->addMilliseconds(daysInMs(sqlite3_value_double(argv[1]))));
  } else if (b && isNumber(argv[0])) {
    resultDate(ctx, b->addMilliseconds(daysInMs(sqlite3_value_double(argv[0]))));
  } else {
    numeric(ctx, argv[0], argv[1], false);
  }
}

void minus(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto a = dateOf(argv[0]), b = dateOf(argv[1]);
  if (a && b) {
    resultNumber(ctx, static_cast<double>(a->milliseconds() - b->milliseconds()) / kMsPerDay);
  } else if (a && isNumber(argv[1])) {
    resultDate(ctx, a->addMilliseconds(-daysInMs(sqlite3_value_double(argv[1]))));
  } else if (b) {
    sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", -1);
  } else {
    numeric(ctx, argv[0], argv[1], true);
  }
}

bool rewritable(const std::vector<Token>& tokens) {
  for (const Token& t : tokens) {
    if (t.kind == Kind::Space || (t.kind == Kind::Symbol && t.text == "(")) continue;
    return t.kind == Kind::Word &&
           (equalsWord(t.text, "SELECT") || equalsWord(t.text, "WITH") || equalsWord(t.text, "INSERT") ||
            equalsWord(t.text, "UPDATE") || equalsWord(t.text, "DELETE") || equalsWord(t.text, "VALUES") ||
            equalsWord(t.text, "REPLACE"));
  }
  return false;
}

} // namespace

std::string rewriteDateArithmetic(std::string_view sql) {
  if (sql.find_first_of("+-") == std::string_view::npos) return std::string(sql);
  std::vector<Token> tokens = tokenize(sql);
  if (!rewritable(tokens)) return std::string(sql);
  const std::size_t n = tokens.size();
  Rewriter rewriter(std::move(tokens));
  std::string out = rewriter.range(0, n);
  return rewriter.changed() ? out : std::string(sql);
}

void registerDateArithmetic(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  if (sqlite3_create_function_v2(db, "PCR1_MAIS", 2, flags, nullptr, plus, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_create_function_v2(db, "PCR1_MENOS", 2, flags, nullptr, minus, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw DatabaseError(std::string("registering the date arithmetic: ") + sqlite3_errmsg(db));
}

} // namespace pcr1::database::sqlite
