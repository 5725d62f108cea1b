/*
 * Tests the HTTP layer behind the TFMXEcoTrace operations. It covers the exact POST wire form seen
 * by a RawListener, escaping in GET queries, and how the error text of a refused request is
 * chosen. It also checks how resource addresses resolve against the login URL, with host and
 * scheme limits, how a login token is checked, the REST transport with a bearer token, bounded
 * attempts against a silent server, and resource lookup by registry key. erroDoEnvio runs
 * CancelaPesoMorto, which sends one request after its login, and returns the thrown message.
 */
#include "EcoTraceFixture.h"
#include "RawListener.h"

#include "traceability/EcoTraceError.h"
#include "traceability/TFMXEcoTrace.h"

#include <gmock/gmock.h>

namespace pcr1::traceability::testing {
namespace {

using database::DateTime;
using database::FieldType;
using database::Value;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Fixture for the request tests; the clients it builds set no identifier, unlike the operation
// tests.
class Requisicao : public EcoTraceFixture {
protected:
  // A new client bound to the fixture connection and authenticating as kEmpresa.
  std::unique_ptr<TFMXEcoTrace> client() {
    auto c = std::make_unique<TFMXEcoTrace>();
    c->setCodigoEmpresaAutenticacao(kEmpresa);
    c->setSQLConexao(connection.get());
    return c;
  }
  // One correlation row; the mapping's other members fall back to defaults in the sent body.
  static ResultSet correlacao() {
    return ResultSet({"data_abate", "nr_lote_abate", "nr_sequencial"},
                     {FieldType::DateTime, FieldType::Text, FieldType::Int32},
                     {{DateTime::fromDate(2024, 3, 15), "57-2", 15}});
  }
  // The lot text is a parameter, so a lot containing query delimiters can be sent.
  static ResultSet codigoBarras(const std::string& lote) {
    return ResultSet({"dt_abate", "nr_sequencial", "nr_lote_abate", "nr_lado", "ID_CARCACA_PESAGEM"},
                     {FieldType::DateTime, FieldType::Int32, FieldType::Text, FieldType::Int32, FieldType::Int32},
                     {{DateTime::fromDate(2024, 3, 15), 15, lote, 1, 501}});
  }
  // The error of the one request CancelaPesoMorto sends after its login.
  std::string erroDoEnvio(TFMXEcoTrace& c) {
    // Only EcoTraceError is caught; any other exception escapes and fails the test.
    try {
      c.CancelaPesoMortoEcotraceMETODO();
    } catch (const EcoTraceError& e) {
      return e.what();
    }
    // Returned when the call ends without throwing, so a test comparing against an error text
    // fails in a readable way.
    return "(nenhum erro)";
  }
};

// Header lines in the order they were sent.
std::vector<std::string> headerLines(const std::string& request) {
  // Example: "POST / HTTP/1.1\r\nA: 1\r\nB: 2\r\n\r\nx" gives {"A: 1", "B: 2"}.
  std::vector<std::string> lines;
  // The blank line that ends the headers; the request must contain one.
  const auto end = request.find("\r\n\r\n");
  // Skips the request line, so only header lines are collected.
  std::size_t at = request.find("\r\n") + 2;
  while (at < end) {
    // Each pass takes the text up to the next CRLF. After the last header, at lands past end and
    // the loop stops.
    const auto next = request.find("\r\n", at);
    lines.push_back(request.substr(at, next - at));
    at = next + 2;
  }
  return lines;
}

// The listener gives the same reply to the login and to the send, so the token "tk1" in the send
// comes from that reply.
TEST_F(Requisicao, PostOnTheWire) {
  RawListener raw(RawListener::Mode::Reply,
                  RawListener::jsonReply(200, R"({"token":"tk1","msg":"ok","success":true})"));
  setServiceUrl(raw.baseUrl());
  ResultSet rs = correlacao();
  EXPECT_TRUE(client()->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs));
  const auto requests = raw.requests();
  // The first raw request is the login and the second is the send.
  ASSERT_EQ(requests.size(), 2u);
  const std::string& send = requests[1];
  EXPECT_THAT(send, StartsWith("POST /abate/correlacionamento HTTP/1.1\r\n"));
  const auto lines = headerLines(send);
  std::vector<std::string> ours;
  for (const auto& l : lines)
    if (l.rfind("Cache-Control", 0) == 0 || l.rfind("Content-type", 0) == 0 || l.rfind("x-access-token", 0) == 0)
      ours.push_back(l);
  // Only these three headers are picked out, and they must appear in this order with this exact
  // case.
  EXPECT_THAT(
      ours, ::testing::ElementsAre("Cache-Control: no-cache", "Content-type: application/json", "x-access-token: tk1"));
  // The body is the exact mapped object, with defaults for the correlation columns this row lacks.
  EXPECT_EQ(send.substr(send.find("\r\n\r\n") + 4),
            R"({"v_dt_abate":"2024-03-15","v_forn_cpf_cnpj":"","v_forn_ie":"","v_forn_nfes":"",)"
            R"("v_nr_lote_abate":"57-2","v_nr_sequencial":15,"v_nr_sequencial_final":0,"v_nr_escala_abate":0})");
}

// The barcode GET puts its fields in the query string, and percent-escapes lot text so that it
// cannot add parameters.
TEST_F(Requisicao, GetCarriesTheQueryString) {
  auto c = client();
  ResultSet rs = codigoBarras("57-2");
  EXPECT_TRUE(c->SolicitaCodigoBarrasEcotraceMETODO(&rs));
  // "57 2&x=1" is sent as 57%202%26x%3D1, with the space, & and = escaped.
  rs = codigoBarras("57 2&x=1");
  EXPECT_TRUE(c->SolicitaCodigoBarrasEcotraceMETODO(&rs));
  const auto sent = standin->requests("/abate/codigo-barras");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].target,
            "/abate/codigo-barras?in_dt_abate=2024-03-15&in_nr_sequencial=15&in_nr_lote_abate=57-2&in_nr_lado=1");
  EXPECT_EQ(
      sent[1].target,
      "/abate/codigo-barras?in_dt_abate=2024-03-15&in_nr_sequencial=15&in_nr_lote_abate=57%202%26x%3D1&in_nr_lado=1");
}

