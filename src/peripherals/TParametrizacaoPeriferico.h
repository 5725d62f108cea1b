/*
 * Declares the peripheral settings record, the parity and flow-control enums its serial fields
 * use, the parsers that turn words into those enums, and the loader that fills the record from the
 * database. The member defaults are the values a workstation without a row ends up with, before
 * the reader overrides are applied.
 */
#pragma once

#include "database/Connection.h"

#include <string>

namespace pcr1::peripherals {

// One value per parity word paridadeDe knows; ppEspaco is also what an unknown word maps to.
enum class TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
// cfNenhum doubles as the result for unknown words.
enum class TControleFluxo { cfNenhum, cfHardware, cfSoftware };

TParidadePeriferico paridadeDe(const std::string& palavra);
TControleFluxo controleFluxoDe(const std::string& palavra);

// The workstation's peripheral settings (one row per workstation and company). Most fields
// belong to other programs of the plant and are only carried.
struct TParametrizacaoPeriferico {
  // False until a row is found; without one, the member defaults below hold for every other field.
  bool Parametrizado = false;
  bool ArmazenaBuffer = false;
  // Port and scale names are upper-cased on load; the Tipo and String texts are kept as read.
  std::string Balanca;
  std::string PortaComunicacao;
  int TempoEspera = 0;
  // At most one byte each when loaded from a row.
  std::string CaracterEstab;
  std::string CaracterOsc;
  std::string MascaraStringPeso;
  // Defaults to 1, unlike the other integers, so a workstation with no row keeps both
  // stabilization flags on.
  int UtilizaEstabilizacaoBalanca = 1;
  int UtilizaEstabilizacaoBalancao = 1;
  int TamanhoString = 0;
  int NumeroDecimais = 0;
  int CaracterInicio = 0;
  int CaracterFim = 0;
  int PosicoesInicioPeso = 0;
  int PosicoesInicioEstab = 0;
  int QuantidadeVerificacaoPeso = 0;
  double VariacaoVerificacaoPeso = 0;
  int BitsSegundos = 0;
  int BitsDados = 0;
  double BitsParada = 0;
  TParidadePeriferico Paridade = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxo = TControleFluxo::cfNenhum;
  std::string PortaComunicacaoLeitor;
  std::string TipoLeitor;
  std::string StringInicioLeitor;
  std::string StringFimLeitor;
  int BitsSegundosLeitor = 0;
  int BitsDadosLeitor = 0;
  double BitsParadaLeitor = 0;
  TParidadePeriferico ParidadeLeitor = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxoLeitor = TControleFluxo::cfNenhum;
  int EnviarFeedBackLeitorSerial = 0;
  int AtivaLeitor2 = 0;
  std::string PortaComunicacaoLeitor2;
  std::string TipoLeitor2;
  std::string StringInicioLeitor2;
  std::string StringFimLeitor2;
  int BitsSegundosLeitor2 = 0;
  int BitsDadosLeitor2 = 0;
  double BitsParadaLeitor2 = 0;
  TParidadePeriferico ParidadeLeitor2 = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxoLeitor2 = TControleFluxo::cfNenhum;
  int EnviarFeedBackLeitorSerial2 = 0;
  std::string PortaComunicacaoLeitorPH;
  std::string TipoLeitorPH;
  int BitsSegundosLeitorPH = 0;
  int BitsDadosLeitorPH = 0;
  double BitsParadaLeitorPH = 0;
  TParidadePeriferico ParidadeLeitorPH = TParidadePeriferico::ppNenhum;
  TControleFluxo ControleFluxoLeitorPH = TControleFluxo::cfNenhum;
  int TerminalPossuiLeitorPH = 0;
  std::string StringInicioLeitorPH;
  std::string StringFimLeitorPH;
  int TamanhoMedicaoPH = 0;
  int PosicaoInicioMedicaoPH = 0;
  int NumeroDecimaisMedicaoPH = 0;
  // Like ArmazenaBuffer, true only when the column holds exactly 1.
  bool UsaSpoolImpressaoEtiqueta = false;
  int TerminalSemPortaSerial = 0;
  int terminalDIF = 0;
};

// The workstation's row for the company; the record's no-row values when there is none. The
// reader ports given for this run (readerOverrides) take the place of the row's.
TParametrizacaoPeriferico LerParametrizacaoPeriferico(database::Connection& connection, int codigoEmpresa,
                                                      const std::string& nomeEstacao);

} // namespace pcr1::peripherals
