#pragma once

// The single-row search dialog's logic: wraps a caller's SELECT, shows its rows, narrows them by
// the search panel, orders them by a column title, and answers the value of one column of the
// row the operator picks. The window draws this state and hands its events here.

#include "database/Connection.h"
#include "database/Value.h"
#include "database/search/MemoryTable.h"
#include "database/search/PainelPesquisa.h"
#include "database/search/SearchOptions.h"
#include "database/search/StatementLines.h"

#include <functional>
#include <string>
#include <string_view>

namespace pcr1::database::search {

class PesquisaGlobal7 {
public:
  explicit PesquisaGlobal7(Connection& connection) : connection_(connection) {}

  std::string Caption{kCaptionPesquisa};
  // Public fields of the window, kept for callers; this dialog reads none of them.
  int ResultField = 0;
  bool WordSearch = false;

  // The search panel; hidden, with "&Localizar" and F3, in the grid-only style.
  PainelPesquisa pnlPesquisa;
  bool btnLocalizarVisivel = true;
  bool f3Habilitado = true;

  StatementLines sql;
  MemoryTable resultado;
  Decisao decisao = Decisao::Nenhuma;

  // Runs the dialog: builds and opens the statement, lets `mostraModal` run the operator's part
  // (it returns once `decisao` is taken or the window closed), and answers the value of column
  // `ResultField` (from 1) of the current row, or null unless the operator accepted.
  using Modal = std::function<void(PesquisaGlobal7&)>;
  Value Open(std::string_view SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
             std::string_view OrderField, const Modal& mostraModal);

  // Grid columns named ROWID are never shown.
  bool colunaVisivel(int coluna) const;
  // On showing, the focus goes to the search text in the word-search style, to the grid otherwise.
  bool focoNaPesquisa() const { return pnlPesquisa.visivel; }

  // The search action ("&Localizar", F3, Enter in the search text). A statement error is raised
  // to the window, which shows it and stays open. Exactly one row accepts it at once.
  void Localiza();
  // A click on a column title: orders by that column's field name.
  void OrdenaPorColuna(int coluna);

  void ClicaOk() { decisao = Decisao::Ok; }
  void ClicaCancela() { decisao = Decisao::Cancela; }

private:
  void abreResultado();

  Connection& connection_;
  int colunaResultado_ = 1;
  MemoryTable::Binds binds_;
};

} // namespace pcr1::database::search
