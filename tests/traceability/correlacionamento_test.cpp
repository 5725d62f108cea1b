/*
 * Tests how confirming a slaughter registration reports it to the traceability service. `confirma`
 * inserts the row and calls EnviaCorrelacionamentoEcoTrace in one transaction, so an EcoTraceError
 * skips the commit and the row is rolled back. SetUp builds a lot with its order, farm, owner, two
 * invoices and two earlier animals. The checks cover the exact report body, a report with no
 * source row, the three logged attempts on failure, and how the integration log treats echoed
 * secrets, oversized replies and invalid text. The `eco` namespace supplies the re-encodings a
 * proxy page may apply when it echoes the login body back.
 */
#include "EcoTraceFixture.h"
#include "RawListener.h"

#include "traceability/EcoTraceError.h"
#include "traceability/EnviaCorrelacionamentoEcoTrace.h"
#include "traceability/LogIntegracao.h"
#include "traceability/TextoGuardado.h"

#include "database/Query.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cctype>
#include <functional>

namespace pcr1::traceability::testing {
namespace {

using database::Value;

// Fixture that builds one complete lot and confirms animals into it through the reporting path.
class Correlacionamento : public EcoTraceFixture {
protected:
  void SetUp() override {
    EcoTraceFixture::SetUp();
    // These options feed the report: with first sequence 5 and 10 heads, v_nr_sequencial_final is
    // 5 + 10 - 1 = 14. The "-2" in the lot number and v_nr_escala_abate both match sequence = 2.
    testsupport::LotOptions options;
    options.sequence = 2;
    options.heads = 10;
    ids = plant.addLot(options);
    // The farm gives v_forn_ie and the owner gives v_forn_cpf_cnpj once the UPDATE below links
    // both to the order.
    plant.insert(
        "VORTA_PEC.PROPRIEDADE_RURAL",
        {{"ID_PROPRIEDADE_RURAL", 1}, {"DESCRICAO", "FAZENDA BOA VISTA"}, {"INSCRICAO_PRODUTOR", "123.456/7"}});
    plant.insert("VORTA_VEN.ENTIDADE",
                 {{"ID_ENTIDADE", 1}, {"NOME", "JOÃO PECUARISTA"}, {"CPF_CNPJ", "98765432100"}, {"RG_INSCRICAO", "X"}});
    plant.exec(fmt::format("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET ID_PROPRIEDADE_RURAL = 1, "
                           "ID_ENTIDADE_PROPRIETARIO = 1 WHERE ID_ORDEM_COMPRA_GADO = {}",
                           ids.order));
    // Two invoices on the order are joined as "1001, 1002", sent with the comma and space escaped.
    for (int i = 0; i < 2; ++i)
      plant.insert("VORTA_PEC.NOTA_FISCAL_PRODUTOR",
                   {{"ID_NOTA_FISCAL_PRODUTOR", i + 1},
                    {"ID_ORDEM_COMPRA_GADO", Value(static_cast<long long>(ids.order))},
                    {"NUMERO_NOTA_FISCAL_PRODUTOR", i == 0 ? "1001" : "1002"}});
    // Earlier animals of the lot: the lot's first sequence is 5.
    registra(1, 5);
    registra(2, 6);
  }

  // Inserts a registration directly, outside confirma, so nothing is reported for it. This is used
  // for the lot's earlier animals.
  void registra(int id, int sequencia) {
    plant.insert("VORTA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", id},
                                              {"DATA_ABATE", "2024-03-15 00:00:00"},
                                              {"CODIGO_EMPRESA", kEmpresa},
                                              {"NUMERO_BRINCO", "SB"},
                                              {"ID_LOTE_ABATE", Value(static_cast<long long>(ids.lot))},
                                              {"SEQUENCIA_ABATE", sequencia},
                                              {"RESULTADO_CLASSIFICACAO", "NR"},
                                              {"MANUAL", 0}});
  }

  // The confirmation's part: the registration row and the report in one transaction.
  void confirma(int id, int sequencia) {
    // The report call runs before the commit. When it throws, the transaction is left uncommitted,
    // and the failure tests find the row absent.
    database::Transaction transaction(*connection);
    database::Query(*connection, fmt::format("INSERT INTO VORTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, "
                                             "CODIGO_EMPRESA, NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, "
                                             "RESULTADO_CLASSIFICACAO, MANUAL) VALUES ({}, '2024-03-15 00:00:00', "
                                             "{}, 'SB', {}, {}, 'NR', 0)",
                                             id, kEmpresa, ids.lot, sequencia))
        .execSql();
    // The lot and registration ids are passed as double Values.
    EnviaCorrelacionamentoEcoTrace(*connection, kEmpresa, Value(static_cast<double>(ids.lot)),
                                   Value(static_cast<double>(id)));
    transaction.commit();
  }

