/*
 * Tests how integration log rows are built and written. MontaLinhaLog turns the sent text, the
 * reply and a ContextoLog into an optional row, and DataHoraLog formats its time.
 * TFMXEcoTrace::GravaLogIntegracao writes that row through whichever session is bound: an SQL
 * connection set with setSQLConexao, or a database name set with setDataBaseNameLog and looked up
 * through SetNamedDatabaseResolver. The plain tests check which replies give a row and what the
 * row holds. The fixture tests read the stored rows back through logRows() to check the resource
 * key taken from the client's last lookup, rows that outlast a rolled-back transaction, and reuse
 * of the lookup object.
 */
#include "EcoTraceFixture.h"

#include "traceability/LogIntegracao.h"
#include "traceability/NamedDatabases.h"
#include "traceability/TFMXEcoTrace.h"

#include "database/Query.h"

#include <gmock/gmock.h>

namespace pcr1::traceability::testing {
namespace {

using database::Value;

// The cases show the rules. A JSON object needs a "success" member to give a row, and only a
// literal true counts as Executada: the string "false", "" and null all count as failure. An
// object msg is stored as its JSON text. With no msg, the whole reply becomes the message. Under
// NomeBanco binding, a reply with neither msg nor error gives no row, and error supplies the
// message. Non-object or non-JSON text gives a failed row whose message is the raw text and whose
// stored reply is empty. Blank text gives no row.
TEST(LinhaLog, ReplyDecidesSituationMessageAndStoredReply) {
  const struct {
    const char* reply;
    LigacaoSessao ligacao;
    bool written;
    const char* situacao;
    bool jsonStored;
    const char* mensagem;
  } cases[] = {
      {R"({"msg":"ok","success":true})", LigacaoSessao::Conexao, true, kSituacaoExecutada, true, "ok"},
      {R"({"msg":"não","success":false})", LigacaoSessao::Conexao, true, kSituacaoFalha, true, "não"},
      {R"({"msg":"x","success":"false"})", LigacaoSessao::Conexao, true, kSituacaoFalha, true, "x"},
      {R"({"msg":"x","success":""})", LigacaoSessao::Conexao, true, kSituacaoFalha, true, "x"},
      {R"({"msg":"x","success":null})", LigacaoSessao::Conexao, true, kSituacaoFalha, true, "x"},
      {R"({"msg":{"cod":1},"success":true})", LigacaoSessao::Conexao, true, kSituacaoExecutada, true, R"({"cod":1})"},
      {R"({"success":true})", LigacaoSessao::Conexao, true, kSituacaoExecutada, true, R"({"success":true})"},
      {R"({"success":true})", LigacaoSessao::NomeBanco, false, "", false, ""},
      {R"({"error":"e","success":true})", LigacaoSessao::NomeBanco, true, kSituacaoExecutada, true, "e"},
      {R"({"msg":"sem success"})", LigacaoSessao::Conexao, false, "", false, ""},
      {"[1,2]", LigacaoSessao::Conexao, true, kSituacaoFalha, false, "[1,2]"},
      {"Service Unavailable", LigacaoSessao::NomeBanco, true, kSituacaoFalha, false, "Service Unavailable"},
      {" \r\n ", LigacaoSessao::Conexao, false, "", false, ""},
  };
  // Each case gets a fresh context, so no binding or identifier carries over from the case before
  // it.
  for (const auto& c : cases) {
    ContextoLog contexto;
    contexto.ligacao = c.ligacao;
    contexto.identificador = "Lote 57-2 - Sequêncial 15";
    const auto linha = MontaLinhaLog("enviado", c.reply, contexto);
    // An ASSERT here stops the test at the first case whose row presence is wrong, because the
    // checks below would dereference an empty optional.
    ASSERT_EQ(linha.has_value(), c.written) << c.reply;
    if (!linha) continue;
    EXPECT_EQ(linha->situacao, c.situacao) << c.reply;
    // The reply column holds the reply only when it parsed as an object; otherwise it holds a null
    // Value, not an empty text.
    EXPECT_EQ(linha->jsonRetorno, c.jsonStored ? Value(c.reply) : Value()) << c.reply;
    EXPECT_EQ(linha->mensagemRetorno, c.mensagem) << c.reply;
    EXPECT_EQ(linha->identificador, "Lote 57-2 - Sequêncial 15");
    EXPECT_EQ(linha->jsonEnvio, "enviado");
  }
}

// In barcode mode the identifier comes from identificadorCodigoBarras and plain identificador is
// ignored. A successful reply's message is replaced by a fixed success text even when msg is an
// object, while a failed reply keeps its own msg.
TEST(LinhaLog, BarcodeIdentifierAndMessage) {
  ContextoLog contexto;
  contexto.codigoDeBarra = true;
  contexto.identificador = "não usado";
  contexto.identificadorCodigoBarras = "Sequência: 15 Banda: 1 Lote: 57-2";
  auto linha = MontaLinhaLog("q", R"({"msg":{"cod_barra":"1"},"success":true})", contexto);
  ASSERT_TRUE(linha);
  EXPECT_EQ(linha->identificador, "Sequência: 15 Banda: 1 Lote: 57-2");
  EXPECT_EQ(linha->mensagemRetorno, "Código Solicitado com Sucesso");
  linha = MontaLinhaLog("q", R"({"msg":"sem saldo","success":false})", contexto);
  ASSERT_TRUE(linha);
  EXPECT_EQ(linha->mensagemRetorno, "sem saldo");
}

// Day/month/year, two spaces, then zero-padded time: 5 March 2024 07:08:09 becomes "05/03/2024
// 07:08:09".
TEST(LinhaLog, DateAndTimeText) {
  EXPECT_EQ(DataHoraLog(database::DateTime::fromFields({2024, 3, 5, 7, 8, 9})), "05/03/2024  07:08:09");
}

class GravaLog : public EcoTraceFixture {};

// Only the third call can write a row: the first runs before any binding, and the second has an
// empty reply. The AtualizaPeso lookup sets the resource that the later row reports, so both its
// resource id and its key read 15.
TEST_F(GravaLog, RowCarriesTheResourceKeyTimeAndIdentifier) {
  TFMXEcoTrace client;
  client.setIdentificador("Lote 57-2 - Sequêncial 15");
  client.GravaLogIntegracao("x", R"({"msg":"ok","success":true})"); // unbound: nowhere to write
  client.setSQLConexao(connection.get());
  client.RecursoAPI()->AtualizaPeso();
  client.GravaLogIntegracao("x", "");
  client.GravaLogIntegracao(R"({"a":1})", R"({"msg":"ok","success":true})");
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].idIntegracaoRecurso, Value(15));
  EXPECT_EQ(rows[0].chave, Value(15));
  // The time is the current clock, so only its DataHoraLog shape is checked.
  EXPECT_THAT(rows[0].datahora.asText(),
              ::testing::MatchesRegex(R"([0-9]{2}/[0-9]{2}/[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2})"));
  EXPECT_EQ(rows[0].identificador, Value("Lote 57-2 - Sequêncial 15"));
  EXPECT_EQ(rows[0].situacao, Value("Executada"));
  EXPECT_EQ(rows[0].jsonEnvio, Value(R"({"a":1})"));
}

