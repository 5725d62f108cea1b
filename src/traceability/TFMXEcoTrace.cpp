/*
 * Sends each integration step to the traceability service and records every attempt in the plant
 * database. TresTentativas drives up to three attempts. Each one asks
 * AutenticacaoExceptionEcoTraceMETODO for a token, sends through EnviaEtapa and writes a log row
 * whether it succeeded or failed. EnviaEtapa takes the step's address from TFMXRecursosAPI. It
 * sends either through EnviaRequisicao, which resolves against the last address used and checks
 * against the logged-in origin, or through EnviaRequisicaoREST, which joins the base address read
 * afresh from the database. Each of the two database setters clears the other's setting and
 * rebuilds the resource list.
 */
#include "traceability/TFMXEcoTrace.h"

#include "traceability/EcoTraceError.h"
#include "traceability/LogIntegracao.h"
#include "traceability/NamedDatabases.h"
#include "traceability/RespostaDeErro.h"
#include "traceability/Segredos.h"
#include "traceability/TFMXAutenticacao.h"
#include "traceability/TextoGuardado.h"
#include "traceability/TraceabilitySettings.h"

#include "database/EscritaPerdida.h"
#include "database/plant/StoredRoutines.h"

#include <algorithm>
#include <cctype>

namespace pcr1::traceability {

namespace {

constexpr const char* kNomeAPI = "ECOTRACE";
constexpr const char* kPrefixoEscala = "Não foi possível fechar a Escala de Abate porque houve falha na comunicação! "
                                       "Por favor, contacte o Setor de TI!";

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

} // namespace

// Uses the transport's status line when there is one, otherwise "HTTP " and the code. For a 3xx
// status the text adds that the redirect was not followed; for example, 302 with no line reads "O
// serviço respondeu HTTP 302 sem texto: redirecionamento não seguido...".
std::string RespostaSemTexto(long status, const std::string& statusLine) {
  const std::string linha = statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine;
  if (status >= 300 && status <= 399)
    return "O serviço respondeu " + linha +
           " sem texto: redirecionamento não seguido; verifique a URL do serviço (VORTA_MAT.INTEGRACAO_API)";
  return "O serviço respondeu " + linha + " sem texto";
}

std::string MensagemDeFalhaDeTransporte(const std::string& texto) {
  // Any text containing "socket error", in any letter case, becomes one fixed message; all other
  // texts pass through unchanged.
  if (upper(texto).find("SOCKET ERROR") != std::string::npos) return "Socket Error - Servidor não Localizado";
  return texto;
}

TFMXEcoTrace::TFMXEcoTrace() : TFMXEcoTrace(TransportFactory()) {}

TFMXEcoTrace::TFMXEcoTrace(const TransportFactory& factory) : FPolitica(TraceabilitySettings::load()) {
  // A given factory is called twice, so FRestClient and RESTClient get separate transports.
  // Without one, both are curl transports with default-constructed HttpTimeouts and the configured
  // CA file.
  if (factory) {
    FRestClient = factory();
    RESTClient = factory();
  } else {
    FRestClient = MakeCurlTransport(HttpTimeouts{}, FPolitica.settings().caFile);
    // The REST transport keeps the same bounds: no request may hold the station longer.
    RESTClient = MakeCurlTransport(HttpTimeouts{}, FPolitica.settings().caFile);
  }
}

TFMXEcoTrace::~TFMXEcoTrace() = default;

// Records whether the caller's connection is inside a transaction at this moment; EnviaEtapa later
// refuses to send once that transaction has ended. Clearing the database name makes Credenciais
// and SessaoLog use this connection. A null connection leaves no resource list, so Recursos then
// throws.
void TFMXEcoTrace::setSQLConexao(database::Connection* connection) {
  if (connection == FSQLConnection) return;
  FDataBaseNameLog.clear();
  FSQLConnection = connection;
  FIsDBX = connection != nullptr;
  FTransacaoDoChamador = connection != nullptr && connection->inTransaction();
  FRecursoAPI.reset();
  if (connection != nullptr) FRecursoAPI = std::make_unique<TFMXRecursosAPI>(*connection, kNomeAPI, FIdApiIntegracao);
}

void TFMXEcoTrace::setDataBaseNameLog(const std::string& name) {
  // An empty name drops the resource list and the connection, which leaves the client with no
  // database.
  if (name == FDataBaseNameLog) return;
  FDataBaseNameLog = name;
  FRecursoAPI.reset();
  if (!name.empty()) FRecursoAPI = std::make_unique<TFMXRecursosAPI>(name, kNomeAPI, FIdApiIntegracao);
  FSQLConnection = nullptr;
  FIsDBX = false;
}

TFMXRecursosAPI& TFMXEcoTrace::Recursos() {
  if (!FRecursoAPI) throw EcoTraceError("Cliente EcoTrace sem banco de dados: informe a conexão ou o nome do banco");
  return *FRecursoAPI;
}

TFMXAutenticacao TFMXEcoTrace::Credenciais(std::int32_t idApi) {
  // Each call builds a fresh TFMXAutenticacao, which rereads the record and notes the password
  // again; the connection is preferred when one is set.
  if (FIsDBX && FSQLConnection != nullptr)
    return TFMXAutenticacao(*FSQLConnection, FCodigoEmpresaAutenticacao, kNomeAPI, idApi);
  if (!FDataBaseNameLog.empty()) return TFMXAutenticacao(FDataBaseNameLog, FCodigoEmpresaAutenticacao, kNomeAPI, idApi);
  throw EcoTraceError("Cliente EcoTrace sem banco de dados: informe a conexão ou o nome do banco");
}

database::Connection* TFMXEcoTrace::SessaoLog() {
  // The name is checked before the connection, the reverse of Credenciais; the setters never leave
  // both of them set.
  if (!FDataBaseNameLog.empty()) return &NamedDatabase(FDataBaseNameLog);
  if (FIsDBX) return FSQLConnection;
  return nullptr;
}

void TFMXEcoTrace::VerificaToken(const std::string& token) const {
  // A token goes into a header line: anything that could end the line is refused.
  if (std::any_of(token.begin(), token.end(), [](char c) {
        // Refuses bytes below 0x20 and DEL, so a CR or LF cannot start a new header; a tab is
        // refused as well.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
      }))
    throw EcoTraceError("Token inválido recebido do serviço de autenticação");
}

std::string TFMXEcoTrace::EnderecoDe(TIntegracao integracao) {
  auto& r = Recursos();
  switch (integracao) {
  case TIntegracao::tiCorrelacionamento: return r.EnviaCorrelacionamentoAbate();
  case TIntegracao::tiClassificacaoAbate: return r.EnviaClassificacaoAbate();
  case TIntegracao::tiCodigoDeBarra: return r.SolicitaCodigoBarras();
  case TIntegracao::tiPesoResgate: return r.AtualizaPesoResgate();
  case TIntegracao::tiEscalaAbate: return r.EscalaAbate();
  case TIntegracao::tiCancelaPeso: return r.CancelaPeso();
  case TIntegracao::tiCancelaPesoMorto: return r.CancelaPesoMorto();
  case TIntegracao::tiAtualizaPeso: return r.AtualizaPeso();
  case TIntegracao::tiConsultaSequencialIA: return r.ConsultaSequencialIA();
  }
  // Reached only by a value outside the listed enumerators, since every case returns.
  throw EcoTraceError("Operação EcoTrace desconhecida");
}

bool TFMXEcoTrace::EnviaEtapa(TIntegracao integracao, const std::string& token, const std::string& payload) {
  // The service must not hear of what the plant no longer holds: a transaction the engine took
  // back by itself (a full disk, an I/O error, during an earlier attempt's log row) ends here.
  if (FTransacaoDoChamador && !FSQLConnection->inTransaction()) throw EcoTraceError(kTransacaoDesfeita);
  // Set before sending because EnviaRequisicao adds its prefix by FIntegracao, and
  // GravaLogIntegracao marks barcode rows and logs each attempt under this step.
  FIntegracao = integracao;
  FServico = EnderecoDe(integracao);
  // Only tiConsultaSequencialIA uses the REST transport, always as GET with a Bearer token. Every
  // other step uses FMetodo with x-access-token.
  if (integracao == TIntegracao::tiConsultaSequencialIA)
    return EnviaRequisicaoREST(TipoAutenticacao::Bearer, "GET", token, payload);
  return EnviaRequisicao(TipoAutenticacao::XAccessToken, token, payload);
}

bool TFMXEcoTrace::EnviaRequisicao(TipoAutenticacao tipo, const std::string& token, const std::string& payload) {
  std::string mensagem;
  try {
    VerificaToken(token);
    HttpRequest request;
    request.headers = {{"Cache-Control", "no-cache"}, {"Content-type", "application/json"}};
    if (tipo == TipoAutenticacao::XAccessToken)
      request.headers.emplace_back("x-access-token", token);
    else
      request.headers.emplace_back("Authorization", "Bearer " + token);
    request.method = FMetodo;
    std::string endereco = FServico;
    // For GET, the payload is appended as the query string exactly as given, so it must already be
    // encoded; other methods send it as the body.
    if (FMetodo == "GET")
      endereco += "?" + payload;
    else
      request.body = payload;
    // Without an origin taken from an earlier login, no request may carry the token.
    if (!FOrigemServico) throw EcoTraceError("Endereço recusado: nenhuma autenticação feita neste cliente");
    // The first request parses the address as complete. Later ones resolve against the last URL
    // sent, so a path-only FServico such as "/peso" stays on that host. FUltimoEndereco changes
    // before execute, so a failed send moves it too.
    const ServiceUrl url =
        FUltimoEndereco.empty() ? ParseServiceUrl(endereco) : ResolveServiceUrl(FUltimoEndereco, endereco);
    FPolitica.checkResource(*FOrigemServico, url);
    request.url = url.url;
    request.deadline = FPrazo;
    FUltimoEndereco = url.url;
    const HttpResponse response = FRestClient->execute(request);
    // Any 2xx status is success, and its body becomes FMSGRetorno.
    if (response.status >= 200 && response.status <= 299) {
      FMSGRetorno = response.body;
      return true;
    }
    // Takes the text from the reply's error, message or code member. When only blanks remain, it
    // uses the status text from RespostaSemTexto instead.
    mensagem = MensagemDaRespostaDeErro(response.body, {.membros = {"error", "message", "code"}});
    if (mensagem.find_first_not_of(" \t\r\n") == std::string::npos)
      mensagem = RespostaSemTexto(response.status, response.statusLine);
  } catch (const std::exception& e) {
    // Any std::exception from the block, including a refused address or a bad token, becomes the
    // message. So this method returns true or throws, and never returns false.
    mensagem = MensagemDeFalhaDeTransporte(e.what());
  }
  // Only tiEscalaAbate gets the fixed prefix and a carriage return before the message.
  if (FIntegracao == TIntegracao::tiEscalaAbate) mensagem = std::string(kPrefixoEscala) + "\r" + mensagem;
  throw EcoTraceError(mensagem);
}

bool TFMXEcoTrace::EnviaRequisicaoREST(TipoAutenticacao tipo, const std::string& metodo, const std::string& token,
                                       const std::string& payload) {
  // The base address is reread on every call and must pass the scheme check before the token is
  // examined.
  const TFMXAutenticacao credenciais = Credenciais(FIdApiIntegracao);
  const ServiceUrl base = ParseServiceUrl(credenciais.BASEURL());
  FPolitica.checkService(base);
  VerificaToken(token);

  HttpRequest request;
  request.method = metodo;
  request.headers = {{"Accept", "application/json"}};
  if (tipo == TipoAutenticacao::XAccessToken)
    request.headers.emplace_back("x-access-token", token);
  else
    request.headers.emplace_back("Authorization", "Bearer " + token);
  std::string recurso = FServico;
  if (metodo == "GET") {
    recurso += "?" + payload;
  } else {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = payload;
  }
  // A complete address in FServico is taken as it is, and checkResource then requires it to share
  // the base's origin or be listed.
  const ServiceUrl url = JoinRestUrl(credenciais.BASEURL(), recurso);
  FPolitica.checkResource(base.origin, url);
  request.url = url.url;
  request.deadline = FPrazo;

  HttpResponse response;
  // Only TransportError is converted here; errors from the checks above leave the method as they
  // were thrown.
  try {
    response = RESTClient->execute(request);
  } catch (const TransportError& e) {
    throw EcoTraceError(e.what());
  }
  // Only exactly 200 is success here, unlike the 2xx range in EnviaRequisicao; a 201 is reported
  // as a failure with its code.
  if (response.status != 200) {
    const std::string mensagem =
        MensagemDaRespostaDeErro(response.body, {.membros = {"message"}, .semCorpo = "Erro desconhecido"});
    throw EcoTraceError("O Serviço (" + FServico + ") falhou. Código: " + std::to_string(response.status) +
                        " Mensagem: " + mensagem);
  }
  FMSGRetorno = response.body;
  return true;
}

bool TFMXEcoTrace::TresTentativas(TIntegracao integracao, const std::string& payload, std::string* ultimoErro) {
  // Every attempt fetches a new token and writes one log row, so three failures leave three rows,
  // and ultimoErro holds only the last error text.
  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    try {
      const std::string token = AutenticacaoExceptionEcoTraceMETODO();
      EnviaEtapa(integracao, token, payload);
      GravaLogIntegracao(payload, FMSGRetorno);
      return true;
    } catch (const std::exception& e) {
      GravaLogIntegracao(payload, MontaRetornoFalha(e.what()));
      if (ultimoErro != nullptr) *ultimoErro = e.what();
    }
  }
  return false;
}

