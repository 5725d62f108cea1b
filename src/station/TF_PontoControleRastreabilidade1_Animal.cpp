// The per-animal reset of the record and the screen.

#include "station/TF_PontoControleRastreabilidade1.h"

namespace pcr1::station {

void TF_PontoControleRastreabilidade1::LimpaAnimal() {
  TRegistroAbate& r = RegistroAbate;
  r.idRegistroAbate = Nullable();
  r.resultadoClassificacao = Nullable();
  r.idLinhaAbate = Nullable();
  // After an animal registered under an acronym its sex, age and race stay for the next one,
  // unless the plant asks for a clean start every time.
  if (!anteriorTinhaSigla() || igual(Parametros.limpa_brinco_primeiro_ponto, 1)) {
    r.numeroBrinco = Nullable();
    r.sexo = {};
    r.idade = {};
    r.raca = {};
    r.DIA.sexo = {};
    r.DIA.idade.idFaixa = Nullable();
    r.DIA.idade.codigoFaixa = Nullable();
    r.DIA.idade.meses = Nullable();
    r.DIA.Raca = {};
    for (LookupList* l : {&dblkRaca, &DBLkGenero, &dblkCarimbo, &DBLkTipificacao, &DBLkQualidade})
      l->selectedKey = Nullable();
    SetText(edtCracha, "?");
    SetText(edtSexo, "");
    SetText(edtIdade, "");
    lblDescricaoIdadeMeses.caption.clear();
  }
  dblkDesclassificacao.items.clear();
  r.DIA.idDIA = Nullable();
  TAnomalia& a = r.anomalias;
  for (TAnomaliaItem* item : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
    item->desclassificado = false;
  a.desclassificadoPreAbate = false;
  a.desclassificadoCanaleta = false;
  operacaoTela.leuBrinco = false;
  sequenciaConfirmada = Nullable();
}

void TF_PontoControleRastreabilidade1::LimpaIdentificadorRFID() {
  RegistroAbate.tagRFID = Nullable();
  SetText(edtIdentificadorRFID, "?");
  operacaoTela.erroLeituraRFID = false;
}

} // namespace pcr1::station