  testsupport::LotIds ids;
};

// One accepted report makes one request and one "Executada" log row, and the registration row
// stays.
TEST_F(Correlacionamento, ReportsTheAnimalWithoutSpecies) {
  confirma(3, 7);
  const auto sent = standin->requests("/abate/correlacionamento");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, fmt::format(R"({{"v_dt_abate":"2024-03-15","v_forn_cpf_cnpj":"98765432100",)"
                                      R"("v_forn_ie":"123.456/7","v_forn_nfes":"1001\u002C\u00201002",)"
                                      R"("v_nr_lote_abate":"{}-2","v_nr_sequencial":7,"v_nr_sequencial_final":14,)"
                                      R"("v_nr_escala_abate":2}})",
                                      ids.order));
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].identificador, Value(fmt::format("Lote {}-2 - Sequêncial 7", ids.order)));
  EXPECT_EQ(rows[0].situacao, Value("Executada"));
  EXPECT_FALSE(plant.scalar("SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 3").isNull());
}

// An order without its owner gives the report no row: the report still goes out with empty
// fields, and what the service answers decides whether the registration stays.
TEST_F(Correlacionamento, ReportWithoutRowIsSentEmptyAndTheServiceDecides) {
  // Clearing the order's owner leaves the report query with no row.
  plant.exec(fmt::format("UPDATE VORTA_PEC.ORDEM_COMPRA_GADO SET ID_ENTIDADE_PROPRIETARIO = NULL "
                         "WHERE ID_ORDEM_COMPRA_GADO = {}",
                         ids.order));
  const struct { bool recusa; } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recusa ? "refused" : "accepted");
    plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_LOG");
    plant.exec("DELETE FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 3");
    // The log, row 3 and the recorded requests are cleared so each pass counts only its own
    // attempts.
    standin->clearRequests();
    standin->setBehaviour("/abate/correlacionamento",
                          c.recusa ? standin::PathBehaviour{.mode = standin::ReplyMode::HttpError,
                                                            .status = 422,
                                                            .message = "Lote de abate não informado"}
                                   : standin::PathBehaviour{});
    std::string erro;
    try {
      confirma(3, 7);
    } catch (const EcoTraceError& e) {
      erro = e.what();
    }
    const auto sent = standin->requests("/abate/correlacionamento");
    // A refused report is retried up to three times, while an accepted one is sent once.
    ASSERT_EQ(sent.size(), c.recusa ? 3u : 1u);
    // With no row, every field falls back to an empty string, zero, or null for the date.
    EXPECT_EQ(sent[0].body, R"({"v_dt_abate":null,"v_forn_cpf_cnpj":"","v_forn_ie":"","v_forn_nfes":"",)"
                            R"("v_nr_lote_abate":"","v_nr_sequencial":0,"v_nr_sequencial_final":0,)"
                            R"("v_nr_escala_abate":0})");
    EXPECT_EQ(erro, c.recusa ? "Lote de abate não informado" : "");
    // The registration row remains only when the service accepts the report.
    EXPECT_EQ(plant.scalar("SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 3").isNull(), c.recusa);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), sent.size());
    // The identifier is built from an empty lot number and sequence 0.
    for (const auto& row : rows) EXPECT_EQ(row.identificador, Value("Lote  - Sequêncial 0"));
  }
}

// A closed port makes the login fail, and its message reaches the caller. The three logged
// attempts still carry the animal's identifier.
TEST_F(Correlacionamento, FailureRollsTheRegistrationBackAndKeepsTheAttempts) {
  setServiceUrl("http://127.0.0.1:" + std::to_string(ClosedPort()));
  try {
    confirma(3, 7);
    FAIL();
  } catch (const EcoTraceError& e) {
    EXPECT_STREQ(e.what(), "Autenticação falhou: Socket Error - Servidor não Localizado");
  }
  EXPECT_TRUE(plant.scalar("SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 3").isNull());
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    EXPECT_EQ(row.identificador, Value(fmt::format("Lote {}-2 - Sequêncial 7", ids.order)));
    EXPECT_EQ(row.situacao, Value("Falha na Execução"));
  }
}

