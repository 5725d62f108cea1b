// Whatever the traceability service answers — to the login, to the sequence query, with a
// barcode record — the client turns it into a token, a stored record or its own error, and
// never into a crash or another kind of failure. A transport that answers from the input
// stands in for the network; the client reads its addresses and login from a small demo plant.

#include "DemoStation.h"

#include "database/DatabaseError.h"
#include "database/Query.h"
#include "traceability/EcoTraceError.h"
#include "traceability/HttpTransport.h"
#include "traceability/NamedDatabases.h"
#include "traceability/TFMXEcoTrace.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pcr1;

// The replies of one input, taken in order by both transports of the client; then HTTP 500.
std::deque<traceability::HttpResponse> replies;

struct InputTransport : traceability::HttpTransport {
  traceability::HttpResponse execute(const traceability::HttpRequest&) override {
    if (replies.empty()) return {500, "HTTP/1.1 500 Internal Server Error", ""};
    auto reply = std::move(replies.front());
    replies.pop_front();
    return reply;
  }
};

traceability::HttpResponse replyOf(const std::string& field) {
  // The first byte picks the status: mostly 200, sometimes a failure the client explains.
  static constexpr long statuses[] = {200, 200, 200, 201, 204, 400, 401, 403, 404, 500, 502, 299, 300, 199};
  if (field.empty()) return {200, "HTTP/1.1 200 OK", ""};
  const long status = statuses[static_cast<unsigned char>(field[0]) % std::size(statuses)];
  return {status, "HTTP/1.1 " + std::to_string(status), field.substr(1)};
}

struct Fixture {
  fuzzing::DemoPlantConnection plant;
  Fixture() {
    traceability::SetNamedDatabaseResolver([this](const std::string&) -> database::Connection& { return *plant.db; });
  }
};

std::unique_ptr<traceability::TFMXEcoTrace> newClient() {
  return std::make_unique<traceability::TFMXEcoTrace>([] { return std::make_unique<InputTransport>(); });
}

} // namespace

// Input: NUL-separated replies, each a status byte and a body: the login's, the sequence
// query's login and reply, then the barcode reply (its body only).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      fields.emplace_back();
    else
      fields.back() += static_cast<char>(data[i]);
  }
  fields.resize(std::max<std::size_t>(fields.size(), 4));

  // The general login: a token or the client's own error.
  {
    replies = {replyOf(fields[0])};
    auto client = newClient();
    client->setCodigoEmpresaAutenticacao(1);
    client->setSQLConexao(f.plant.db.get());
    try {
      (void)client->AutenticacaoExceptionEcoTraceMETODO();
    } catch (const traceability::EcoTraceError&) {
    }
  }

  // The sequence query: its own login, then the reply, three attempts, each logged.
  {
    replies = {replyOf(fields[1]), replyOf(fields[2])};
    auto client = newClient();
    client->setCodigoEmpresaAutenticacao(1);
    client->setSQLConexao(f.plant.db.get());
    std::string retorno;
    (void)client->ConsultaSequencialMETODO_IA(database::DateTime::fromDate(2026, 3, 14), "15", 1, retorno);
  }

  // A barcode record kept by a client bound by database name.
  {
    database::Query(*f.plant.db, "DELETE FROM VORTA_PEC.CARCACA_PESAGEM_ECOTRACE WHERE ID_CARCACA_PESAGEM = 1")
        .execSql();
    auto client = newClient();
    client->setCodigoEmpresaAutenticacao(1);
    client->setDataBaseNameLog("FUZZ");
    try {
      client->GravaCarcacaPesagemEcoTrace(fields[3], 1);
    } catch (const traceability::EcoTraceError&) {
    } catch (const database::DatabaseError&) {
      // A value the column refuses (a text where the plant keeps a number).
    }
  }
  return 0;
}
