// The step controller and the window's keys.

#include "station/TF_PontoControleRastreabilidade1.h"

namespace pcr1::station {

void TF_PontoControleRastreabilidade1::LimpaAnimalNaTela() {
  if (anteriorTinhaSigla()) return;
  SetText(edtCracha, "?");
  SetText(edtIdentificadorRFID, "?");
  SetText(edtSexo, "");
  SetText(edtIdade, "");
  for (LookupList* l : {&dblkRaca, &DBLkTipificacao, &DBLkQualidade}) l->selectedKey = Nullable();
  DesmarcaMotivos();
}

void TF_PontoControleRastreabilidade1::ExecutaPasso() {
  FechaListas();
  PreparaTela();
  TOperacao& o = operacaoTela;
  switch (o.atalhoAcionado) {
  case kPassoInicio:
    o.leuCracha = false;
    LimpaAnimal();
    LimpaIdentificadorRFID();
    o.atalhoAcionado = VK_F3;
    o.selecionouLoteAbate = false;
    lblDescricaoLote.caption = lblDescricaoQtd.caption = lblDescricaoDestino.caption = "?";
    if (!anteriorTinhaSigla()) {
      SetText(edtBrinco, "?");
      LimpaAnimalNaTela();
      lblDescricaoIdadeMeses.caption.clear();
    }
    break;
  default: break;
  }
  AtualizaCoresAnomalias();
  AtualizaConfirma();
  if (o.atalhoAcionado == VK_F12) btnConfirmaClick();
  ProcessMessages();
}

void TF_PontoControleRastreabilidade1::FormKeyDown(int& key, ShiftState) {
  if (isFunctionKey(key)) {
    operacaoTela.atalhoAcionado = key;
    ExecutaPasso();
  }
}

void TF_PontoControleRastreabilidade1::campoEntrou(const std::string&) {}

void TF_PontoControleRastreabilidade1::campoSaiu(const std::string&) {}

void TF_PontoControleRastreabilidade1::campoMudou(const std::string& name) {
  // Any change of the ear-tag or badge text, typed or set by the station, takes back the reading.
  if (name == edtBrinco.name)
    operacaoTela.leuBrinco = false;
  else if (name == edtCracha.name)
    operacaoTela.leuCracha = false;
}

void TF_PontoControleRastreabilidade1::campoKeyDown(const std::string&, int&, ShiftState) {}

void TF_PontoControleRastreabilidade1::campoKeyPress(const std::string&, std::string&) {}

void TF_PontoControleRastreabilidade1::listaFechou(const std::string& name) {
  if (name == dblkRaca.name)
    pesquisaRaca.clear();
  else if (name == DBLkGenero.name)
    pesquisaGenero.clear();
  else if (name == dblkCarimbo.name)
    pesquisaCarimbo.clear();
  else if (name == DBLkTipificacao.name)
    pesquisaTipificacao.clear();
  else if (name == DBLkQualidade.name)
    pesquisaQualidade.clear();
}

void TF_PontoControleRastreabilidade1::clicou(const std::string& name) {
  if (name == B_Sair.name)
    FormClose();
  else if (name == btnConfirma.name)
    btnConfirmaClick();
}

// Operations the next steps of the flow complete.
void TF_PontoControleRastreabilidade1::ProcessaCodigoLido(const std::string&) {}
void TF_PontoControleRastreabilidade1::ProcessaLeituraRFID(const std::string&) {}
void TF_PontoControleRastreabilidade1::btnConfirmaClick() {}
void TF_PontoControleRastreabilidade1::ComDataPacketPacket(const std::string& pacote) { ProcessaCodigoLido(pacote); }
void TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket(const std::string& pacote) {
  ProcessaLeituraRFID(pacote);
}
void TF_PontoControleRastreabilidade1::AbreLeitores() {}
void TF_PontoControleRastreabilidade1::FechaLeitores() {}

} // namespace pcr1::station
