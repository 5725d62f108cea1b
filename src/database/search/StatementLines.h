#pragma once

// The statement of a search dialog as a list of lines: the caller's SELECT wrapped in an outer
// one, with two marker comments that find the slots of the search condition and of the order.

#include <string>
#include <string_view>
#include <vector>

namespace pcr1::database::search {

class StatementLines {
public:
  // The single-row dialog's statement: SELECT * FROM (, the caller's statement, ), the markers,
  // and the ORDER BY line when an order column is given.
  static StatementLines PesquisaGlobal(std::string_view sql, std::string_view orderField);
  // The multi-select dialog's statement: SELECT T.*  FROM (, the caller's statement, ) T , the
  // markers.
  static StatementLines PesquisaGlobalReport(std::string_view sql);

  // Replaces whatever stands between the WHERE marker and the ORDER BY marker by `linha`.
  void replaceCondition(std::string linha);
  // Replaces everything from the last ORDER BY marker on by an ORDER BY on that column.
  void replaceOrder(std::string_view fieldName);
  void append(std::string linha) { lines_.push_back(std::move(linha)); }

  const std::vector<std::string>& lines() const { return lines_; }
  // The lines joined by line feeds, as the engine runs them.
  std::string text() const;

private:
  std::vector<std::string> lines_;
};

} // namespace pcr1::database::search
