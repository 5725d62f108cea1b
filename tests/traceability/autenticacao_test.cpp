/*
 * Tests the traceability client's login: how `TFMXAutenticacao` reads credentials and the base URL
 * from the registry and company rows, the exact bytes of the login request, and how each login
 * method turns replies and failures into a token or an error. Most cases run against the fixture's
 * `standin` server; a `RawListener` is used when the raw request, a closed port or a custom reply
 * is needed, with `setServiceUrl` pointing the registry at it before `client()` is built.
 * `logRows()` shows which variant records failed attempts. The last checks keep the password out
 * of recorded requests and the kept secrets within their byte budget.
 */
#include "EcoTraceFixture.h"
#include "RawListener.h"

#include "traceability/EcoTraceError.h"
#include "traceability/Segredos.h"
#include "traceability/TFMXAutenticacao.h"
#include "traceability/TFMXEcoTrace.h"

#include <gmock/gmock.h>

#include <atomic>

namespace pcr1::traceability::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Adds a client factory and an error-capturing helper to the shared fixture.
class Autenticacao : public EcoTraceFixture {
protected:
  // Each call builds a new client bound to the fixture's connection and company, so a test that
  // needs state to persist between calls (such as after EnviaCorrelacionamentoAbate) keeps one
  // client in a variable.
  std::unique_ptr<TFMXEcoTrace> client() {
    auto c = std::make_unique<TFMXEcoTrace>();
    c->setCodigoEmpresaAutenticacao(kEmpresa);
    c->setSQLConexao(connection.get());
    return c;
  }
  // Returns what() of any std::exception that f throws, or the sentinel "(nenhum erro)", so a call
  // that does not throw shows up as a mismatched string instead of ending the test.
  std::string erro(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(nenhum erro)";
  }
};

TEST_F(Autenticacao, RecordReadsTheRegistryAndTheCompany) {
  // With key 0 the registry row is found by the name "ECOTRACE"; HOST and PORTA are the pieces of
  // BASEURL, so they must agree with the listener's address and port.
  TFMXAutenticacao cred(*connection, kEmpresa, "ECOTRACE", 0);
  EXPECT_EQ(cred.CNPJ(), "12345678000190");
  EXPECT_EQ(cred.EMAIL(), kEmail);
  EXPECT_EQ(cred.SENHA(), kSenha);
  EXPECT_EQ(cred.BASEURL(), standin->baseUrl());
  EXPECT_EQ(cred.HOST(), "127.0.0.1");
  EXPECT_EQ(cred.PORTA(), std::to_string(standin->port()));
  EXPECT_TRUE(cred.IsDBX());

  // No company row: an empty CNPJ. A registry row named in another case is found by name; with
  // a key the name plays no part.
  plant.exec("UPDATE VORTA_MAT.INTEGRACAO_API SET NOME = 'EcoTrace'");
  registerService("http://127.0.0.1:9/outro", "OUTRO", 7);
  // Company 99 has no row, and that yields an empty CNPJ rather than an exception.
  EXPECT_EQ(TFMXAutenticacao(*connection, 99, "ECOTRACE", 0).CNPJ(), "");
  // The row was just renamed to mixed-case 'EcoTrace', yet the name "ECOTRACE" still finds it, so
  // the name match as exercised here ignores case.
  EXPECT_EQ(TFMXAutenticacao(*connection, kEmpresa, "ECOTRACE", 0).BASEURL(), standin->baseUrl());
  EXPECT_EQ(TFMXAutenticacao(*connection, kEmpresa, "NINGUEM", 7).BASEURL(), "http://127.0.0.1:9/outro");

  // An empty URL and a blank one raise the same message, so whitespace alone counts as no URL.
  for (const char* url : {"", "   "}) {
    setServiceUrl(url);
    EXPECT_EQ(erro([&] { TFMXAutenticacao(*connection, kEmpresa, "ECOTRACE", 0); }),
              "Atenção! URL não informada na API ECOTRACE");
  }
  // The URL is still blank from the last loop pass, and a lookup by key 5 ends in the same
  // message.
  EXPECT_EQ(erro([&] { TFMXAutenticacao(*connection, kEmpresa, "ECOTRACE", 5); }),
            "Atenção! URL não informada na API ECOTRACE");
}

