#pragma once

#include "database/search/PainelPesquisa.h"
#include "database/search/SearchOptions.h"

#include <functional>

class QDialog;
class QKeyEvent;
class QPushButton;
class QTableWidget;

namespace pcr1::ui {

class PainelPesquisaView;
class TCF_Global_Form7;

// What both global search dialogs are built of: OK, Cancela and Localizar on the tool bar, the
// search panel right below it, and a read-only grid that selects one whole row at a time.
struct PesquisaGlobalPartes {
  QPushButton* B_Ok = nullptr;
  QPushButton* B_Cancela = nullptr;
  QPushButton* B_Localizar = nullptr;
  PainelPesquisaView* pnlPesquisa = nullptr;
  QTableWidget* grdPesquisa = nullptr;
};

// Builds the parts on `form`: OK and Cancela run their actions, and Localizar is enabled while
// the panel holds a search it can run.
PesquisaGlobalPartes MontaPartesPesquisa(TCF_Global_Form7& form, database::search::PainelPesquisa& painel,
                                         int larguraPainel, const std::function<void()>& ok,
                                         const std::function<void()>& cancela);

// Closes the dialog as its logic decided: accepted on OK, rejected on Cancela, open otherwise.
void EncerraSeDecidido(QDialog& dialog, database::search::Decisao decisao);

// Builds the parts into the dialog's own members of the same names; OK and Cancela tell the
// dialog's logic (its `logica()`) and close the dialog when it decided.
template <typename Dialogo> void MontaPesquisaGlobal(Dialogo& dialogo, int larguraPainel) {
  const auto decide = [&dialogo](auto acao) {
    return [&dialogo, acao] {
      acao(dialogo.logica());
      EncerraSeDecidido(dialogo, dialogo.logica().decisao);
    };
  };
  const PesquisaGlobalPartes p = MontaPartesPesquisa(dialogo, dialogo.logica().pnlPesquisa, larguraPainel,
                                                     decide([](auto& logica) { logica.ClicaOk(); }),
                                                     decide([](auto& logica) { logica.ClicaCancela(); }));
  dialogo.B_Ok = p.B_Ok;
  dialogo.B_Cancela = p.B_Cancela;
  dialogo.B_Localizar = p.B_Localizar;
  dialogo.pnlPesquisa = p.pnlPesquisa;
  dialogo.grdPesquisa = p.grdPesquisa;
}

// Enter or Return without Ctrl or Alt.
bool TeclaEnter(const QKeyEvent* event);

} // namespace pcr1::ui
