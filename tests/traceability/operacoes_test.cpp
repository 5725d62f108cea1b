#include "EcoTraceFixture.h"
#include "RawListener.h"

#include "traceability/EcoTraceError.h"
#include "traceability/NamedDatabases.h"
#include "traceability/TFMXEcoTrace.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace pcr1::traceability::testing {
namespace {

using database::DateTime;
using database::FieldType;
using database::Value;
using ::testing::HasSubstr;

constexpr const char* kCorrelacao = "/abate/correlacionamento";

// Shares the client setup and sample result sets used by the operation tests.
class Operacoes : public EcoTraceFixture {
protected:
  // Each call makes a new client that authenticates as kEmpresa on the fixture connection. Its
  // identifier is the one the log rows are expected to carry, and a new client starts with no
  // earlier reply.
  std::unique_ptr<TFMXEcoTrace> client() {
    auto c = std::make_unique<TFMXEcoTrace>();
    c->setCodigoEmpresaAutenticacao(kEmpresa);
    c->setSQLConexao(connection.get());
    c->setIdentificador("Lote 57-2 - Sequêncial 15");
    return c;
  }
  // Lowercase column names still match the upper-case names in the correlation mapping.
  static ResultSet correlacao() {
    return ResultSet({"data_abate", "nr_lote_abate", "nr_sequencial"},
                     {FieldType::DateTime, FieldType::Text, FieldType::Int32},
                     {{DateTime::fromDate(2024, 3, 15), "57-2", 15}});
  }
  // Two rows of the same lot. CARCACA supplies in_nr_banda and PESO supplies in_peso in the weight
  // payloads.
  static ResultSet pesos() {
    return ResultSet({"DATA_ABATE", "SEQUENCIA", "CARCACA", "PESO", "ID_LOTE_ECOTRACE"},
                     {FieldType::DateTime, FieldType::Int32, FieldType::Int8, FieldType::Float, FieldType::Text},
                     {{DateTime::fromDate(2024, 3, 15), 15, 1, 250.5, "57-2"},
                      {DateTime::fromDate(2024, 3, 15), 16, 2, 249.0, "57-2"}});
  }
  // Body of the i-th recorded request to path; at() throws when fewer requests were recorded.
  std::string body(const std::string& path, std::size_t i = 0) { return standin->requests(path).at(i).body; }
};

// One login, one send and one Executada row, whose sent text equals the recorded request body and
// whose key is the correlation resource's 11.
TEST_F(Operacoes, CorrelationReportsAndLogsOnce) {
  ResultSet rs = correlacao();
  EXPECT_TRUE(client()->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs));
  // Exactly one authentication request: a success needs no retry.
  EXPECT_EQ(count("/Ecotrace/Autenticacao"), 1u);
  EXPECT_EQ(count(kCorrelacao), 1u);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].situacao, Value("Executada"));
  EXPECT_EQ(rows[0].identificador, Value("Lote 57-2 - Sequêncial 15"));
  EXPECT_EQ(rows[0].jsonEnvio, Value(body(kCorrelacao)));
  EXPECT_EQ(rows[0].jsonRetorno, Value(R"({"msg":"Registro recebido","success":true})"));
  // Key 11 is the id of the correlation resource that the fixture registers.
  EXPECT_EQ(rows[0].chave, Value(11));
}

// A reply that arrives counts as done even when it reports failure or is not JSON, so the method
// returns true without retrying. Only the log row shows the failure.
TEST_F(Operacoes, CorrelationCountsAnyDeliveredReplyAsDone) {
  const struct {
    standin::PathBehaviour behaviour;
    const char* situacao;
    Value jsonRetorno;
    const char* mensagem;
  } cases[] = {
      {{.mode = standin::ReplyMode::Fail, .message = "Lote fechado"},
       "Falha na Execução",
       Value(R"({"msg":"Lote fechado","success":false})"),
       "Lote fechado"},
      {{.mode = standin::ReplyMode::FailText},
       "Falha na Execução",
       Value(R"({"msg":"Falha simulada","success":"false"})"),
       "Falha simulada"},
      {{.mode = standin::ReplyMode::NotJson, .message = "<html>manutenção</html>"},
       "Falha na Execução",
       Value(),
       "<html>manutenção</html>"},
  };
  // The log table is emptied each round, so rows[0] always belongs to the current case.
  for (const auto& k : cases) {
    plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_LOG");
    standin->setBehaviour(kCorrelacao, k.behaviour);
    ResultSet rs = correlacao();
    // Returns true for every case, with no retries, even though each reply is a failure.
    EXPECT_TRUE(client()->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].situacao, Value(k.situacao));
    EXPECT_EQ(rows[0].jsonRetorno, k.jsonRetorno);
    EXPECT_EQ(rows[0].mensagemRetorno, Value(k.mensagem));
  }
  // An empty reply is done too, and writes no row.
  plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_LOG");
  // An empty reply also returns true, and as in the log tests it writes no row.
  standin->setBehaviour(kCorrelacao, {.mode = standin::ReplyMode::Empty});
  ResultSet rs = correlacao();
  EXPECT_TRUE(client()->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs));
  EXPECT_TRUE(logRows().empty());
}