// A service (or a proxy's error page) that echoes the request: the password and the token stay
// out of the technical message and of every column of the integration log, in any spelling.
TEST_F(Correlacionamento, EchoedPasswordAndTokenNeverReachAMessageOrTheLog) {
  // The password holds a quote, a backslash, a non-ASCII letter and a slash, so each JSON escape
  // form is exercised.
  const std::string senha = "Zq7\"pw\\é/senha";
  plant.query("UPDATE VORTA_MAT.INTEGRACAO_API SET SENHA = ?1", {Value(senha)});
  const auto semSegredo = [&](const std::string& texto, const std::vector<std::string>& segredos) {
    for (const auto& s : segredos) EXPECT_EQ(texto.find(s), std::string::npos) << texto;
  };
  const auto confirmaFalha = [&](int id) {
    try {
      confirma(id, id + 4);
    } catch (const EcoTraceError& e) {
      return std::string(e.what());
    }
    return std::string("(no failure)");
  };

  standin::PathBehaviour eco;
  eco.mode = standin::ReplyMode::HttpError;
  eco.status = 502;
  // echo = true makes the 502 reply carry the request back, as a proxy error page might.
  eco.echo = true;
  standin->setBehaviour("/Ecotrace/Autenticacao", eco);
  const std::string login = confirmaFalha(3);
  EXPECT_THAT(login, ::testing::HasSubstr("\"password\":\"***\""));
  semSegredo(login, {"Zq7"});

  standin->setBehaviour("/Ecotrace/Autenticacao", standin::PathBehaviour{});
  // Logins succeed again, and now the report is echoed. Its x-access-token header is the secret to
  // hide.
  standin->setBehaviour("/abate/correlacionamento", eco);
  const std::string operacao = confirmaFalha(4);
  std::vector<std::string> tokens{"Zq7"};
  for (const auto& r : standin->requests("/abate/correlacionamento"))
    for (const auto& [nome, valor] : r.headers)
      if (nome == "x-access-token") tokens.push_back(valor);
  // "Zq7" plus one token per report attempt, three attempts in all.
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_THAT(operacao, ::testing::HasSubstr("x-access-token: ***"));
  semSegredo(operacao, tokens);

  const auto rows = logRows();
  // Three failed login attempts plus three failed report attempts.
  ASSERT_EQ(rows.size(), 6u);
  for (const auto& row : rows)
    for (const auto& coluna : {row.jsonEnvio, row.jsonRetorno, row.mensagemRetorno})
      semSegredo(coluna.asText(), tokens);
}

// The integration log keeps at most 64 KiB of each text, marked where it was cut, so a service
// that floods cannot grow the plant database by megabytes per animal.
TEST_F(Correlacionamento, TheLogKeepsABoundedPartOfEachText) {
  // 700000 'a' characters end with a two-byte 'é' well past the cut point.
  const std::string msg = std::string(700'000, 'a') + "é";
  standin->setBehaviour("/abate/correlacionamento",
                        {.mode = standin::ReplyMode::Ok, .body = R"({"success":true,"msg":")" + msg + R"("})"});
  confirma(3, 7);
  standin->setBehaviour("/abate/correlacionamento",
                        {.mode = standin::ReplyMode::HttpText, .status = 500, .body = std::string(1'200'000, 'y')});
  // The failed report adds three rows to the one success, for four.
  EXPECT_THROW(confirma(4, 8), EcoTraceError);
  const auto rows = logRows();
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& r : rows)
    for (const auto& coluna : {r.jsonRetorno, r.mensagemRetorno}) {
      // A null column, such as jsonRetorno when the reply is not JSON, has nothing to bound.
      if (coluna.isNull()) continue;
      const std::string t = coluna.asText();
      EXPECT_LE(t.size(), kLimiteTextoLog);
      EXPECT_THAT(t, ::testing::HasSubstr("cortado"));
    }
  EXPECT_EQ(rows[0].situacao.asText(), "Executada");
  EXPECT_THAT(rows[0].jsonRetorno.asText(), ::testing::StartsWith(R"({"success":true,"msg":"aaa)"));
  // The cut marker records the full original size, here 1200000 bytes.
  EXPECT_THAT(rows[3].mensagemRetorno.asText(), ::testing::HasSubstr("[cortado: 1200000 bytes]"));
}

// Ways a page or a proxy re-encodes the login body it echoes, alone and nested.
namespace eco {

// std::isalnum is given an unsigned char, because a negative char other than EOF is undefined
// behaviour there.
bool alnum(unsigned char c) { return std::isalnum(c) != 0; }

// Escapes the five HTML-special characters and leaves all others as they are.
std::string html(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '"': out += "&quot;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c;
    }
  }
  return out;
}