// The chosen text follows an order: error, then message, then code (a number becomes its text),
// then the whole body. A text reply gives its text, and a dropped connection gives the transport
// message.
TEST_F(Requisicao, ErrorMessageOfARefusedRequest) {
  const struct {
    standin::PathBehaviour behaviour;
    const char* erro;
  } cases[] = {
      {{.mode = standin::ReplyMode::HttpError, .status = 400, .body = R"({"error":"E","message":"M"})"}, "E"},
      {{.mode = standin::ReplyMode::HttpError, .status = 400, .body = R"({"message":"M","code":"C"})"}, "M"},
      {{.mode = standin::ReplyMode::HttpError, .status = 422, .body = R"({"code":42})"}, "42"},
      {{.mode = standin::ReplyMode::HttpError, .status = 400, .body = R"({"outro":1})"}, R"({"outro":1})"},
      {{.mode = standin::ReplyMode::HttpText, .status = 502, .message = "Bad gateway"}, "Bad gateway"},
      {{.mode = standin::ReplyMode::HttpError, .status = 301, .body = "[]"}, "[]"},
      {{.mode = standin::ReplyMode::Drop}, "Connection Closed Gracefully."},
  };
  // One client serves every case, so each refusal leaves it ready for the next case.
  auto c = client();
  for (const auto& k : cases) {
    standin->setBehaviour("/abate/cancela-peso-morto", k.behaviour);
    EXPECT_EQ(erroDoEnvio(*c), k.erro);
  }
  // One request per case: a refused CancelaPesoMorto is not tried again.
  EXPECT_EQ(count("/abate/cancela-peso-morto"), std::size(cases));
  // These refusals write no log rows, and the logins succeeded.
  EXPECT_TRUE(logRows().empty());
}