// The log row is written outside the caller's transaction. It is not visible while the
// registration transaction is open, and it remains after that transaction ends without a commit.
TEST_F(GravaLog, AttemptsOutliveARolledBackRegistration) {
  TFMXEcoTrace client;
  client.setSQLConexao(connection.get());
  // A blank resource address counts as not registered, so the correlation fails at lookup and
  // returns false without sending.
  setResource("EnviaCorrelacionamentoAbate", "   ");
  {
    // The transaction is destroyed at the closing brace without a commit, so the INSERT inside it
    // is rolled back.
    database::Transaction registration(*connection);
    database::Query(*connection, "INSERT INTO VORTA_FIS.EMPRESA (CODIGO_EMPRESA, CGC) VALUES (77, 'x')").execSql();
    ResultSet row;
    EXPECT_FALSE(client.EnviaCorrelacionamentoAbateEcotraceMETODO(&row));
    EXPECT_TRUE(logRows().empty()); // written once the transaction is over
  }
  // CGC reads null because the company row inserted inside the transaction is gone, while the log
  // row written for the same failure still exists.
  EXPECT_TRUE(plant.scalar("SELECT CGC FROM VORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 77").isNull());
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mensagemRetorno, Value("EnviaCorrelacionamentoAbate , Recurso não encontrado/não cadastrado"));
  EXPECT_EQ(rows[0].idIntegracaoRecurso, Value(11));
}

// With only a database name bound, rows go through the session that the resolver returns. A name
// the resolver rejects by throwing makes the write do nothing, and no exception reaches the
// caller.
TEST_F(GravaLog, ByDatabaseNameUsesThatSession) {
  auto named = plant.connect(kEmpresa);
  // The lambda captures named by reference; only "ERP" resolves, and any other name throws.
  SetNamedDatabaseResolver([&](const std::string& name) -> database::Connection& {
    if (name != "ERP") throw std::runtime_error("unknown database " + name);
    return *named;
  });
  TFMXEcoTrace client;
  client.setDataBaseNameLog("ERP");
  // IsDBX is false because no SQL connection was bound, only a name.
  EXPECT_FALSE(client.IsDBX());
  client.RecursoAPI()->CancelaPeso();
  client.GravaLogIntegracao("x", R"({"success":true})"); // by name, neither msg nor error: no row
  client.GravaLogIntegracao("x", R"({"error":"recusado","success":false})");
  client.setDataBaseNameLog("OUTRO");
  client.GravaLogIntegracao("x", R"({"msg":"m","success":false})"); // unknown name: silently nothing
  // Clears the resolver before named goes out of scope, so no later code reaches a session that
  // the captured reference no longer holds.
  SetNamedDatabaseResolver({});
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mensagemRetorno, Value("recusado"));
  // The key 17 comes from the CancelaPeso lookup made before the writes.
  EXPECT_EQ(rows[0].chave, Value(17));
}

// Binding the same connection a second time keeps the existing TFMXRecursosAPI, so a lookup is not
// rebuilt when the connection does not change.
TEST_F(GravaLog, RebindingTheSameConnectionKeepsTheLookup) {
  TFMXEcoTrace client;
  client.setSQLConexao(connection.get());
  TFMXRecursosAPI* lookup = client.RecursoAPI();
  client.setSQLConexao(connection.get());
  // The pointer is compared, so this checks that it is the same object, not an equal one.
  EXPECT_EQ(client.RecursoAPI(), lookup);
  EXPECT_TRUE(client.IsDBX());
}

} // namespace
} // namespace pcr1::traceability::testing
