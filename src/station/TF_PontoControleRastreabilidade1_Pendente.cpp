// Operations whose rules are being written; they keep the station usable meanwhile.

#include "station/TF_PontoControleRastreabilidade1.h"

namespace pcr1::station {

// Every definition down to the end of this list has an empty body or returns a fixed value, so
// calling one changes no state and reads no data.
void TF_PontoControleRastreabilidade1::CarregaSiglasRastreabilidade(const database::Value&) {}
void TF_PontoControleRastreabilidade1::CarregaQuantidadesGta() {}
void TF_PontoControleRastreabilidade1::CarregaValidacoesDestino() {}
// With this version, quantity checks never report that the GTA's declared heads are exceeded.
bool TF_PontoControleRastreabilidade1::ExcedeQuantidadeGta(const std::string&) { return false; }
void TF_PontoControleRastreabilidade1::AvaliaSexo(bool) {}
void TF_PontoControleRastreabilidade1::CarregaFaixaIdade() {}
void TF_PontoControleRastreabilidade1::AvaliaIdade() {}
void TF_PontoControleRastreabilidade1::AvaliaRaca() {}
void TF_PontoControleRastreabilidade1::CarregaLinhaAbate() {}
void TF_PontoControleRastreabilidade1::CarregaGenerosDaIdade(const database::Value&) {}
void TF_PontoControleRastreabilidade1::AtualizaListaGeneros() {}
void TF_PontoControleRastreabilidade1::ValidaIdadeGenero() {}
// This version reports that no weighing classification exists for any company and species pair.
bool TF_PontoControleRastreabilidade1::ExisteClassificacaoPesagem(std::int64_t, std::int64_t) { return false; }
// This version accepts every species and sex pair.
bool TF_PontoControleRastreabilidade1::SexoConfereComGenero(std::int64_t, const std::string&) { return true; }
bool TF_PontoControleRastreabilidade1::ExisteCodigoIdade(const std::string&) { return false; }
void TF_PontoControleRastreabilidade1::ValidaNumeroDigitado() {}
// This version returns the ear-tag reading unchanged, with no trimming and no change of case.
std::string TF_PontoControleRastreabilidade1::NormalizaBrinco(const std::string& entrada) { return entrada; }
void TF_PontoControleRastreabilidade1::ProcessaBrinco(const std::string&) {}
void TF_PontoControleRastreabilidade1::ProcessaCracha(const std::string&) {}
// This version returns the RFID reading unchanged, and VerificaIdentificadorRFID below accepts
// every reading.
std::string TF_PontoControleRastreabilidade1::NormalizaIdentificadorRFID(const std::string& leitura) { return leitura; }
bool TF_PontoControleRastreabilidade1::VerificaIdentificadorRFID() { return true; }

} // namespace pcr1::station