// An absolute resource address is used as given. A relative one replaces the last segment of the
// login path, so "relativo" becomes /Ecotrace/relativo.
TEST_F(Requisicao, ResourceAddressesResolveAgainstTheLogin) {
  auto c = client();
  setResource("CancelaPesoMorto", standin->baseUrl() + "/completo/cancela");
  EXPECT_TRUE(c->CancelaPesoMortoEcotraceMETODO());
  // The same client, after its resource address changes to a relative one.
  setResource("CancelaPesoMorto", "relativo");
  EXPECT_TRUE(c->CancelaPesoMortoEcotraceMETODO());
  EXPECT_EQ(count("/completo/cancela"), 1u);
  // Resolved against the login URL's directory.
  EXPECT_EQ(count("/Ecotrace/relativo"), 1u);
  const auto sent = standin->requests("/Ecotrace/relativo");
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, "");
}

TEST_F(Requisicao, ResourceOnAnotherHostIsRefused) {
  setResource("CancelaPesoMorto", "http://localhost:" + std::to_string(standin->port()) + "/abate/cancela-peso-morto");
  auto c = client();
  // The message names the refused address.
  EXPECT_THAT(erroDoEnvio(*c), StartsWith("Endereço recusado: o recurso aponta para http://localhost:"));
  EXPECT_EQ(count("/abate/cancela-peso-morto"), 0u);
}

// Settings allow extra resource hosts as a comma-separated list, with spaces around names.
class RequisicaoLiberada : public Requisicao {
  // Overrides the settings text that the fixture reads.
  std::string settingsText() const override {
    return "[traceability]\nallow_resource_hosts = outro.local, localhost\n";
  }
};

// With localhost allowed by the settings, the same address that was refused above is accepted and
// sent.
TEST_F(RequisicaoLiberada, ResourceOnAHostTheSettingsAllow) {
  setResource("CancelaPesoMorto", "http://localhost:" + std::to_string(standin->port()) + "/abate/cancela-peso-morto");
  EXPECT_TRUE(client()->CancelaPesoMortoEcotraceMETODO());
  EXPECT_EQ(count("/abate/cancela-peso-morto"), 1u);
}

// Plain http to an address other than loopback is refused before connecting, and the error carries
// the login prefix.
TEST_F(Requisicao, PlainHttpOnlyToLoopback) {
  // A documentation address: refused before any connection is tried.
  setServiceUrl("http://192.0.2.10:8089");
  // A client created after the service URL was changed.
  auto c = client();
  try {
    c->AutenticacaoExceptionEcoTraceMETODO();
    FAIL();
  } catch (const EcoTraceError& e) {
    EXPECT_THAT(e.what(), StartsWith("Autenticação falhou: Endereço recusado: http://192.0.2.10:8089 usa http"));
  }
  // An ftp scheme is refused even on loopback, by the _IA login as well.
  setServiceUrl("ftp://127.0.0.1/x");
  EXPECT_THROW(c->AutenticacaoExceptionEcoTraceMETODO_IA(), EcoTraceError);
}

// A token holding CR LF would split the header it is placed in, so the login treats it as invalid
// and nothing is sent.
TEST_F(Requisicao, TokenThatWouldBreakTheHeaderIsRefused) {
  standin->setBehaviour("/Ecotrace/Autenticacao", {.body = "{\"token\":\"a\\r\\nX-Injetado: 1\"}"});
  auto c = client();
  // The token check fails the operation with a fixed message.
  EXPECT_EQ(erroDoEnvio(*c), "Token inválido recebido do serviço de autenticação");
  EXPECT_EQ(count("/abate/cancela-peso-morto"), 0u);
}

// A failed schedule is logged for each of its three attempts, with a fixed prefix, \r, and then
// the service's message.
TEST_F(Requisicao, ScheduleFailureCarriesItsPrefix) {
  standin->setBehaviour("/abate/escala",
                        {.mode = standin::ReplyMode::HttpError, .status = 500, .message = "sem banco"});
  ResultSet escala({"NUMERO_ORDEM_PRODUCAO"}, {FieldType::Text}, {{"OP1"}});
  EXPECT_FALSE(client()->EscalaAbateEcotraceMETODO(&escala, nullptr));
  const auto rows = logRows();
  // Three rows, one per attempt.
  ASSERT_EQ(rows.size(), 3u);
  // The prefix and the service message are joined by a bare carriage return.
  EXPECT_EQ(rows[0].mensagemRetorno,
            Value("Não foi possível fechar a Escala de Abate porque houve falha na comunicação! Por favor, contacte o "
                  "Setor de TI!\rsem banco"));
}