// Two 503 answers and then success: each of the three attempts logs in again and gets a different
// token.
TEST_F(Operacoes, CorrelationRetriesWithAFreshLoginEachTime) {
  standin->setBehaviour(kCorrelacao,
                        {.mode = standin::ReplyMode::HttpError, .status = 503, .times = 2, .message = "ocupado"});
  ResultSet rs = correlacao();
  EXPECT_TRUE(client()->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs));
  // Three logins and three sends, one per attempt.
  EXPECT_EQ(count("/Ecotrace/Autenticacao"), 3u);
  EXPECT_EQ(count(kCorrelacao), 3u);
  std::set<std::string> tokens;
  for (const auto& r : standin->requests(kCorrelacao))
    for (const auto& [name, value] : r.headers)
      if (name == "x-access-token") tokens.insert(value);
  // Three distinct x-access-token values prove that a token is never reused across attempts.
  EXPECT_EQ(tokens.size(), 3u);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 3u);
  // For an HTTP error, the stored reply is an object made of the error message with success false,
  // and each attempt writes its own row.
  EXPECT_EQ(rows[0].jsonRetorno, Value(R"({"msg":"ocupado","success":false})"));
  EXPECT_EQ(rows[1].situacao, Value("Falha na Execução"));
  EXPECT_EQ(rows[2].situacao, Value("Executada"));
}

// When every attempt fails, the correlation throws an EcoTraceError carrying the last error text
// after three logged attempts.
TEST_F(Operacoes, CorrelationRaisesTheLastErrorAfterThreeAttempts) {
  standin->setBehaviour(kCorrelacao, {.mode = standin::ReplyMode::HttpError, .status = 500, .message = "fora"});
  ResultSet rs = correlacao();
  auto c = client();
  try {
    c->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs);
    FAIL();
  } catch (const EcoTraceError& e) {
    EXPECT_STREQ(e.what(), "fora");
  }
  // Three rows, one per attempt, before the exception.
  EXPECT_EQ(logRows().size(), 3u);

  plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_LOG");
  // A closed port makes the login itself fail. The error is prefixed with "Autenticação falhou:"
  // and is still logged once per attempt.
  setServiceUrl("http://127.0.0.1:" + std::to_string(ClosedPort()));
  try {
    c->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs);
    FAIL();
  } catch (const EcoTraceError& e) {
    EXPECT_STREQ(e.what(), "Autenticação falhou: Socket Error - Servidor não Localizado");
  }
  // Three rows again, one for each login attempt.
  EXPECT_EQ(logRows().size(), 3u);
}

// A null result, a text that is not an integer and a missing resource each make the method return
// false before any request is sent. Each writes one row whose sent text is the fixed
// payload-failure text.
TEST_F(Operacoes, CorrelationThatCannotBuildItsPayload) {
  auto c = client();
  // A null ResultSet gives an empty payload, which counts as a build failure.
  EXPECT_FALSE(c->EnviaCorrelacionamentoAbateEcotraceMETODO(nullptr));
  ResultSet bad({"nr_sequencial"}, {FieldType::Text}, {{"quinze"}});
  EXPECT_FALSE(c->EnviaCorrelacionamentoAbateEcotraceMETODO(&bad));
  plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'EnviaCorrelacionamentoAbate'");
  ResultSet rs = correlacao();
  // With the resource row deleted, the lookup fails after the payload is built.
  EXPECT_FALSE(c->EnviaCorrelacionamentoAbateEcotraceMETODO(&rs));
  EXPECT_EQ(standin->requests().size(), 0u);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows)
    EXPECT_EQ(row.jsonEnvio, Value("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO"));
  // The stored reply for the null case is a built object holding the escaped failure sentence and
  // success as the string "false".
  EXPECT_EQ(rows[0].jsonRetorno, Value(R"({"msg":"N\u00E3o\u0020foi\u0020poss\u00EDvel\u0020gerar\u0020o\u0020JSON)"
                                       R"(\u0020em\u0020EnviaCorrelacionamentoAbateMETODO.","success":"false"})"));
  EXPECT_EQ(rows[1].mensagemRetorno, Value("'quinze' is not a valid integer value"));
  EXPECT_EQ(rows[2].mensagemRetorno, Value("EnviaCorrelacionamentoAbate , Recurso não encontrado/não cadastrado"));
}

