#pragma once

// What one integration-log row says about a reply: decided apart from the writing, so the rules
// can be checked (and fuzzed) without a database.

#include "database/DateTime.h"
#include "database/Value.h"

#include <optional>
#include <string>

namespace pcr1::traceability {

// How the client is given its session: the rules for a reply without "msg" differ.
enum class LigacaoSessao { Conexao, NomeBanco };

struct LinhaLogIntegracao {
  std::string identificador;
  std::string situacao; // "Executada" or "Falha na Execução"
  std::string jsonEnvio;
  database::Value jsonRetorno; // the reply text, or null when it is not a JSON object
  std::string mensagemRetorno;
};

struct ContextoLog {
  LigacaoSessao ligacao = LigacaoSessao::Conexao;
  bool codigoDeBarra = false;            // the barcode operation is in progress
  std::string identificador;             // every other operation's identifier
  std::string identificadorCodigoBarras; // sequence, side and lot parts joined
};

// The row for a sent text and its reply; nothing when no row is written (an empty reply, a JSON
// reply without "success", or by name a JSON reply with neither "msg" nor "error").
std::optional<LinhaLogIntegracao> MontaLinhaLog(const std::string& envio, const std::string& retorno,
                                                const ContextoLog& contexto);

// The failure reply the client makes for a message: {"msg":"...","success":false}.
std::string MontaRetornoFalha(const std::string& mensagem);

// "dd/mm/yyyy  hh:mm:ss" (two blanks), as the log's datahora.
std::string DataHoraLog(const database::DateTime& quando);

inline constexpr const char* kSituacaoExecutada = "Executada";
inline constexpr const char* kSituacaoFalha = "Falha na Execução";

// What the integration log keeps of one text (a payload, a reply, a message): at most
// kLimiteTextoLog bytes, cut on a character boundary and marked "[cortado: N bytes]" so a service
// that floods cannot grow the plant database without bound (TextoGuardado).
inline constexpr std::size_t kLimiteTextoLog = std::size_t{64} * 1024;

} // namespace pcr1::traceability
