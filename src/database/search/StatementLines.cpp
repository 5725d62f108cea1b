/*
 * Builds and edits the line list of a search dialog's statement. The two factories wrap the
 * caller's SELECT and place the WHERE and ORDER BY markers. replaceCondition and replaceOrder find
 * those markers and swap out the lines that follow them, and text() joins the lines for the
 * engine.
 */
#include "database/search/StatementLines.h"

#include "database/DatabaseError.h"
#include "database/search/Predicado.h"
#include "database/search/SearchOptions.h"

#include <algorithm>

namespace pcr1::database::search {

namespace {

// Matches a whole line exactly, so a marker with extra spaces, or one that shares a line with
// other text, is not found and the edit throws.
std::vector<std::string>::iterator marker(std::vector<std::string>& lines, std::string_view name) {
  const auto it = std::find(lines.begin(), lines.end(), name);
  if (it == lines.end()) throw DatabaseError("Instrução de pesquisa sem o marcador " + std::string(name));
  return it;
}

} // namespace

StatementLines StatementLines::PesquisaGlobal(std::string_view sql, std::string_view orderField) {
  StatementLines s;
  // Every engine takes a named derived table; not every one takes an unnamed one.
  s.lines_ = {"SELECT * FROM (", std::string(sql), ") PESQUISA", std::string(kMarcadorWhere),
              std::string(kMarcadorOrderBy)};
  if (!orderField.empty()) s.lines_.push_back("ORDER BY " + quoteIdentifier(orderField));
  return s;
}

StatementLines StatementLines::PesquisaGlobalReport(std::string_view sql) {
  StatementLines s;
  s.lines_ = {"SELECT T.*  FROM (", std::string(sql), ") T ", std::string(kMarcadorWhere),
              std::string(kMarcadorOrderBy)};
  return s;
}

void StatementLines::replaceCondition(std::string linha) {
  auto where = marker(lines_, kMarcadorWhere);
  const auto order = std::find(where, lines_.end(), kMarcadorOrderBy);
  if (order == lines_.end())
    throw DatabaseError("Instrução de pesquisa sem o marcador " + std::string(kMarcadorOrderBy));
  where = lines_.erase(where + 1, order) - 1;
  // erase returns the ORDER BY marker, so stepping back one lands on the WHERE marker again; lines
  // W, x, y, O become W, linha, O.
  lines_.insert(where + 1, std::move(linha));
}

void StatementLines::replaceOrder(std::string_view fieldName) {
  const auto last = std::find(lines_.rbegin(), lines_.rend(), kMarcadorOrderBy);
  if (last == lines_.rend())
    throw DatabaseError("Instrução de pesquisa sem o marcador " + std::string(kMarcadorOrderBy));
  // last.base() points one past the marker and prev gives the marker itself, so the marker and
  // everything after it go before the two lines below rebuild them.
  lines_.erase(std::prev(last.base()), lines_.end());
  lines_.emplace_back(kMarcadorOrderBy);
  lines_.push_back("ORDER BY " + quoteIdentifier(fieldName));
}

std::string StatementLines::text() const {
  std::string out;
  for (const std::string& l : lines_) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

} // namespace pcr1::database::search