// Each non-alphanumeric byte becomes its own numeric entity, so a multibyte character turns into
// one entity per byte. For example, '"' becomes &#34; or &#x22;.
std::string htmlNumerico(const std::string& s, bool hexa) {
  std::string out;
  for (const char c : s)
    out += alnum(static_cast<unsigned char>(c)) ? std::string(1, c)
           : hexa                               ? fmt::format("&#x{:X};", static_cast<unsigned char>(c))
                                                : fmt::format("&#{};", static_cast<unsigned char>(c));
  return out;
}

// Keeps letters, digits, '-', '_' and '.'. In form mode a space becomes '+', and every other byte
// becomes %XX, in upper or lower case hex. For example, '&' gives %26.
std::string percentual(const std::string& s, bool formulario = false, bool minusculas = false) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (alnum(u) || c == '-' || c == '_' || c == '.')
      out += c;
    else if (c == ' ' && formulario)
      out += '+';
    else
      out += minusculas ? fmt::format("%{:02x}", u) : fmt::format("%{:02X}", u);
  }
  return out;
}

// As a JSON string's content with every character but letters and digits as \u00XX.
std::string jsonTudo(const std::string& s) {
  std::string out;
  for (const char c : s)
    out += alnum(static_cast<unsigned char>(c)) ? std::string(1, c)
                                                : fmt::format("\\u{:04X}", static_cast<unsigned char>(c));
  return out;
}

} // namespace eco

// A service whose error page echoes the login body, however re-encoded: the password is blotted
// out of the technical message and of every column of the log, while the rest of the page stays.
TEST_F(Correlacionamento, PasswordEchoedInAnyEncodingIsBlottedOut) {
  // Each part of the password (quote, digits, space, '&', non-ASCII letter) is changed by at least
  // one encoding, and the loop checks the fragments "Senha" and "2026".
  const std::string senha = "Senha\"2026 &ö";
  plant.query("UPDATE VORTA_MAT.INTEGRACAO_API SET SENHA = ?1", {Value(senha)});
  const std::string latin1 = "Senha%222026+%26%F6"; // the form a Latin-1 page posts

  using Codifica = std::function<std::string(const std::string&)>;
  // Each entry re-encodes the whole request body; in the nested ones the innermost call runs
  // first.
  const std::vector<std::pair<const char*, Codifica>> codificacoes = {
      {"as sent", [](const std::string& b) { return b; }},
      {"HTML entities", [](const std::string& b) { return eco::html(b); }},
      {"HTML decimal", [](const std::string& b) { return eco::htmlNumerico(b, false); }},
      {"HTML hexadecimal", [](const std::string& b) { return eco::htmlNumerico(b, true); }},
      {"percent", [](const std::string& b) { return eco::percentual(b); }},
      {"percent, lower case", [](const std::string& b) { return eco::percentual(b, false, true); }},
      {"form", [](const std::string& b) { return eco::percentual(b, true); }},
      {"JSON escapes", [](const std::string& b) { return eco::jsonTudo(b); }},
      {"percent of JSON escapes", [](const std::string& b) { return eco::percentual(eco::jsonTudo(b)); }},
      {"HTML of percent", [](const std::string& b) { return eco::html(eco::percentual(b)); }},
      {"HTML of HTML", [](const std::string& b) { return eco::html(eco::html(b)); }},
      {"percent of percent", [](const std::string& b) { return eco::percentual(eco::percentual(b)); }},
      {"JSON of HTML of form", [](const std::string& b) { return eco::jsonTudo(eco::html(eco::percentual(b, true))); }},
      {"Latin-1 form", [&](const std::string&) { return "email=demo&password=" + latin1; }},
  };
  for (const auto& encoding : codificacoes) {
    const auto& nome = encoding.first;
    const auto& codifica = encoding.second;
    SCOPED_TRACE(nome);
    plant.exec("DELETE FROM VORTA_MAT.INTEGRACAO_LOG");
    // A new listener for each encoding answers every request, login included, with a 502 HTML page
    // that embeds the encoded body.
    RawListener pagina([&](const std::string& pedido) {
      return RawListener::reply(502, "text/html",
                                "<html><body><h1>502 Bad Gateway</h1><pre>" + codifica(RawListener::bodyOf(pedido)) +
                                    "</pre></body></html>");
    });
    setServiceUrl(pagina.baseUrl());
    std::string mensagem;
    try {
      confirma(3, 7);
    } catch (const EcoTraceError& e) {
      mensagem = e.what();
    }
    // The page's own text survives, and *** shows where the secret was removed.
    EXPECT_THAT(mensagem, ::testing::HasSubstr("502 Bad Gateway"));
    EXPECT_THAT(mensagem, ::testing::HasSubstr("***"));
    std::vector<std::string> textos{mensagem};
    const auto rows = logRows();
    // The login fails on each of three attempts, giving three rows.
    EXPECT_EQ(rows.size(), 3u);
    for (const auto& r : rows)
      for (const auto& coluna : {r.jsonEnvio, r.jsonRetorno, r.mensagemRetorno})
        if (!coluna.isNull()) textos.push_back(coluna.asText());
    for (const auto& t : textos) {
      // Checking two separate fragments catches masking that removed only part of the password.
      EXPECT_EQ(t.find("Senha"), std::string::npos) << t;
      EXPECT_EQ(t.find("2026"), std::string::npos) << t;
    }
  }
}