// Needs no fixture, since SeparaHostPorta works only on its string. A URL without a port gives an
// empty porta, and a URL with a path keeps part of that path in porta, exactly as the third row
// lists.
TEST(AutenticacaoHostPorta, SplitsAfterTheScheme) {
  const struct {
    const char *url, *host, *porta;
  } cases[] = {
      {"http://127.0.0.9:8089", "127.0.0.9", "8089"},
      {"https://eco.example.com", "eco.example.com", ""},
      {"http://h:8089/api/v1/x", "h", "8089/api/v"},
  };
  for (const auto& c : cases) {
    std::string host, porta;
    TFMXAutenticacao::SeparaHostPorta(c.url, host, porta);
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(porta, c.porta) << c.url;
  }
}

// A RawListener records the request as sent, so the method, path, header order and body can be
// checked byte for byte.
TEST_F(Autenticacao, LoginRequestOnTheWire) {
  RawListener raw(RawListener::Mode::Reply, RawListener::jsonReply(200, R"({"token":"abc"})"));
  setServiceUrl(raw.baseUrl());
  EXPECT_EQ(client()->AutenticacaoExceptionEcoTraceMETODO(), "abc");
  ASSERT_EQ(raw.requests().size(), 1u);
  const std::string request = raw.requests()[0];
  EXPECT_THAT(request, StartsWith("POST /Ecotrace/Autenticacao HTTP/1.1\r\n"));
  // Both headers are looked up with their surrounding CRLFs so a partial match cannot pass, and
  // Cache-Control must come before Content-Type.
  const auto cache = request.find("\r\nCache-Control: no-cache\r\n");
  const auto type = request.find("\r\nContent-Type: application/json\r\n");
  ASSERT_NE(cache, std::string::npos);
  ASSERT_NE(type, std::string::npos);
  EXPECT_LT(cache, type);
  const std::string body = R"({"cnpj":"12345678000190","email":"demo@frigorifico.local",)"
                           R"("password":"s3nh@\u0020secreta"})";
  EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
}

// A trailing slash in the base URL is kept, so the joined path begins with a double slash, and the
// service must be set up to answer that exact path.
TEST_F(Autenticacao, BaseAddressIsJoinedAsWritten) {
  setServiceUrl(standin->baseUrl() + "/");
  standin->setBehaviour("//Ecotrace/Autenticacao", {.body = R"({"token":"t"})"});
  EXPECT_EQ(client()->AutenticacaoExceptionEcoTraceMETODO(), "t");
  EXPECT_EQ(count("//Ecotrace/Autenticacao"), 1u);
}

// The server's record of the login shows the password as ***, and even its full JSON line holds no
// part of it.
TEST_F(Autenticacao, PasswordNeverReachesTheRecord) {
  client()->AutenticacaoExceptionEcoTraceMETODO();
  const auto logins = standin->requests("/Ecotrace/Autenticacao");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_THAT(logins[0].body, HasSubstr(R"("password":"***")"));
  EXPECT_EQ(standin::EcoTraceStandin::toJsonLine(logins[0]).find("secreta"), std::string::npos);
}

// An empty body gives an empty token with no error, and a numeric token comes back as its text. An
// HTTP error surfaces either its message or the message member of its body. A plain-text 500 and a
// dropped connection both get the "Autenticação falhou: " prefix.
TEST_F(Autenticacao, ReplyOfTheGeneralLogin) {
  const struct {
    standin::PathBehaviour behaviour;
    const char* result; // the token, or the error raised
  } cases[] = {
      {{.body = ""}, ""},
      {{.body = "{}"}, "Resposta de autenticação sem o membro \"token\""},
      {{.body = "[]"}, "Resposta de autenticação inválida: não é um objeto JSON"},
      {{.body = R"({"token":123})"}, "123"},
      {{.mode = standin::ReplyMode::HttpError, .status = 401, .message = "Usuário bloqueado"}, "Usuário bloqueado"},
      {{.mode = standin::ReplyMode::HttpError, .status = 403, .body = R"({"message":"Sem acesso"})"}, "Sem acesso"},
      {{.mode = standin::ReplyMode::HttpText, .status = 500, .message = "pane"}, "Autenticação falhou: pane"},
      {{.mode = standin::ReplyMode::Drop}, "Autenticação falhou: Connection Closed Gracefully."},
  };
  for (const auto& c : cases) {
    // Each pass replaces the login path's behaviour and builds a fresh client, so no token carries
    // over from the previous case.
    standin->setBehaviour("/Ecotrace/Autenticacao", c.behaviour);
    std::string result;
    try {
      result = client()->AutenticacaoExceptionEcoTraceMETODO();
    } catch (const EcoTraceError& e) {
      result = e.what();
    }
    EXPECT_EQ(result, c.result);
  }
}