TEST_F(Requisicao, RestTransport) {
  auto c = client();
  std::string retorno = "velho";
  EXPECT_TRUE(c->ConsultaSequencialMETODO_IA(DateTime::fromDate(2024, 3, 15), "15", 1, retorno));
  const auto sent = standin->requests("/abate/sequencial");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  // Parameters go under sequenceNr, sideNr and slaughterDt, with the date as yyyy-mm-dd.
  EXPECT_EQ(sent[0].target, "/abate/sequencial?sequenceNr=15&sideNr=1&slaughterDt=2024-03-15");
  std::string authorization;
  for (const auto& [name, value] : sent[0].headers)
    if (name == "Authorization") authorization = value;
  EXPECT_THAT(authorization, StartsWith("Bearer "));
  EXPECT_TRUE(standin->issued(authorization.substr(7)));
  EXPECT_THAT(retorno, HasSubstr(R"("sequenceNr":"15")"));
  ASSERT_EQ(logRows().size(), 1u);
  // A successful call writes one row holding the query as the sent text.
  EXPECT_EQ(logRows()[0].jsonEnvio, Value("sequenceNr=15&sideNr=1&slaughterDt=2024-03-15"));

  standin->setBehaviour(
      "/abate/sequencial",
      {.mode = standin::ReplyMode::HttpError, .status = 404, .body = R"({"message":"Sequência inexistente"})"});
  // A 404 makes the call return false and clear retorno, which held the earlier reply.
  EXPECT_FALSE(c->ConsultaSequencialMETODO_IA(DateTime::fromDate(2024, 3, 15), "15", 1, retorno));
  EXPECT_EQ(retorno, "");
  const auto rows = logRows();
  // 1 row from the success plus 3 failed attempts gives 4.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].mensagemRetorno,
            Value("O Serviço (/abate/sequencial) falhou. Código: 404 Mensagem: Sequência inexistente"));
}

// Each attempt against a server that never answers ends at a read timeout, and after three
// attempts the login failure is raised.
TEST_F(Requisicao, ServiceThatNeverAnswersCostsThreeBoundedAttempts) {
  RawListener silent(RawListener::Mode::Hang);
  setServiceUrl(silent.baseUrl());
  ResultSet rs = correlacao();
  auto c = client();
  try {
    c->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs);
    FAIL();
  } catch (const EcoTraceError& e) {
    // The timeout surfaces as a login failure, since no login ever completed.
    EXPECT_STREQ(e.what(), "Autenticação falhou: Read timed out.");
  }
  // One connection per attempt, proving that there are three attempts and no more.
  EXPECT_EQ(silent.connections(), 3);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].mensagemRetorno, Value("Autenticação falhou: Read timed out."));
}

// setIdApiIntegracao picks the service registry whose resources are looked up. Without it, the
// default registry gives the standard path.
TEST_F(Requisicao, LookupByRegistryKey) {
  registerService("http://127.0.0.1:9", "OUTRO", 2);
  addResource(21, "CancelaPeso", "/outro/cancela", 2);
  TFMXEcoTrace c;
  // Registry 2 was registered just above with its own CancelaPeso path.
  c.setIdApiIntegracao(2);
  c.setSQLConexao(connection.get());
  EXPECT_EQ(c.RecursoAPI()->CancelaPeso(), "/outro/cancela");
  EXPECT_EQ(c.RecursoAPI()->ULTIMOIDINTEGRACAO(), 21);
  TFMXEcoTrace porNome;
  porNome.setSQLConexao(connection.get());
  // With no registry id set, the default registry's CancelaPeso path is used.
  EXPECT_EQ(porNome.RecursoAPI()->CancelaPeso(), "/abate/cancela-peso");
  try {
    porNome.RecursoAPI()->BuscaRecurso("Inexistente");
    FAIL();
  } catch (const EcoTraceError& e) {
    EXPECT_STREQ(e.what(), "Inexistente , Recurso não encontrado/não cadastrado");
  }
  // A failed lookup resets ULTIMOIDINTEGRACAO to 0, even after an earlier successful one.
  EXPECT_EQ(porNome.RecursoAPI()->ULTIMOIDINTEGRACAO(), 0);
}

} // namespace
} // namespace pcr1::traceability::testing