// All schedule rows go in one POST as an array of objects, and every object carries the same
// invoice array.
TEST_F(Operacoes, ScheduleSendsOneArrayWithItsInvoices) {
  ResultSet escala({"NUMERO_ORDEM_PRODUCAO", "PROPRIEDADE_RURAL", "QUANTIDADE"},
                   {FieldType::Text, FieldType::Text, FieldType::Int32},
                   {{"OP1", "Fazenda São João", 10}, {"OP2", "Sítio \"Ñandú\" 🐂", 5}});
  ResultSet notas({"CHAVE_ACESSO", "NUMERO_NOTA_FISCAL_PRODUTOR", "SERIE"},
                  {FieldType::Text, FieldType::Text, FieldType::Text}, {{"3524", "001", "A"}});
  // Both schedule rows go in the single request that the assertions below read.
  EXPECT_TRUE(client()->EscalaAbateEcotraceMETODO(&escala, &notas));
  const std::string sent = body("/abate/escala");
  EXPECT_THAT(sent, HasSubstr(R"("faz_nome":"Fazenda São João")"));
  EXPECT_THAT(sent, HasSubstr(R"("faz_nome":"Sítio \"Ñandú\" \uD83D\uDC02")"));
  const auto decoded = nlohmann::json::parse(sent);
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[1]["faz_nome"], "Sítio \"Ñandú\" 🐂");
  // The invoice array is built once and repeated in each object.
  EXPECT_EQ(decoded[0]["notas_fiscais"], decoded[1]["notas_fiscais"]);
  EXPECT_EQ(decoded[0]["notas_fiscais"][0]["chave"], "3524");

  ResultSet vazia({"NUMERO_ORDEM_PRODUCAO"}, {FieldType::Text}, {});
  // A schedule with no rows returns false, sends nothing and logs the payload-failure row.
  EXPECT_FALSE(client()->EscalaAbateEcotraceMETODO(&vazia, &notas));
  EXPECT_EQ(count("/abate/escala"), 1u);
  EXPECT_EQ(logRows().back().jsonEnvio, Value("Problema com a geração do JSON em EscalaAbateEcotraceMETODO"));
}

// Each row is sent on its own with its own attempts. The first row uses up the three failing
// answers and is dropped, and the second row succeeds on its first request.
TEST_F(Operacoes, ClassificationSendsEveryRowWithItsOwnAttempts) {
  ResultSet linhas({"nr_sequencial", "peso"}, {FieldType::Int32, FieldType::Float}, {{15, 250.5}, {16, 12.0}});
  standin->setBehaviour("/abate/classificacao", {.mode = standin::ReplyMode::HttpError, .times = 3});
  EXPECT_TRUE(client()->EnviaClassificaoAbateEcotraceMETODO(&linhas));
  // 3 failed attempts for row 15 plus 1 successful attempt for row 16 make 4 requests, and the
  // method still returns true.
  EXPECT_EQ(count("/abate/classificacao"), 4u);
  EXPECT_THAT(body("/abate/classificacao", 3), HasSubstr(R"("in_nr_sequencial":16,)"));
  EXPECT_THAT(body("/abate/classificacao", 3), HasSubstr(R"("in_peso":"12.00",)"));
  EXPECT_FALSE(client()->EnviaClassificaoAbateEcotraceMETODO(nullptr));
}