// What the service sends is kept as valid text of bounded size: bytes that are not UTF-8 and NUL
// characters of a reply do not reach the log, and a refusal of megabytes is a message of at most
// a few KiB (the technical line, the state line, the log's failure reply).
TEST_F(Correlacionamento, ReplyTextIsStoredValidAndBounded) {
  // The raw reply holds two bytes that are not valid UTF-8 and a literal NUL.
  const std::string bruto = std::string("{\"success\":true,\"msg\":\"ok \xFF\xFE") + '\0' + "fim\"}";
  standin->setBehaviour("/abate/correlacionamento", {.mode = standin::ReplyMode::Ok, .body = bruto});
  confirma(3, 7);
  standin->setBehaviour("/abate/correlacionamento",
                        {.mode = standin::ReplyMode::Ok, .body = R"({"success":true,"msg":"a\u0000b"})"});
  confirma(4, 8);
  // 5 × 1048576 + 18 = 5242898, the size the cut marker must report.
  const std::string enorme(5 * 1024 * 1024 + 18, 'y');
  standin->setBehaviour("/abate/correlacionamento",
                        {.mode = standin::ReplyMode::HttpText, .status = 500, .body = enorme});
  std::string mensagem;
  try {
    confirma(5, 9);
  } catch (const EcoTraceError& e) {
    mensagem = e.what();
  }
  EXPECT_LE(mensagem.size(), kLimiteMensagem);
  // The technical message is cut to kLimiteMensagem and ends with the original size.
  EXPECT_THAT(mensagem, ::testing::EndsWith(" [cortado: 5242898 bytes]"));

  const auto rows = logRows();
  // Two accepted reports plus three failed attempts.
  ASSERT_EQ(rows.size(), 5u);
  // Each invalid byte becomes U+FFFD and the NUL is dropped.
  EXPECT_EQ(rows[0].mensagemRetorno.asText(), "{\"success\":true,\"msg\":\"ok \xEF\xBF\xBD\xEF\xBF\xBD"
                                              "fim\"}");
  EXPECT_TRUE(rows[0].jsonRetorno.isNull()); // not JSON as sent
  EXPECT_EQ(rows[1].mensagemRetorno.asText(), "ab");
  for (const auto& r : rows)
    for (const auto& coluna : {r.jsonEnvio, r.jsonRetorno, r.mensagemRetorno}) {
      if (coluna.isNull()) continue;
      const std::string t = coluna.asText();
      EXPECT_EQ(t.find('\0'), std::string::npos);
      // TextoValido leaves every stored column unchanged, so each is already valid text.
      EXPECT_EQ(TextoValido(t), t);
      EXPECT_LE(t.size(), kLimiteTextoLog);
    }
}

} // namespace
} // namespace pcr1::traceability::testing
