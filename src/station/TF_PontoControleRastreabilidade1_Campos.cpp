// The fields' own handlers: enter, exit, change, key-down, key-press, close-up, and the
// incremental search of the lists.

#include "station/TF_PontoControleRastreabilidade1.h"

#include <algorithm>
#include <cctype>

namespace pcr1::station {

namespace {

// Compares byte by byte with toupper on both sides, so "ne" matches "Nelore"; a prefix longer than
// the text never matches, and an empty prefix matches any text.
bool comecaSemCaixa(const std::string& texto, const std::string& prefixo) {
  if (prefixo.size() > texto.size()) return false;
  return std::equal(prefixo.begin(), prefixo.end(), texto.begin(),
                    [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
}

// These are the keys that end a field's input and move the station on; every other key is typing.
bool enterOuFuncao(int key) { return key == VK_RETURN || isFunctionKey(key); }

} // namespace

// Gives each searchable list its own typed-so-far buffer; nullptr for any other control, which
// callers use to tell a searchable list from the rest.
std::string* TF_PontoControleRastreabilidade1::textoPesquisa(const std::string& name) {
  if (name == dblkRaca.name) return &pesquisaRaca;
  if (name == DBLkGenero.name) return &pesquisaGenero;
  if (name == dblkCarimbo.name) return &pesquisaCarimbo;
  if (name == DBLkTipificacao.name) return &pesquisaTipificacao;
  if (name == DBLkQualidade.name) return &pesquisaQualidade;
  if (name == dblkDesclassificacao.name) return &pesquisaMotivo;
  return nullptr;
}

// Enter and function keys leave the buffer alone, an arrow key starts the search over, and any
// other key is appended as a character before the first matching row is selected.
void TF_PontoControleRastreabilidade1::pesquisaIncremental(const std::string& name, int key) {
  std::string* texto = textoPesquisa(name);
  if (texto == nullptr || key == VK_RETURN || isFunctionKey(key)) return;
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    texto->clear();
    return;
  }
  *texto += static_cast<char>(key);
  // The search stops at the first checked-list item whose reason description starts with the
  // buffer; with no match the item index stays where it was.
  if (name == dblkDesclassificacao.name) {
    // The check list shows the acronyms; its rows are the reasons, found by their description.
    const auto& itens = dblkDesclassificacao.items;
    for (std::size_t i = 0; i < itens.size(); ++i) {
      const auto motivo = std::find_if(listaMotivos.begin(), listaMotivos.end(),
                                       [&](const auto& m) { return m.first == itens[i].text; });
      if (motivo != listaMotivos.end() && comecaSemCaixa(motivo->second, *texto)) {
        dblkDesclassificacao.itemIndex = static_cast<int>(i);
        return;
      }
    }
    return;
  }
  // Other lists select the key of their first row whose stamp (for the stamp list) or description
  // starts with the buffer, in any case; typing "A" then "N" selects the first row starting with
  // "an".
  Control* c = control(name);
  if (c == nullptr || c->kind != ControlKind::Lookup) return;
  auto* lista = static_cast<LookupList*>(c);
  const std::string campo = name == dblkCarimbo.name ? "CARIMBO_RECEPCAO" : "DESCRICAO";
  for (std::size_t i = 0; i < lista->rows.size(); ++i) {
    if (comecaSemCaixa(lista->value(i, campo).asText(), *texto)) {
      lista->selectedKey = lista->value(i, lista->keyField);
      return;
    }
  }
}

// A scanned ear tag stays visible on entry, while a hand-typed one is wiped. The badge field is
// always emptied, with F4 highlighted as the active step.
void TF_PontoControleRastreabilidade1::campoEntrou(const std::string& name) {
  if (name == edtBrinco.name) {
    if (!operacaoTela.leuBrinco) SetText(edtBrinco, "");
  } else if (name == edtCracha.name) {
    SetText(edtCracha, "");
    operacaoTela.atalhoAcionado = VK_F4;
    DestacaAtalhos();
  } else if (std::string* texto = textoPesquisa(name)) {
    texto->clear();
  }
}

// Leaving any editable field hands the keys back to the window; sex and age are judged on exit
// only in disqualification mode 2, otherwise the age just loads its range.
void TF_PontoControleRastreabilidade1::campoSaiu(const std::string& name) {
  const bool modo2 = igual(Parametros.modoDesclassificacaoRastreab, 2);
  if (control(name) != nullptr && control(name)->editable()) KeyPreview = true;
  if (name == edtSexo.name) {
    if (modo2) AvaliaSexo();
  } else if (name == edtIdade.name) {
    if (modo2)
      AvaliaIdade();
    else
      CarregaFaixaIdade();
  } else if (name == dblkRaca.name) {
    GravaRaca();
  } else if (name == DBLkTipificacao.name) {
    GravaTipificacao();
  } else if (name == DBLkQualidade.name) {
    GravaQualidade();
  } else if (name == DBLkGenero.name) {
    ValidaIdadeGenero();
  } else if (name == dblkDesclassificacao.name) {
    // The flag follows the list as it is left, so unchecking every item clears it again.
    RegistroAbate.anomalias.desclassificadoCanaleta = dblkDesclassificacao.anyChecked();
  }
}

void TF_PontoControleRastreabilidade1::campoMudou(const std::string& name) {
  // Any change of the ear-tag or badge text, typed or set by the station, takes back the reading.
  if (name == edtBrinco.name)
    operacaoTela.leuBrinco = false;
  else if (name == edtCracha.name)
    operacaoTela.leuCracha = false;
}

// Enter runs no step; a function key runs its own.
void TF_PontoControleRastreabilidade1::passoDoCampo(int key) {
  KeyPreview = true;
  executa(key == VK_RETURN ? kPassoNenhum : key);
}

// Each field decides here whether a key is typing, a validation, or a step of the station.
void TF_PontoControleRastreabilidade1::campoKeyDown(const std::string& name, int& key, ShiftState shift) {
  const bool modo2 = igual(Parametros.modoDesclassificacaoRastreab, 2);
  if (name == edtSequenciaAbate.name) {
    // The reprint field has no step of its own: its Enter is the window's, which prints the
    // second copy of the typed sequence (and puts the field away).
    if (key == VK_RETURN) FormKeyDown(key, shift);
  } else if (name == edtBrinco.name) {
    // Any typing key marks the ear tag as entered by hand, which the registration stores as
    // MANUAL.
    if (!enterOuFuncao(key)) {
      operacaoTela.brincoManual = 1;
      return;
    }
    // Only a number the reader did not supply is validated; F2 is this field's own step and is not
    // run again from inside it.
    if (!operacaoTela.leuBrinco) ValidaNumeroDigitado();
    KeyPreview = true;
    if (isFunctionKey(key) && key != VK_F2) executa(key);
  } else if (name == edtCracha.name) {
    if (!enterOuFuncao(key)) return;
    if (!operacaoTela.leuCracha) ValidaNumeroDigitado();
    KeyPreview = true;
    // F4 is the badge field's own step, so it is skipped here the same way.
    if (isFunctionKey(key) && key != VK_F4) executa(key);
  } else if (name == edtIdentificadorRFID.name) {
    if (enterOuFuncao(key)) passoDoCampo(key);
  } else if (name == edtSexo.name) {
    if (!enterOuFuncao(key)) return;
    KeyPreview = true;
    if (modo2) AvaliaSexo();
    passoDoCampo(key);
  } else if (name == edtIdade.name) {
    if (!enterOuFuncao(key)) return;
    KeyPreview = true;
    if (modo2)
      AvaliaIdade();
    else
      CarregaFaixaIdade();
    passoDoCampo(key);
  } else if (textoPesquisa(name) != nullptr) {
    // Typing keys feed the incremental search; Enter or a function key confirms the list's choice
    // first and then moves on.
    if (!enterOuFuncao(key)) {
      pesquisaIncremental(name, key);
      return;
    }
    if (name == dblkRaca.name) {
      if (modo2) AvaliaRaca();
    } else if (name == DBLkTipificacao.name) {
      ConfirmaTipificacao();
    } else if (name == DBLkQualidade.name) {
      ConfirmaQualidade();
    } else if (name == DBLkGenero.name) {
      ConfirmaGenero();
    } else if (name == dblkCarimbo.name) {
      ConfirmaCarimbo();
    } else if (name == dblkDesclassificacao.name) {
      MarcaDesclassificacaoManual();
    }
    passoDoCampo(key);
  }
}

void TF_PontoControleRastreabilidade1::campoKeyPress(const std::string& name, std::string& key) {
  if (name == edtSequenciaAbate.name) {
    // The field was put away by its Enter: that Enter's character ends there, and from now on
    // no field has the focus, so the window takes the keys (a reader's wedge scan included).
    if (!podeFocar(name)) {
      key.clear();
      SetFocus("");
    }
  } else if (name == edtSexo.name) {
    // Backspace is let through; every other character is consumed, and only F or M, in either
    // case, replaces the field and sets the record's sex.
    if (key == "\b") return;
    std::string k = key;
    if (k.size() == 1) k[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if (k == "F" || k == "M") {
      SetText(edtSexo, k);
      RegistroAbate.sexo.value = Nullable(k);
    }
    key.clear();
  } else if (name == edtIdade.name) {
    // Letters never reach the age field; digits and other characters pass.
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])) != 0) key.clear();
  }
}

// A closed drop-down forgets its search. The disqualification list takes the focus back when it
// can.
void TF_PontoControleRastreabilidade1::listaFechou(const std::string& name) {
  if (std::string* texto = textoPesquisa(name)) texto->clear();
  if (name == dblkDesclassificacao.name && podeFocar(name)) SetFocus(name);
}

// Buttons are told apart by name; a name not listed here does nothing.
void TF_PontoControleRastreabilidade1::clicou(const std::string& name) {
  if (name == B_Sair.name)
    FormClose();
  else if (name == btnConfirma.name)
    btnConfirmaClick();
  else if (name == SpeedButton2.name)
    B_SegundaViaClick();
  else if (name == B_UltimaEtiqueta.name)
    B_UltimaEtiquetaClick();
  else if (name == B_Impressora.name)
    B_ImpressoraClick();
  else if (name == B_CarregarGRF.name)
    B_CarregarGRFClick();
  else if (name == SpeedButton1.name)
    B_PortaClick();
  else if (name == btnLeitorRFID.name)
    btnLeitorRFIDClick();
}

} // namespace pcr1::station