// ClosedPort gives a refused connection, and the throwing login records nothing in the log.
TEST_F(Autenticacao, UnreachableService) {
  setServiceUrl("http://127.0.0.1:" + std::to_string(ClosedPort()));
  auto c = client();
  EXPECT_EQ(erro([&] { c->AutenticacaoExceptionEcoTraceMETODO(); }),
            "Autenticação falhou: Socket Error - Servidor não Localizado");
  EXPECT_TRUE(logRows().empty());

  // The quiet variant tries three times, logs each, and gives an empty token.
  c->RecursoAPI()->EnviaCorrelacionamentoAbate();
  EXPECT_EQ(c->AutenticacaoEcoTraceMETODO(), "");
  const auto rows = logRows();
  // The quiet login makes three attempts and logs one failure row for each.
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    EXPECT_EQ(row.jsonEnvio, database::Value("Não foi possível autenticar o serviço. Verifique as credenciais "
                                             "cadastradas. "));
    // jsonRetorno holds the MontaRetornoFalha form of the socket message, with spaces and
    // non-ASCII letters escaped.
    EXPECT_EQ(row.jsonRetorno, database::Value(R"({"msg": "Socket\u0020Error\u0020-\u0020Servidor\u0020n\u00E3o)"
                                               R"(\u0020Localizado", "success": false})"));
    EXPECT_EQ(row.mensagemRetorno, database::Value("Socket Error - Servidor não Localizado"));
    EXPECT_EQ(row.situacao, database::Value("Falha na Execução"));
    EXPECT_EQ(row.chave, database::Value(11));
  }
}

TEST_F(Autenticacao, QuietLoginStopsAtTheFirstReply) {
  // times = 2 makes only the first two logins fail with 503, so the third attempt gets a token.
  standin->setBehaviour("/Ecotrace/Autenticacao", {.mode = standin::ReplyMode::HttpError, .status = 503, .times = 2});
  auto c = client();
  c->RecursoAPI()->EnviaCorrelacionamentoAbate();
  EXPECT_FALSE(c->AutenticacaoEcoTraceMETODO().empty());
  // Three requests but only two rows: only failed attempts are logged.
  EXPECT_EQ(count("/Ecotrace/Autenticacao"), 3u);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].mensagemRetorno, database::Value("HTTP/1.1 503 Service Unavailable"));
}

// A delivered reply ends the quiet login's attempts: one it cannot take a token from is the
// caller's error after a single request, and no failed attempt is logged.
TEST_F(Autenticacao, QuietLoginRaisesAReplyWithoutToken) {
  const struct {
    standin::PathBehaviour behaviour;
    const char* erro;
  } cases[] = {
      {{.body = "{}"}, "Resposta de autenticação sem o membro \"token\""},
      {{.mode = standin::ReplyMode::NotJson}, "Resposta de autenticação inválida: não é um objeto JSON"},
  };
  for (const auto& c : cases) {
    // Clearing the recorded requests limits count() to this case.
    standin->clearRequests();
    standin->setBehaviour("/Ecotrace/Autenticacao", c.behaviour);
    auto cliente = client();
    cliente->RecursoAPI()->EnviaCorrelacionamentoAbate();
    EXPECT_EQ(erro([&] { cliente->AutenticacaoEcoTraceMETODO(); }), c.erro);
    EXPECT_EQ(count("/Ecotrace/Autenticacao"), 1u);
    EXPECT_TRUE(logRows().empty());
  }
}

// A second server with its own account list asks for any free port, so it does not clash with the
// fixture's server.
TEST_F(Autenticacao, StandinWithAccountsRefusesOthers) {
  standin::StandinConfig config;
  config.port = 0;
  config.users = {{kEmail, "outra senha"}};
  standin::EcoTraceStandin restrito(config);
  restrito.start();
  setServiceUrl(restrito.baseUrl());
  auto c = client();
  EXPECT_EQ(erro([&] { c->AutenticacaoExceptionEcoTraceMETODO(); }), "Credenciais inválidas");
  // The same client logs in after the password changes in the table, so credentials are read again
  // at each login rather than at construction.
  plant.exec("UPDATE VORTA_MAT.INTEGRACAO_API SET SENHA = 'outra senha'");
  EXPECT_FALSE(c->AutenticacaoExceptionEcoTraceMETODO().empty());
}

