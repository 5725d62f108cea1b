/*
 * Reads a connection file's text, converting it to ANSI when it can, and parses the company
 * number. It runs the module once from load to LibExit, reporting the first failure's message.
 */
#include "InicioDoModulo.h"

#include "database/ArquivoComum.h"
#include "host/ConnectionText.h"

#include <cstdlib>
#include <exception>

namespace pcr1::tools {

std::string LeArquivoConexao(const std::string& arquivo) {
  std::string texto = database::LeArquivoDeConexao(arquivo);
  std::string ansi;
  // The text is kept as read when the conversion fails.
  if (host::utf8ToAnsi(texto, ansi)) texto = std::move(ansi);
  return texto;
}

std::optional<double> NumeroDaEmpresa(const char* texto) {
  char* fim = nullptr;
  const double numero = std::strtod(texto, &fim);
  // Rejects an empty text and trailing characters: "12" gives 12, while "12x" and "" give nothing.
  if (fim == texto || *fim != '\0') return std::nullopt;
  return numero;
}

std::optional<std::string> ExecutaModulo(host::Module& modulo, const std::string& textoAnsi,
                                         std::optional<double> empresa) {
  std::optional<std::string> falha;
  try {
    modulo.load();
    modulo.DBSyncXE(textoAnsi);
    if (empresa) modulo.SetEmpresa(*empresa);
    modulo.Ex_F_PontoControleRastreabilidade1(true);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  // LibExit runs after a failure as well; only the first exception's message is kept, since the
  // try stops at it.
  modulo.LibExit();
  return falha;
}

} // namespace pcr1::tools
