/*
 * Loads one workstation's peripheral settings from the PARAMETRO_BALANCA table into a
 * TParametrizacaoPeriferico record. Each column is read through small typed helpers. Texts naming
 * ports and the scale are upper-cased with maiusculas, and parity and flow-control words are
 * mapped to enums by paridadeDe and controleFluxoDe. Whether or not a row is found, the run's
 * reader overrides are applied last, so they win over the row.
 */
#include "peripherals/TParametrizacaoPeriferico.h"

#include "database/Query.h"
#include "peripherals/ReaderOverrides.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pcr1::peripherals {

namespace {

// Upper case with the locale's rules: ASCII plus the accented letters of Portuguese in UTF-8.
std::string maiusculas(std::string s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Works byte by byte so a two-byte character is never split. A 0xC3 lead byte and the byte
    // after it are copied as a pair, with 0x20 taken off the second byte when it lies in
    // 0xA0..0xBE other than 0xB7. Every other byte goes through std::toupper on its own, and so
    // does a 0xC3 that is the last byte.
    if (c == 0xC3 && i + 1 < s.size()) {
      auto n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) n = static_cast<unsigned char>(n - 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(n);
      ++i;
    } else {
      out += static_cast<char>(std::toupper(c));
    }
  }
  return out;
}

std::string texto(const database::Query& q, const char* coluna) { return q.field(coluna).asText(); }
int inteiro(const database::Query& q, const char* coluna) { return static_cast<int>(q.field(coluna).asInteger()); }
double real(const database::Query& q, const char* coluna) { return q.field(coluna).asFloat(); }
std::string primeiro(const std::string& s) { return s.empty() ? s : s.substr(0, 1); }

} // namespace

// Matched after upper-casing, so "par" and "Par" both give ppPar; any other word, an empty column
// included, falls through to ppEspaco.
TParidadePeriferico paridadeDe(const std::string& palavra) {
  const std::string p = maiusculas(palavra);
  if (p == "NENHUM") return TParidadePeriferico::ppNenhum;
  if (p == "PAR") return TParidadePeriferico::ppPar;
  if (p == "\xC3\x8DMPAR") return TParidadePeriferico::ppImpar; // "ÍMPAR"
  if (p == "MARCA") return TParidadePeriferico::ppMarca;
  return TParidadePeriferico::ppEspaco;
}

// Upper-cased like paridadeDe; any word other than HARDWARE or SOFTWARE, empty included, gives
// cfNenhum.
TControleFluxo controleFluxoDe(const std::string& palavra) {
  const std::string p = maiusculas(palavra);
  if (p == "HARDWARE") return TControleFluxo::cfHardware;
  if (p == "SOFTWARE") return TControleFluxo::cfSoftware;
  return TControleFluxo::cfNenhum;
}