// Exact bodies of the three weight operations: the PESO value 250.5 becomes "250.50", and only the
// plain weight update leaves out in_nr_lote_abate.
TEST_F(Operacoes, WeightOperations) {
  auto c = client();
  ResultSet rs = pesos();
  // The rescue update and the plain update both take their values from the first row (sequence 15,
  // band 1).
  EXPECT_TRUE(c->AtualizaPesoResgateEcotraceMETODO(&rs));
  EXPECT_EQ(body("/abate/peso-resgate"), R"({"in_dt_abate":"2024-03-15","in_nr_sequencial":15,"in_nr_banda":1,)"
                                         R"("in_peso":"250.50","in_nr_lote_abate":"57-2"})");
  EXPECT_TRUE(c->AtualizaPesoEcotraceMETODO(&rs));
  EXPECT_EQ(body("/abate/peso"), R"({"in_dt_abate":"2024-03-15","in_nr_sequencial":15,"in_nr_banda":1,)"
                                 R"("in_peso":"250.50"})");
  // The cancellation body carries the second row's values (sequence 16, band 2).
  EXPECT_TRUE(c->CancelaPesoEcotraceMETODO(&rs));
  EXPECT_EQ(body("/abate/cancela-peso"), R"({"in_dt_abate":"2024-03-15","in_nr_sequencial":16,"in_nr_banda":2,)"
                                         R"("in_nr_lote_abate":"57-2"})");
  EXPECT_EQ(standin->requests("/abate/peso").at(0).method, "POST");

  EXPECT_FALSE(c->AtualizaPesoResgateEcotraceMETODO(nullptr));
  EXPECT_FALSE(c->AtualizaPesoEcotraceMETODO(nullptr));
  EXPECT_FALSE(c->CancelaPesoEcotraceMETODO(nullptr));
  const auto rows = logRows();
  // 3 successful sends and then 3 build failures, each failure logged under its operation's name.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3].jsonEnvio, Value("Problema com a geração do JSON em AtualizaPesoResgateMETODO"));
  EXPECT_EQ(rows[4].jsonEnvio, Value("Problema com a geração do JSON em AtualizaPesoMETODO"));
  EXPECT_EQ(rows[5].jsonEnvio, Value("Problema com a geração do JSON em CancelaPesoMETODO"));
  EXPECT_EQ(rows[5].mensagemRetorno, Value("Não foi possível gerar o JSON em CancelaPesoMETODO."));

  // Operations other than the correlation give up quietly.
  standin->setBehaviour("/abate/peso", {.mode = standin::ReplyMode::Drop});
  // A dropped connection makes three attempts (1 earlier request plus 3 gives 4), then returns
  // false instead of throwing. The last row holds the transport error text.
  EXPECT_FALSE(c->AtualizaPesoEcotraceMETODO(&rs));
  EXPECT_EQ(count("/abate/peso"), 4u);
  EXPECT_EQ(logRows().back().mensagemRetorno, Value("Connection Closed Gracefully."));
}

// The carcass-weight cancellation posts an empty body, and on success it logs nothing.
TEST_F(Operacoes, CarcassWeightCancellation) {
  auto c = client();
  // The first client's login and request both succeed, so no row is written.
  EXPECT_TRUE(c->CancelaPesoMortoEcotraceMETODO());
  EXPECT_EQ(body("/abate/cancela-peso-morto"), "");
  EXPECT_TRUE(logRows().empty());

  standin->setBehaviour("/Ecotrace/Autenticacao", {.mode = standin::ReplyMode::HttpError, .status = 401});
  // A fresh client has no reply yet, so the missing token itself leaves no row.
  EXPECT_FALSE(client()->CancelaPesoMortoEcotraceMETODO());
  // Still one request: the failed login stopped the second client before it could send.
  EXPECT_EQ(count("/abate/cancela-peso-morto"), 1u);
  // Each of the three failed logins wrote a row, and the method returned false.
  EXPECT_EQ(logRows().size(), 3u); // the three quiet logins
}

