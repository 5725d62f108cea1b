/*
 * Open wraps the caller's SQL in StatementLines, loads it into resultado, sets up the panel, hands
 * control to mostraModal and then reads the accepted value. Localiza rewrites the statement's
 * condition and OrdenaPorColuna its order; both reload through abreResultado with the stored
 * binds_.
 */
#include "database/search/PesquisaGlobal7.h"

#include "database/DatabaseError.h"

#include <fmt/format.h>

namespace pcr1::database::search {

Value PesquisaGlobal7::Open(std::string_view SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                            std::string_view OrderField, const Modal& mostraModal) {
  // Closes resultado on every way out of Open, including a raise, so no result outlives the call.
  struct CloseOnExit {
    MemoryTable& t;
    ~CloseOnExit() { t.close(); }
  } closeOnExit{resultado};

  colunaResultado_ = ResultField;
  decisao = Decisao::Nenhuma;
  binds_.clear();
  sql = StatementLines::PesquisaGlobal(SQL, OrderField);
  abreResultado();

  const bool palavra = Style == pgStyle::pgWordSearch;
  pnlPesquisa.visivel = palavra;
  btnLocalizarVisivel = palavra;
  f3Habilitado = palavra;
  if (palavra) {
    pnlPesquisa.campos = resultado.fieldNames();
    // The preselection counts every column, ROWID included; the column stays chosen by name.
    pnlPesquisa.selecionaCampo(DefaultField);
    pnlPesquisa.removeCampo("ROWID");
    pnlPesquisa.selecionaComparacao(DefaultOperator);
  }

  if (mostraModal) mostraModal(*this);

  if (decisao != Decisao::Ok || !resultado.active() || resultado.current() < 0) return Value();
  // ResultField counts from 1, so 1 reads result column 0; 0 or a number past the last column
  // raises.
  if (colunaResultado_ < 1 || colunaResultado_ > resultado.fieldCount())
    throw DatabaseError(fmt::format("A pesquisa não tem a coluna {} do resultado.", colunaResultado_));
  return resultado.value(resultado.current(), colunaResultado_ - 1);
}

bool PesquisaGlobal7::colunaVisivel(int coluna) const {
  return coluna >= 0 && coluna < resultado.fieldCount() && !mesmoNome(resultado.fieldName(coluna), "ROWID");
}

void PesquisaGlobal7::Localiza() {
  Condicao c = pnlPesquisa.condicao();
  sql.replaceCondition(std::move(c.linha));
  // Kept in binds_ so a later OrdenaPorColuna reopens with the same search value.
  binds_ = {{std::string(kParametroPesquisa), std::move(c.valor)}};
  abreResultado();
  if (resultado.recordCount() == 1) ClicaOk();
}

void PesquisaGlobal7::OrdenaPorColuna(int coluna) {
  // A column index outside the result is ignored.
  if (coluna < 0 || coluna >= resultado.fieldCount()) return;
  sql.replaceOrder(resultado.fieldName(coluna));
  abreResultado();
}

void PesquisaGlobal7::abreResultado() { resultado.open(connection_, sql.text(), binds_); }

} // namespace pcr1::database::search
