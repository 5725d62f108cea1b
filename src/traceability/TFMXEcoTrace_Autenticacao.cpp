/*
 * Obtains tokens for the service in three ways. The general login builds one POST from credentials
 * loaded with key 0 (MontaLogin), and EnviaLogin checks its address against the policy, records
 * the service's origin and the last address for later requests, and sends it on the general
 * transport under the client's deadline. AutenticacaoEcoTraceMETODO tries it up to three times,
 * logging each failure and returning an empty token at the end;
 * AutenticacaoExceptionEcoTraceMETODO tries once and throws EcoTraceError. The _IA variant uses
 * credentials for IdApiIntegracao, its own "/auth/get-token" address and the REST transport. Each
 * accepted token passes TokenDaResposta, which limits its size and hands it to GuardaSegredo.
 */
#include "traceability/TFMXEcoTrace.h"

#include "traceability/EcoTraceError.h"
#include "traceability/JsonReading.h"
#include "traceability/JsonWriter.h"
#include "traceability/RespostaDeErro.h"
#include "traceability/Segredos.h"
#include "traceability/TFMXAutenticacao.h"

#include <optional>

namespace pcr1::traceability {

namespace {

// Logged as the sent text of each failed attempt of the quiet login, paired with
// respostaLoginFalhou's reply.
constexpr const char* kTextoLoginFalhou =
    "Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. ";

// The log's reply for a failed quiet login: blanks after the colons and the comma.
std::string respostaLoginFalhou(const std::string& mensagem) {
  // For the message "HTTP 503" this gives {"msg": "HTTP 503", "success": false}.
  return "{\"msg\": " + JsonString(mensagem) + ", \"success\": false}";
}

// Any 2xx passes: 204 is success, 300 is not.
bool statusOk(long status) { return status >= 200 && status <= 299; }

} // namespace

// Credentials are always loaded with key 0, whatever IdApiIntegracao holds; callers call this
// outside their try blocks, so credential errors reach them.
HttpRequest TFMXEcoTrace::MontaLogin() {
  HttpRequest login;
  login.method = "POST";
  login.headers = {{"Cache-Control", "no-cache"}, {"Content-Type", "application/json"}};
  const TFMXAutenticacao credenciais = Credenciais(0);
  JsonWriter body;
  body.beginObject()
      .key("cnpj")
      .string(credenciais.CNPJ())
      .key("email")
      .string(credenciais.EMAIL())
      .key("password")
      .string(credenciais.SENHA())
      .endObject();
  login.body = body.take();
  login.url = credenciais.BASEURL() + "/Ecotrace/Autenticacao";
  return login;
}

HttpResponse TFMXEcoTrace::EnviaLogin(const HttpRequest& login) {
  // The login is a POST, so afterwards the method left by the last request is POST; operations
  // that send otherwise must set FMetodo after logging in.
  FMetodo = "POST";
  const ServiceUrl url = ParseServiceUrl(login.url);
  // The check runs before the origin and last address are recorded, so a refused address throws
  // and leaves both as they were.
  FPolitica.checkService(url);
  FOrigemServico = url.origin;
  FUltimoEndereco = url.url;
  HttpRequest request = login;
  request.url = url.url;
  // An unset prazo passes an empty optional.
  request.deadline = FPrazo;
  return FRestClient->execute(request);
}

std::string TFMXEcoTrace::TokenDaResposta(const std::string& body) const {
  // An empty body gives an empty token, which callers of the quiet login treat like three failed
  // attempts.
  if (body.empty()) return {};
  const auto resposta = ParseJsonObject(body);
  if (!resposta) throw EcoTraceError("Resposta de autenticação inválida: não é um objeto JSON");
  auto token = JsonMemberText(*resposta, "token");
  if (!token) throw EcoTraceError("Resposta de autenticação sem o membro \"token\"");
  // The service's fault, said as such: a token of megabytes would be sent with every request
  // and kept for blotting out, and the station's memory and time went with it.
  if (token->size() > kLimiteToken)
    throw EcoTraceError("Token recebido do serviço de autenticação grande demais (" + std::to_string(token->size()) +
                        " bytes; o limite é " + std::to_string(kLimiteToken) +
                        "): verifique o serviço de rastreabilidade");
  // Registered before it is returned, so the token can be blotted out of any text logged
  // afterwards.
  GuardaSegredo(*token);
  return *token;
}

std::string TFMXEcoTrace::AutenticacaoEcoTraceMETODO() {
  const HttpRequest login = MontaLogin();
  // Every attempt resends the same request built once above.
  for (int tentativa = 0; tentativa < 3; ++tentativa) {
    std::string mensagem;
    std::optional<std::string> resposta;
    try {
      const HttpResponse response = EnviaLogin(login);
      // A non-2xx reply is a failed attempt: its status line, or "HTTP 401" style text when the
      // line is empty, becomes the logged message.
      if (statusOk(response.status))
        resposta = response.body;
      else
        mensagem = response.statusLine.empty() ? "HTTP " + std::to_string(response.status) : response.statusLine;
    } catch (const TransportError& e) {
      // Only transport and EcoTraceError failures are caught; any other exception leaves the loop
      // and reaches the caller.
      mensagem = MensagemDeFalhaDeTransporte(e.what());
    } catch (const EcoTraceError& e) {
      // A refused address fails the attempt like a transport failure.
      mensagem = e.what();
    }
    // A delivered reply ends the attempts: one without a token is the caller's error, not
    // another try.
    if (resposta) return TokenDaResposta(*resposta);
    // One log row per failed attempt, so three failures write three rows.
    GravaLogIntegracao(kTextoLoginFalhou, respostaLoginFalhou(mensagem));
  }
  // Empty after three failures; callers must test for it.
  return {};
}

std::string TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO() {
  const HttpRequest login = MontaLogin();
  HttpResponse response;
  try {
    // A single attempt; every exception, a refused address included, is wrapped as an
    // authentication failure.
    response = EnviaLogin(login);
  } catch (const std::exception& e) {
    throw EcoTraceError("Autenticação falhou: " + MensagemDeFalhaDeTransporte(e.what()));
  }
  if (!statusOk(response.status)) {
    // A blank body (only spaces, tabs or line breaks) gets a message from the status alone;
    // otherwise the body's "error" or "message" member is sought.
    if (response.body.find_first_not_of(" \t\r\n") == std::string::npos)
      throw EcoTraceError("Autenticação falhou: " + RespostaSemTexto(response.status, response.statusLine));
    throw EcoTraceError(MensagemDaRespostaDeErro(
        response.body, {.membros = {"error", "message"}, .antesDoCorpo = "Autenticação falhou: "}));
  }
  // A 2xx reply with an empty body returns an empty token here, unlike the _IA login.
  return TokenDaResposta(response.body);
}

std::string TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA() {
  // Keyed by IdApiIntegracao, so that value must be set before this call.
  const TFMXAutenticacao credenciais = Credenciais(FIdApiIntegracao);
  const ServiceUrl base = ParseServiceUrl(credenciais.BASEURL());
  // The base is checked as a service address, then the joined URL as a resource of that origin;
  // either refusal throws before anything is sent.
  FPolitica.checkService(base);
  const ServiceUrl url = JoinRestUrl(credenciais.BASEURL(), "/auth/get-token");
  FPolitica.checkResource(base.origin, url);

  HttpRequest request;
  request.method = "POST";
  request.url = url.url;
  request.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
  JsonWriter body;
  body.beginObject().key("email").string(credenciais.EMAIL()).key("password").string(credenciais.SENHA()).endObject();
  request.body = body.take();

  HttpResponse response;
  try {
    response = RESTClient->execute(request);
  } catch (const TransportError& e) {
    throw EcoTraceError(e.what());
  }
  // Only exactly 200 is accepted here, so a 201 that the general login would take fails.
  if (response.status != 200) {
    const std::string mensagem =
        MensagemDaRespostaDeErro(response.body, {.membros = {"message"}, .semCorpo = " Erro desconhecido"});
    throw EcoTraceError("Autenticação falhou. Código: " + std::to_string(response.status) + " Mensagem: " + mensagem);
  }
  // Unlike the general login's, an empty reply here is no token.
  if (response.body.empty()) throw EcoTraceError("Resposta de autenticação inválida: não é um objeto JSON");
  return TokenDaResposta(response.body);
}

} // namespace pcr1::traceability
