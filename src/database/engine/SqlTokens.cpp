/*
 * Cuts a statement into tokens in one left-to-right pass, choosing each token's kind by its first
 * character or two. Each token is a view starting where the previous one ended, so the tokens
 * cover the text without gaps. sameWord and SqlToken::isWord compare words without regard to case.
 * isQueryOrDataChange looks only at the first token that is neither blank nor "(".
 */
#include "database/engine/SqlTokens.h"

#include <array>
#include <cctype>

namespace pcr1::database::engine {

namespace {

// ASCII classes written out: the locale's would cost more than the whole reading.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Every byte of 0x80 and above counts as a word character, so a name written in UTF-8 stays one
// Word token.
bool isWordChar(char c) {
  return isAlnum(c) || c == '_' || c == '$' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// One past the closing quote; a doubled quote inside stands for one (not so for "]").
std::size_t endOfQuoted(std::string_view s, std::size_t i) {
  // "[" closes with "]", and a doubled "]" ends the name rather than standing for one. In 'it''s'
  // the doubled quote is skipped and scanning goes on. Without a closing quote, the token runs to
  // the end.
  const char open = s[i];
  const char close = open == '[' ? ']' : open;
  ++i;
  for (;;) {
    const auto end = s.find(close, i);
    if (end == std::string_view::npos) return s.size();
    i = end + 1;
    if (close != ']' && i < s.size() && s[i] == close) {
      ++i;
      continue;
    }
    return i;
  }
}

// Letters, digits, dots and underscores all stay in the token, so "12abc" is one Number. A sign is
// taken only right after e/E and before a digit, and never in hex: "1e-5" is one token, "1-5" is
// three, and "0x1e-5" stops at the "-".
std::size_t endOfNumber(std::string_view s, std::size_t start) {
  const bool hex = s[start] == '0' && start + 1 < s.size() && (s[start + 1] == 'x' || s[start + 1] == 'X');
  std::size_t i = start;
  while (i < s.size()) {
    const char d = s[i];
    if (isAlnum(d) || d == '.' || d == '_')
      ++i;
    else if ((d == '+' || d == '-') && !hex && (s[i - 1] == 'e' || s[i - 1] == 'E') && i + 1 < s.size() &&
             isDigit(s[i + 1]))
      ++i;
    else
      break;
  }
  return i;
}

} // namespace

// Words of different lengths are rejected before any character is compared.
bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Leading blanks and opening parentheses are passed over, so "(SELECT 1)" counts as a query. An
// empty or all-blank statement gives false.
bool isQueryOrDataChange(const std::vector<SqlToken>& tokens) {
  for (const SqlToken& t : tokens) {
    if (t.blank() || t.is("(")) continue;
    return t.isWord("SELECT") || t.isWord("WITH") || t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("DELETE") ||
           t.isWord("VALUES") || t.isWord("REPLACE");
  }
  return false;
}

bool SqlToken::isWord(std::string_view upper) const { return kind == TokenKind::Word && sameWord(text, upper); }

std::vector<SqlToken> tokenizeSql(std::string_view s) {
  std::vector<SqlToken> out;
  // Reserves space for about one token per three bytes, plus a few.
  out.reserve(s.size() / 3 + 4);
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    const char c = s[i];
    // At the end of the text `next` is '\0', which none of the branches below accept.
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    TokenKind kind = TokenKind::Symbol;
    if (isSpace(c)) {
      while (i < s.size() && isSpace(s[i])) ++i;
      kind = TokenKind::Space;
    } else if (c == '-' && next == '-') {
      // A line comment stops before its newline, so the newline becomes part of the next Space
      // token.
      const auto end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end;
      kind = TokenKind::Comment;
    } else if (c == '/' && next == '*') {
      const auto end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
      kind = TokenKind::Comment;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      i = endOfQuoted(s, i);
      kind = c == '\'' ? TokenKind::String : TokenKind::Quoted;
    } else if (isDigit(c) || (c == '.' && isDigit(next))) {
      i = endOfNumber(s, i);
      kind = TokenKind::Number;
    } else if ((c == ':' || c == '@' || c == '?') && isWordChar(next) && !(c == ':' && next == ':')) {
      ++i;
      while (i < s.size() && isWordChar(s[i])) ++i;
      kind = TokenKind::Parameter;
    } else if (c == '?') {
      ++i;
      kind = TokenKind::Parameter;
    } else if (isWordChar(c)) {
      while (i < s.size() && isWordChar(s[i])) ++i;
      kind = TokenKind::Word;
    } else {
      // A symbol is one character unless the two characters here form one of these operators. Near
      // the end of the text the view is shorter and matches none of them.
      static constexpr std::array<std::string_view, 10> twoChar = {
          "||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "->", "::"};
      ++i;
      for (const auto t : twoChar)
        if (s.substr(start, 2) == t) i = start + 2;
    }
    out.push_back({kind, s.substr(start, i - start)});
  }
  return out;
}

} // namespace pcr1::database::engine
