#pragma once

#include "database/Connection.h"
#include "station/RegistroAbate.h"

#include <string>

namespace pcr1::station {

// The station's plant settings, read at every show of the window. Every field but the two
// printer ports keeps a database null (a null switch fails a test for 1 and for 0).
struct TParametros {
  Nullable defaultCompany;
  Nullable pontoLeituraCracha;
  Nullable metodoIdentificaAnimalAbate;
  Nullable idLayoutEtqIdentificaAbate;
  std::string portaImpressora = "TSPRN";
  Nullable modoDesclassificacaoRastreab;
  Nullable motivoDesclassificacaoCanaleta;
  Nullable utilizaSeqLoteAutomatica;
  Nullable buscaSequenciaRastreabilidade;
  Nullable permiteAlterarSeq;
  Nullable limpa_brinco_primeiro_ponto;
  Nullable tipo_leitor;
  Nullable estacao;
  Nullable tipo_sequencia_abate;
  Nullable obriga_raca_primeiro_ponto;
  Nullable informa_genero_primeiro_ponto;
  Nullable tolerancia_mes;
  Nullable utiliza_tolerancia_descl_idade;
  Nullable layout_etiqueta_ativo;
  Nullable exibi_quadro_sequencia_gerada;
  Nullable informar_veiculo_ponto1;
  Nullable ponto_desclass_cronologia;
  Nullable novo_layout;
  Nullable NaoAlteraClassifPontoAnt;
  std::string portaImpressoraCouro = "TSPRN";
  Nullable layout_etiqueta_couro;
  Nullable imprimir_etiqueta_couro_p1;
  Nullable layout_etiqueta_couro_ativo;
  Nullable novo_layout_etiqueta_couro;
};

// Fills `parametros`, sets `layoutExpGrf` (the identification layout id, 0 when null) and the
// fixed motive acronyms of `anomalias`. The parameter and reader-type reads swallow their
// errors; the company, workstation name and configuration reads do not.
void CarregaParametros(database::Connection& connection, TParametros& parametros, double& layoutExpGrf,
                       TAnomalia& anomalias);

} // namespace pcr1::station