TParametrizacaoPeriferico LerParametrizacaoPeriferico(database::Connection& connection, int codigoEmpresa,
                                                      const std::string& nomeEstacao) {
  TParametrizacaoPeriferico r;
  database::Query q(connection, "SELECT * FROM VORTA_PCP.PARAMETRO_BALANCA p\n"
                                " WHERE estacao = :nomeEstacao AND codigo_empresa = :codigoEmpresa");
  q.bindText("nomeEstacao", nomeEstacao).bindInteger("codigoEmpresa", codigoEmpresa).open();
  // No row for this workstation and company: the record keeps its member defaults, with
  // Parametrizado false, and only the overrides change it.
  if (q.eof()) {
    applyReaderOverrides(r, readerOverrides());
    return r;
  }
  // Only the row the query stands on after open is read; Parametrizado marks that a row existed.
  r.Parametrizado = true;
  // True only for a value of exactly 1; any other number, such as 2, leaves it false.
  r.ArmazenaBuffer = inteiro(q, "ARMAZENA_BUFFER") == 1;
  r.Balanca = maiusculas(texto(q, "BALANCA"));
  r.PortaComunicacao = maiusculas(texto(q, "PORTA"));
  r.TempoEspera = inteiro(q, "SLEEP");
  // primeiro keeps the first byte of the text, and an empty column stays empty.
  r.CaracterEstab = primeiro(texto(q, "CARACTER_ESTAB"));
  r.CaracterOsc = primeiro(texto(q, "CARACTER_ZERADA"));
  r.MascaraStringPeso = texto(q, "MASCARA_STRING_PESO");
  r.UtilizaEstabilizacaoBalanca = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCA");
  r.UtilizaEstabilizacaoBalancao = inteiro(q, "UTILIZA_ESTABILIZACAO_BALANCAO");
  r.TamanhoString = inteiro(q, "TAMANHO_STRING");
  r.NumeroDecimais = inteiro(q, "NUMERO_DECIMAIS");
  r.CaracterInicio = inteiro(q, "INICIO_STRING");
  r.CaracterFim = inteiro(q, "FIM_STRING");
  r.PosicoesInicioPeso = inteiro(q, "POSICOES_PESO");
  r.PosicoesInicioEstab = inteiro(q, "POSICOES_ESTAB");
  r.QuantidadeVerificacaoPeso = inteiro(q, "QUANTIDADE_VERIFICACAO_PESO");
  // Cut toward zero: 2.7 is stored as 2.0 and -2.7 as -2.0.
  r.VariacaoVerificacaoPeso = std::trunc(real(q, "VARIACAO_VERIFICACAO_PESO"));
  r.BitsSegundos = inteiro(q, "BITS_SEGUNDOS");
  r.BitsDados = inteiro(q, "BITS_DADOS");
  // Read as a real number, so a fractional stop-bit count in the row is kept as it is.
  r.BitsParada = real(q, "BITS_PARADA");
  r.Paridade = paridadeDe(texto(q, "Paridade"));
  r.ControleFluxo = controleFluxoDe(texto(q, "Controle_Fluxo"));
  r.PortaComunicacaoLeitor = maiusculas(texto(q, "PORTA_LEITOR"));
  r.TipoLeitor = texto(q, "TIPO_LEITOR");
  r.StringInicioLeitor = texto(q, "STRING_INICIO_LEITOR");
  r.StringFimLeitor = texto(q, "STRING_FIM_LEITOR");
  r.BitsSegundosLeitor = inteiro(q, "BITS_SEGUNDOS_LEITOR");
  r.BitsDadosLeitor = inteiro(q, "BITS_DADOS_LEITOR");
  r.BitsParadaLeitor = real(q, "BITS_PARADA_LEITOR");
  r.ParidadeLeitor = paridadeDe(texto(q, "Paridade_Leitor"));
  r.ControleFluxoLeitor = controleFluxoDe(texto(q, "Controle_Fluxo_Leitor"));
  r.EnviarFeedBackLeitorSerial = inteiro(q, "ENVIAR_FEEDBACK_LEITOR_SERIAL");
  r.AtivaLeitor2 = inteiro(q, "ATIVA_LEITOR_2");
  r.PortaComunicacaoLeitor2 = maiusculas(texto(q, "PORTA_LEITOR_2"));
  r.TipoLeitor2 = texto(q, "TIPO_LEITOR_2");
  r.StringInicioLeitor2 = texto(q, "STRING_INICIO_LEITOR_2");
  r.StringFimLeitor2 = texto(q, "STRING_FIM_LEITOR_2");
  r.BitsSegundosLeitor2 = inteiro(q, "BITS_SEGUNDOS_LEITOR_2");
  r.BitsDadosLeitor2 = inteiro(q, "BITS_DADOS_LEITOR_2");
  r.BitsParadaLeitor2 = real(q, "BITS_PARADA_LEITOR_2");
  r.ParidadeLeitor2 = paridadeDe(texto(q, "Paridade_Leitor_2"));
  r.ControleFluxoLeitor2 = controleFluxoDe(texto(q, "Controle_Fluxo_Leitor_2"));
  r.EnviarFeedBackLeitorSerial2 = inteiro(q, "ENV_FEEDBACK_LEITOR_SERIAL_2");
  r.PortaComunicacaoLeitorPH = maiusculas(texto(q, "PORTA_LEITOR_PH"));
  r.TipoLeitorPH = texto(q, "TIPO_LEITOR_PH");
  r.BitsSegundosLeitorPH = inteiro(q, "BITS_SEGUNDOS_LEITOR_PH");
  r.BitsDadosLeitorPH = inteiro(q, "BITS_DADOS_LEITOR_PH");
  r.BitsParadaLeitorPH = real(q, "BITS_PARADA_LEITOR_PH");
  r.ParidadeLeitorPH = paridadeDe(texto(q, "Paridade_Leitor_PH"));
  r.ControleFluxoLeitorPH = controleFluxoDe(texto(q, "Controle_Fluxo_Leitor_PH"));
  r.TerminalPossuiLeitorPH = inteiro(q, "UTILIZA_LEITOR_PH");
  r.StringInicioLeitorPH = texto(q, "STRING_INICIO_LEITOR_PH");
  r.StringFimLeitorPH = texto(q, "STRING_FIM_LEITOR_PH");
  r.TamanhoMedicaoPH = inteiro(q, "TAMANHO_MEDICAO_PH");
  r.PosicaoInicioMedicaoPH = inteiro(q, "POSICAO_INICIO_MEDICAO_PH");
  r.NumeroDecimaisMedicaoPH = inteiro(q, "NUMERO_DECIMAIS_MEDICAO_PH");
  r.UsaSpoolImpressaoEtiqueta = inteiro(q, "USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
  r.TerminalSemPortaSerial = inteiro(q, "TERMINAL_SEM_PORTA_SERIAL");
  r.terminalDIF = inteiro(q, "TERMINAL_DIF");
  // Applied after every column is set, so an override replaces the row's reader ports rather than
  // being replaced by them.
  applyReaderOverrides(r, readerOverrides());
  return r;
}

} // namespace pcr1::peripherals
