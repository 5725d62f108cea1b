#pragma once

// The one reading of a statement's text that every rewrite of the plant's SQL shares: string
// literals, quoted names, comments, parameters and numbers are whole tokens, so nothing inside
// them is ever taken for syntax. The tokens are views into the text; concatenated they give it
// back unchanged.

#include <string_view>
#include <vector>

namespace pcr1::database::engine {

enum class TokenKind {
  Space,     // blanks
  Comment,   // -- to the end of the line, or /* ... */
  Word,      // a name or keyword: letters, digits, _ $ # and any non-ASCII byte
  Quoted,    // "name" (also `name` and [name], which SQLite reads)
  Number,    // 12, 1.5, .5, 1e-5, 0x1F
  String,    // 'text', a doubled quote standing for one
  Parameter, // :NAME, ?, ?1, @NAME
  Symbol,    // one operator or punctuation: ( ) , . + - * / || <= >= <> != :: and the like
};

struct SqlToken {
  TokenKind kind;
  std::string_view text;

  bool blank() const { return kind == TokenKind::Space || kind == TokenKind::Comment; }
  bool is(std::string_view symbol) const { return kind == TokenKind::Symbol && text == symbol; }
  // A word equal to `upper` (given in upper case) without regard to case.
  bool isWord(std::string_view upper) const;
};

// Unterminated literals and comments run to the end of the text.
std::vector<SqlToken> tokenizeSql(std::string_view sql);

// Whether the statement is a query or a data change (SELECT, WITH, INSERT, UPDATE, DELETE,
// VALUES, REPLACE, or one of them in parentheses): the only statements the plant's dialect is
// translated in. Schema statements are left as written, since other tools read them too.
bool isQueryOrDataChange(const std::vector<SqlToken>& tokens);

// Whether two words are equal without regard to (ASCII) case.
bool sameWord(std::string_view a, std::string_view b);

} // namespace pcr1::database::engine
