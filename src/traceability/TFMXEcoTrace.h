#pragma once

#include "traceability/HttpTransport.h"
#include "traceability/MontaJSON.h"
#include "traceability/ResultSet.h"
#include "traceability/ServiceAddress.h"
#include "traceability/TFMXAutenticacao.h"
#include "traceability/TFMXRecursosAPI.h"

#include "database/Connection.h"
#include "database/DateTime.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pcr1::traceability {

// The operation in progress: selects the resource, the log identifier and the error wording.
enum class TIntegracao {
  tiCorrelacionamento = 0,
  tiClassificacaoAbate = 1,
  tiCodigoDeBarra = 2,
  tiPesoResgate = 3,
  tiEscalaAbate = 4,
  tiCancelaPeso = 5,
  tiCancelaPesoMorto = 6,
  tiAtualizaPeso = 7,
  tiConsultaSequencialIA = 8,
};

// Why nothing was sent: the caller's transaction was rolled back by the engine meanwhile.
inline constexpr const char* kTransacaoDesfeita =
    "A transação do registro foi desfeita pelo banco de dados (disco cheio ou erro de gravação); nada foi "
    "enviado ao serviço. Confirme novamente.";

// The longest token taken from a login reply. A token goes into a header line of every request
// and is kept for blotting out of texts; real tokens are a few hundred bytes, and servers refuse
// header lines much past this size anyway.
inline constexpr std::size_t kLimiteToken = std::size_t{8} * 1024;

// How a request carries its token.
enum class TipoAutenticacao { XAccessToken = 0, Bearer = 1 };

// The client of the traceability service: finds each operation's address in the plant database,
// asks for a fresh token before every request, sends, retries, and writes every attempt to the
// integration log. One client per reported registration; not shared between threads.
class TFMXEcoTrace {
public:
  using TransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

  TFMXEcoTrace();
  // With other transports (both made by the factory): for tests and fuzzing without a network.
  explicit TFMXEcoTrace(const TransportFactory& factory);
  ~TFMXEcoTrace();
  TFMXEcoTrace(const TFMXEcoTrace&) = delete;
  TFMXEcoTrace& operator=(const TFMXEcoTrace&) = delete;

  // Binding. IdApiIntegracao must be set before the session if a non-zero key is wanted for the
  // resource lookup.
  database::Connection* SQLConexao() const { return FSQLConnection; }
  void setSQLConexao(database::Connection* connection);
  const std::string& DataBaseNameLog() const { return FDataBaseNameLog; }
  void setDataBaseNameLog(const std::string& name);
  bool IsDBX() const { return FIsDBX; }

  const std::string& MSGRetorno() const { return FMSGRetorno; }
  void setMSGRetorno(std::string v) { FMSGRetorno = std::move(v); }
  const std::string& JSONEnvio() const { return FJSONEnvio; }
  void setJSONEnvio(std::string v) { FJSONEnvio = std::move(v); }
  std::int32_t CodigoEmpresaAutenticacao() const { return FCodigoEmpresaAutenticacao; }
  void setCodigoEmpresaAutenticacao(std::int32_t v) { FCodigoEmpresaAutenticacao = v; }
  std::int32_t IdApiIntegracao() const { return FIdApiIntegracao; }
  void setIdApiIntegracao(std::int32_t v) { FIdApiIntegracao = v; }
  const std::string& SeqCodBarras() const { return FSeqCodBarras; }
  void setSeqCodBarras(std::string v) { FSeqCodBarras = std::move(v); }
  const std::string& LoteCodBarras() const { return FLoteCodBarras; }
  void setLoteCodBarras(std::string v) { FLoteCodBarras = std::move(v); }
  const std::string& BandaCodBarras() const { return FBandaCodBarras; }
  void setBandaCodBarras(std::string v) { FBandaCodBarras = std::move(v); }
  const std::string& Identificador() const { return FIdentificador; }
  void setIdentificador(std::string v) { FIdentificador = std::move(v); }
  bool verificaAPIECOTRace() const { return FverificaAPIECOTRace; }
  void setverificaAPIECOTRace(bool v) { FverificaAPIECOTRace = v; }
  // Every request of this client ends by `prazo`: the caller holds the plant's write lock.
  void setPrazo(std::chrono::steady_clock::time_point prazo) { FPrazo = prazo; }
  bool isMSGCodigoBarras() const { return FisMSGCodigoBarras; }
  TIntegracao Integracao() const { return FIntegracao; }
  TFMXRecursosAPI* RecursoAPI() const { return FRecursoAPI.get(); }

