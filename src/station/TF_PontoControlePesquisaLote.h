#pragma once

// The lot search dialog's logic: the day's lots of the company, the current row and the keys
// that close it. Drawn by the Qt view; answered from a script in the headless station.

#include "database/Connection.h"
#include "database/DateTime.h"
#include "database/Value.h"
#include "station/Keys.h"

#include <optional>
#include <string>
#include <vector>

namespace pcr1::station {

class TF_PontoControlePesquisaLote {
public:
  struct Coluna {
    std::string campo, titulo;
  };
  enum class Resultado { Nenhum, Ok, Cancela };

  std::string Caption = "Pesquisa Lote";
  int ClientWidth = 927;
  int ClientHeight = 563;
  std::string captionSair = "<F11> &Cancela";
  std::string captionOk = "<F12> &Ok";
  std::string hintOk = "Fechar a janela";
  bool okHabilitado = true;
  bool sairHabilitado = true;
  // The grid gridLotes: its columns, in order (the untitled one shows DESCRICAO_RASTREADO).
  std::vector<Coluna> colunas = {{"SEQUENCIA_LOTE", "Seq"},
                                 {"NUMERO_LOTE", "Lote"},
                                 {"CURRAL", "Curral"},
                                 {"ID_ORDEM_COMPRA_GADO", "O.C."},
                                 {"PECUARISTA", "Pecuarista"},
                                 {"PROCEDENCIA", "Cidade"},
                                 {"QUANTIDADE_CABECAS", "Quantidade"},
                                 {"DESCRICAO_RASTREADO", ""},
                                 {"SIGLA_DESTINO_REBAIXADA", "Procedência"},
                                 {"ESPECIE", "Espécie"}};
  // Q_PesquisaLote: every column of the day's lots, one row per lot.
  std::vector<std::string> campos;
  std::vector<std::vector<database::Value>> linhas;
  int linhaAtual = 0;
  Resultado resultado = Resultado::Nenhum;

  // Opens the lot list of the date for the company.
  void Abre(database::Connection& connection, const database::DateTime& dataAbate, const database::Value& empresa);
  const database::Value& valor(const std::string& campo) const;
  // Makes the row of that lot current; false when it is not listed.
  bool SelecionaLote(const database::Value& idLoteAbate);

  // Enter clicks OK and Esc clicks Cancel while the buttons are enabled; F12/F11 too.
  void KeyDown(int key);
  void DuploClique() { ClicaOk(); }
  void ClicaOk();
  void ClicaSair();
};

} // namespace pcr1::station