// The second login goes to /auth/get-token with only email and password in the body, and the
// password is masked in the record.
TEST_F(Autenticacao, SecondKindOfLogin) {
  auto c = client();
  const std::string token = c->AutenticacaoExceptionEcoTraceMETODO_IA();
  EXPECT_TRUE(standin->issued(token));
  const auto logins = standin->requests("/auth/get-token");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].body, R"({"email":"demo@frigorifico.local","password":"***"})");

  const struct {
    standin::PathBehaviour behaviour;
    const char* erro;
  } cases[] = {
      {{.mode = standin::ReplyMode::HttpError, .status = 401, .body = R"({"message":"Credenciais inválidas"})"},
       "Autenticação falhou. Código: 401 Mensagem: Credenciais inválidas"},
      {{.mode = standin::ReplyMode::HttpError, .status = 500, .body = ""},
       "Autenticação falhou. Código: 500 Mensagem:  Erro desconhecido"},
      {{.body = "{}"}, "Resposta de autenticação sem o membro \"token\""},
  };
  for (const auto& k : cases) {
    standin->setBehaviour("/auth/get-token", k.behaviour);
    EXPECT_EQ(erro([&] { c->AutenticacaoExceptionEcoTraceMETODO_IA(); }), k.erro);
  }
}

// A redirect carries no text: the message says what happened instead of staying blank.
TEST_F(Autenticacao, ARedirectIsNamedNotBlank) {
  standin->setBehaviour("/Ecotrace/Autenticacao", {.mode = standin::ReplyMode::HttpText, .status = 302, .body = ""});
  EXPECT_THAT(erro([&] { client()->AutenticacaoExceptionEcoTraceMETODO(); }),
              HasSubstr("302 Found sem texto: redirecionamento não seguido; verifique a URL do serviço"));
  // The login path is reset to its default so the next check reaches the cancel request itself.
  standin->setBehaviour("/Ecotrace/Autenticacao", {});
  standin->setBehaviour("/abate/cancela-peso-morto", {.mode = standin::ReplyMode::HttpText, .status = 301, .body = ""});
  EXPECT_THAT(erro([&] { client()->CancelaPesoMortoEcotraceMETODO(); }), HasSubstr("301 Moved Permanently sem texto"));
}

// A service handing out a different huge token at every login: the token is refused as the
// service's fault, on both kinds of login, before it is kept or sent; tokens up to the limit are
// taken, and the tokens kept for blotting out stay within their budget of bytes while the password
// stays among them.
TEST_F(Autenticacao, HugeTokensAreRefusedAndKeptTokensStayBounded) {
  // Both values are shared with the listener's thread, so they are atomic.
  std::atomic<int> logins{0};
  std::atomic<std::size_t> tamanho{1024 * 1024};
  RawListener servico([&](const std::string&) {
    const int n = ++logins;
    // Each token starts with the login count and is padded with a letter picked from it. For
    // example, n = 1 gives "1-" followed by 'b' up to 1048576 bytes, so every login returns a
    // different token.
    std::string token = std::to_string(n) + "-";
    token.resize(tamanho, static_cast<char>('a' + n % 26));
    return RawListener::jsonReply(200, R"({"token":")" + token + R"("})");
  });
  setServiceUrl(servico.baseUrl());
  auto c = client();
  const std::string esperado = "Token recebido do serviço de autenticação grande demais (1048576 bytes; o limite é "
                               "8192): verifique o serviço de rastreabilidade";
  // All three login methods raise the same message. Even the quiet one raises instead of retrying,
  // because a reply was delivered.
  EXPECT_EQ(erro([&] { c->AutenticacaoExceptionEcoTraceMETODO(); }), esperado);
  EXPECT_EQ(erro([&] { c->AutenticacaoExceptionEcoTraceMETODO_IA(); }), esperado);
  EXPECT_EQ(erro([&] { c->AutenticacaoEcoTraceMETODO(); }), esperado);

  tamanho = kLimiteToken;
  // Twenty logins, each with a new token of exactly the limit, must keep the bytes stored for
  // masking within kLimiteBytesSegredos while the password stays masked.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(c->AutenticacaoExceptionEcoTraceMETODO().size(), kLimiteToken);
  EXPECT_LE(BytesDeSegredos(), kLimiteBytesSegredos);
  EXPECT_EQ(SemSegredos(std::string("a senha: ") + kSenha), "a senha: ***");
}

} // namespace
} // namespace pcr1::traceability::testing