  // Tokens.
  std::string AutenticacaoEcoTraceMETODO();
  std::string AutenticacaoExceptionEcoTraceMETODO();
  std::string AutenticacaoExceptionEcoTraceMETODO_IA();

  // Operations.
  bool EnviaCorrelacionamentoAbateEcotraceMETODO(ResultSet* ADataSet);
  bool EscalaAbateEcotraceMETODO(ResultSet* ADataSet, ResultSet* ANotaFiscalDS);
  bool EnviaClassificaoAbateEcotraceMETODO(ResultSet* ADataSet);
  bool SolicitaCodigoBarrasEcotraceMETODO(ResultSet* ADataSet);
  bool AtualizaPesoResgateEcotraceMETODO(ResultSet* ADataSet);
  bool AtualizaPesoEcotraceMETODO(ResultSet* ADataSet);
  bool CancelaPesoEcotraceMETODO(ResultSet* ADataSet);
  bool CancelaPesoMortoEcotraceMETODO();
  bool ConsultaSequencialMETODO_IA(const database::DateTime& ADataAbate, const std::string& ASequencia,
                                   std::int32_t ABanda, std::string& ARetorno);
  // Stores the barcode record of a reply (database-name binding only).
  void GravaCarcacaPesagemEcoTrace(const std::string& retorno, std::int64_t idCarcacaPesagem);

  // Writes one integration-log row for a sent text and its reply; never raises.
  void GravaLogIntegracao(const std::string& envio, const std::string& retorno);

private:
  bool EnviaRequisicao(TipoAutenticacao tipo, const std::string& token, const std::string& payload);
  bool EnviaRequisicaoREST(TipoAutenticacao tipo, const std::string& metodo, const std::string& token,
                           const std::string& payload);
  // The per-operation send step: kind, address lookup, send.
  bool EnviaEtapa(TIntegracao integracao, const std::string& token, const std::string& payload);
  std::string EnderecoDe(TIntegracao integracao);
  // The general login ("/Ecotrace/Autenticacao"): the request is made once from freshly loaded
  // credentials (their errors reach the caller); each attempt checks the address and sends it.
  HttpRequest MontaLogin();
  HttpResponse EnviaLogin(const HttpRequest& login);
  std::string TokenDaResposta(const std::string& body) const;
  TFMXAutenticacao Credenciais(std::int32_t idApi);
  // Up to three attempts of token + send step + log, as most operations do.
  bool TresTentativas(TIntegracao integracao, const std::string& payload, std::string* ultimoErro);
  bool RegistroSemJSON(const std::string& operacao);
  TFMXRecursosAPI& Recursos();
  database::Connection* SessaoLog();
  std::string MontaConsultaCodigoBarras(const PayloadObject& objeto);
  void VerificaToken(const std::string& token) const;

  bool FisMSGCodigoBarras = false;
  std::string FSeqCodBarras;
  std::string FLoteCodBarras;
  std::string FBandaCodBarras;
  std::string FIdentificador;
  bool FverificaAPIECOTRace = false;
  std::optional<std::chrono::steady_clock::time_point> FPrazo;
  // The connection was bound inside the caller's transaction: nothing is sent once it is gone.
  bool FTransacaoDoChamador = false;
  std::unique_ptr<HttpTransport> FRestClient; // the general transport
  std::string FJSONEnvio;
  std::string FMSGRetorno;
  std::string FServico;
  std::string FDataBaseNameLog;
  std::unique_ptr<TFMXRecursosAPI> FRecursoAPI;
  std::int32_t FCodigoEmpresaAutenticacao = 0;
  std::int32_t FIdApiIntegracao = 0;
  database::Connection* FSQLConnection = nullptr;
  bool FIsDBX = false;
  TIntegracao FIntegracao = TIntegracao::tiCorrelacionamento;
  std::unique_ptr<HttpTransport> RESTClient; // the REST transport

  // State the general transport keeps between its requests.
  std::string FMetodo = "POST";         // the method left by the last request
  std::string FUltimoEndereco;          // the last address requested: relative addresses resolve against it
  std::optional<Origin> FOrigemServico; // the service's own scheme, host and port (from the login)
  AddressPolicy FPolitica;
};

} // namespace pcr1::traceability