void TFMXEcoTrace::GravaLogIntegracao(const std::string& envio, const std::string& retorno) {
  try {
    // The whole body is guarded, so no exception leaves it. A missing session, or a MontaLinhaLog
    // that gives nothing, writes no row.
    database::Connection* sessao = SessaoLog();
    if (sessao == nullptr) return;
    ContextoLog contexto;
    contexto.ligacao = FDataBaseNameLog.empty() ? LigacaoSessao::Conexao : LigacaoSessao::NomeBanco;
    contexto.codigoDeBarra = FIntegracao == TIntegracao::tiCodigoDeBarra;
    contexto.identificador = FIdentificador;
    // Sequence, band and lot are joined with no separator.
    contexto.identificadorCodigoBarras = FSeqCodBarras + FBandaCodBarras + FLoteCodBarras;
    const auto linha = MontaLinhaLog(envio, retorno, contexto);
    if (!linha) return;
    // What the service echoed of the login stays out of the plant database, and what it sent is
    // stored as valid text of bounded size.
    const auto guardado = [](const std::string& texto) { return TextoGuardado(texto, kLimiteTextoLog); };
    // The same id fills two arguments; it is 0 when there is no resource list.
    const std::int32_t recurso = FRecursoAPI ? FRecursoAPI->ULTIMOIDINTEGRACAO() : 0;
    database::plant::InserirLogEcoTrace(
        *sessao, recurso, DataHoraLog(database::DateTime::now()), guardado(linha->identificador), recurso,
        linha->situacao, guardado(linha->jsonEnvio),
        linha->jsonRetorno.isNull() ? linha->jsonRetorno : database::Value(guardado(linha->jsonRetorno.asText())),
        guardado(linha->mensagemRetorno));
  } catch (const std::exception& e) {
    // The log never disturbs the operation it records, but its loss is said.
    const std::string texto = e.what();
    // rfind at position 0 tests whether the text starts with kLogNaoGravado, so a message that
    // already carries it is not prefixed a second time.
    database::AnotaEscritaPerdida(
        texto.rfind(database::plant::kLogNaoGravado, 0) == 0 ? texto : database::plant::kLogNaoGravado + texto);
  }
}

} // namespace pcr1::traceability
