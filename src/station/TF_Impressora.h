#pragma once

// The printer choice dialogs "Configurações de Impressão": one port list for the identification
// label, or two when the station also prints leather labels. Drop-down lists without free
// typing; the view draws them, the station reads the choice when the dialog closes with OK.

#include <string>
#include <vector>

namespace pcr1::station {

// A drop-down list of port names; `itemIndex` -1 is no selection.
struct PortaLista {
  std::string name;
  std::string label;
  int itemIndex = -1;

  static const std::vector<std::string>& Items();
  // Selects the port when it is in the list; no selection otherwise.
  void Seleciona(const std::string& porta);
  std::string Text() const;
};

class TF_Impressora {
public:
  std::string Caption = "Configurações de Impressão";
  std::string focused = "cbPortaImpressao";
  PortaLista cbPortaImpressao{"cbPortaImpressao", "Porta"};
};

class TF_ImpressoraCouro {
public:
  std::string Caption = "Configurações de Impressão";
  std::string focused = "cbPortaImpressao";
  PortaLista cbPortaImpressao{"cbPortaImpressao", " Etiqueta Identificação"};
  PortaLista cbPortaImpressaoEtqCouro{"cbPortaImpressaoEtqCouro", "Etiqueta Couro"};
};

// "Selecionar a Etiqueta para Reimpressão": which labels a reprint prints.
class TF_PontoControleRastreabilidade1SelecionarEtiqueta {
public:
  std::string Caption = "Selecionar a Etiqueta para Reimpressão";
  struct CheckBox {
    std::string name, caption;
    bool checked = false;
  };
  CheckBox chkEtiquetaIdentificacao{"chkEtiquetaIdentificacao", "Etiqueta Identificação", true};
  CheckBox chkEtiquetaCouro{"chkEtiquetaCouro", "Etiqueta Couro", false};
};

} // namespace pcr1::station