// One GET per row, each logged with a barcode identifier built from sequence, side and lot, and
// with the fixed success message.
TEST_F(Operacoes, BarcodeRequestPerRow) {
  ResultSet linhas(
      {"dt_abate", "nr_sequencial", "nr_lote_abate", "nr_lado", "ID_CARCACA_PESAGEM"},
      {FieldType::DateTime, FieldType::Int32, FieldType::Text, FieldType::Int32, FieldType::Int32},
      {{DateTime::fromDate(2024, 3, 15), 15, "57-2", 1, 501}, {DateTime::fromDate(2024, 3, 15), 15, "57-2", 2, 502}});
  auto c = client();
  // Both rows succeed, so the run returns true.
  EXPECT_TRUE(c->SolicitaCodigoBarrasEcotraceMETODO(&linhas));
  // The barcode run switches the client into barcode message mode.
  EXPECT_TRUE(c->isMSGCodigoBarras());
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].identificador, Value("Sequência: 15 Banda: 1 Lote: 57-2"));
  EXPECT_EQ(rows[1].identificador, Value("Sequência: 15 Banda: 2 Lote: 57-2"));
  EXPECT_EQ(rows[0].mensagemRetorno, Value("Código Solicitado com Sucesso"));
  // The logged sent text is the query string itself, since a GET has no body.
  EXPECT_EQ(rows[0].jsonEnvio, Value("in_dt_abate=2024-03-15&in_nr_sequencial=15&in_nr_lote_abate=57-2&in_nr_lado=1"));
  // With the connection binding the barcode is not stored.
  EXPECT_TRUE(plant.query("SELECT * FROM VORTA_PEC.CARCACA_PESAGEM_ECOTRACE").empty());

  // A null result gives the payload-failure row under SolicitaCodigoBarrasMETODO.
  EXPECT_FALSE(c->SolicitaCodigoBarrasEcotraceMETODO(nullptr));
  EXPECT_EQ(logRows().back().jsonEnvio, Value("Problema com a geração do JSON em SolicitaCodigoBarrasMETODO"));
}

// A missing resource stops the whole run at its first row with a single exception row, rather than
// one row per input row.
TEST_F(Operacoes, BarcodeRunStopsWhenItsResourceIsMissing) {
  plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'SolicitaCodigoBarras'");
  ResultSet linhas({"nr_sequencial"}, {FieldType::Int32}, {{15}, {16}});
  // Two input rows, but the run ends at the failed lookup and returns false.
  EXPECT_FALSE(client()->SolicitaCodigoBarrasEcotraceMETODO(&linhas));
  const auto rows = logRows();
  // Only one row: the run does not go on to the second input row.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].jsonEnvio, Value("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". "));
  EXPECT_EQ(rows[0].mensagemRetorno, Value("SolicitaCodigoBarras , Recurso não encontrado/não cadastrado"));
}

// When the client is bound by database name, a successful barcode reply is also stored in
// CARCACA_PESAGEM_ECOTRACE.
TEST_F(Operacoes, BarcodeStoredByDatabaseName) {
  auto named = plant.connect(kEmpresa);
  // This resolver returns the same session for any name.
  SetNamedDatabaseResolver([&](const std::string&) -> database::Connection& { return *named; });
  TFMXEcoTrace c;
  c.setCodigoEmpresaAutenticacao(kEmpresa);
  c.setDataBaseNameLog("ERP");
  ResultSet linhas({"dt_abate", "nr_sequencial", "nr_lote_abate", "nr_lado", "ID_CARCACA_PESAGEM"},
                   {FieldType::DateTime, FieldType::Int32, FieldType::Text, FieldType::Int32, FieldType::Int32},
                   {{DateTime::fromDate(2024, 3, 15), 15, "57-2", 1, 501}});
  // The ERP name resolves through the resolver above.
  EXPECT_TRUE(c.SolicitaCodigoBarrasEcotraceMETODO(&linhas));
  // Cleared before named leaves scope, since the lambda holds a reference to it.
  SetNamedDatabaseResolver({});
  const auto stored = plant.query("SELECT ID_CARCACA_PESAGEM, DATA_ABATE, CODIGO_BARRA, SEQUENCIAL, NUMERO_LOTE_ABATE, "
                                  "PESO_CARCACA, NUMERO_LADO FROM VORTA_PEC.CARCACA_PESAGEM_ECOTRACE");
  ASSERT_EQ(stored.size(), 1u);
  // The input row's ID_CARCACA_PESAGEM, sequence, lot and side are stored, with the date as
  // dd/mm/yyyy text.
  EXPECT_EQ(stored[0][0], Value(501));
  EXPECT_EQ(stored[0][1], Value("15/03/2024"));
  EXPECT_EQ(stored[0][2], Value("7892024031515"
                                "1"));
  EXPECT_EQ(stored[0][3], Value(15));
  EXPECT_EQ(stored[0][4], Value("57-2"));
  // The carcass weight and the barcode stored here are not in the input row.
  EXPECT_EQ(stored[0][5], Value(265.4));
  EXPECT_EQ(stored[0][6], Value(1));
}

} // namespace
} // namespace pcr1::traceability::testing
