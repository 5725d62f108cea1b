#pragma once

// The multi-select search dialog's logic: the caller's SELECT with an active/inactive filter and,
// optionally, a "SEL" column the operator marks; answers the texts of one column of the chosen
// rows. The window draws this state and hands its events here.

#include "database/Connection.h"
#include "database/search/MemoryTable.h"
#include "database/search/PainelPesquisa.h"
#include "database/search/SearchOptions.h"
#include "database/search/StatementLines.h"
#include "database/search/TParametrosPesquisa.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pcr1::database::search {

inline constexpr std::string_view kMensagemSituacao = "Informe uma das situações, \"Ativo\" ou \"Inativo\" !";

class PesquisaGlobal7Report {
public:
  explicit PesquisaGlobal7Report(Connection& connection);

  std::string Caption{kCaptionPesquisa};
  TParametrosPesquisa parametrosPesquisa;
  // Position (from 0) of the result column answered; the "SEL" column is not counted.
  int ResultField = 0;
  bool WordSearch = false;

  PainelPesquisa pnlPesquisa;
  // "Selecionar Todos", "Desmarcar Todos", "Inverter Seleção" and the check box column.
  bool botoesSelecaoVisiveis = false;
  // The active filter panel with "Ativos" and "Inativos".
  bool pnlAtivoVisivel = false;
  bool chkAtivos = true;
  bool chkInativos = false;
  // More than three searchable columns: the grid sizes its columns to their content;
  // otherwise they share its width.
  bool ajustaColunasAoConteudo = false;

  // The grid: the check box column, nine data columns and the hidden active column, each bound
  // to a result column (`campo`, -1 for none).
  struct ColunaGrade {
    int campo = -1;
    bool visivel = false;
    std::string titulo;
  };
  static constexpr int kColunaSelecao = 0;
  static constexpr int kColunaAtivo = 10;
  std::array<ColunaGrade, 11> colunasGrade;

  StatementLines sql;
  MemoryTable resultado;
  Decisao decisao = Decisao::Nenhuma;
  // Shows an information message with an OK button.
  std::function<void(const std::string&)> Informa;

  // Runs the dialog with the parameters the caller filled: `mostraModal` runs the operator's
  // part unless the first search already accepted. Answers the chosen rows' texts, or nothing
  // when the operator cancels or anything fails. Never raises; the parameters are reset.
  using Modal = std::function<void(PesquisaGlobal7Report&)>;
  std::optional<std::vector<std::string>> Open(const Modal& mostraModal);

  bool multiplaSelecao() const { return parametrosPesquisa.utilizaMultiplasSelecao; }

  // The search; `aceitaLinhaUnica`: exactly one row accepts it at once. A statement error is
  // raised to the window, which shows it and stays open.
  void Localiza(bool aceitaLinhaUnica = true);
  // The check boxes run the search without accepting a single row.
  void ClicaAtivos(bool marcado);
  void ClicaInativos(bool marcado);

  // The selection buttons: only when there are rows; the current row stays current.
  void SelecionarTodos();
  void DesmarcarTodos();
  void InverterSelecao();
  // The operator ticks or clears the check box of a row.
  void MarcaLinha(int linha, bool marcado);
  bool linhaMarcada(int linha) const;

  // A double click marks the row (with multiple selection) and accepts.
  void DuploClique(int linha);
  void ClicaOk() { decisao = Decisao::Ok; }
  void ClicaCancela() { decisao = Decisao::Cancela; }

  struct CoresLinha {
    Cor texto;
    std::optional<Cor> fundo; // none: the grid's own
  };
  CoresLinha CorLinha(int linha, bool selecionada) const;

private:
  void abre();
  void FormShow();
  std::vector<std::string> valores() const;
  int colunaSel() const;
  template <typename F> void paraCadaLinha(F&& novoValor);

  Connection& connection_;
  MemoryTable::Binds binds_;
};

} // namespace pcr1::database::search
