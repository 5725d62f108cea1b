#include "EcoTraceFixture.h"

#include "traceability/EcoTraceError.h"
#include "traceability/JsonReading.h"
#include "traceability/TFMXEcoTrace.h"
#include "traceability/TextoGuardado.h"

namespace pcr1::traceability::testing {
namespace {

std::string nested(std::size_t levels, const std::string& inner = "1") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

// Replies are read as flat objects: a reply nested without end is no object the client reads.
TEST(ReplyNesting, ObjectsDeeperThanSixtyFourLevelsAreNotRead) {
  const struct {
    std::string text;
    bool read;
  } cases[] = {
      {R"({"msg":)" + nested(63) + "}", true},
      {R"({"msg":)" + nested(64) + "}", false},
      {R"({"msg":")" + std::string(200, '[') + R"(","success":true})", true}, // brackets inside a text
      {R"({"msg":"\"[[[","a":)" + nested(62) + "}", true},                    // an escaped quote ends no text
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text.substr(0, 80));
    EXPECT_EQ(ParseJsonObject(k.text).has_value(), k.read);
  }
}

class ReplyLimits : public EcoTraceFixture {
protected:
  std::string erroDoEnvio() {
    TFMXEcoTrace c;
    c.setCodigoEmpresaAutenticacao(kEmpresa);
    c.setSQLConexao(connection.get());
    try {
      c.CancelaPesoMortoEcotraceMETODO();
    } catch (const EcoTraceError& e) {
      return e.what();
    }
    return "(nenhum erro)";
  }
};

// A refusal whose error member nests a hundred thousand levels deep used to take the station down
// when its message was read; it is now reported as the reply's text.
TEST_F(ReplyLimits, DeeplyNestedRefusalIsReportedAsText) {
  const std::string body = R"({"error":)" + nested(100'000) + "}";
  standin->setBehaviour("/abate/cancela-peso-morto",
                        {.mode = standin::ReplyMode::HttpError, .status = 400, .body = body});
  // As text, cut to the size of a message.
  EXPECT_EQ(erroDoEnvio(), CortaTexto(body, kLimiteMensagem));
}

// A reply is held in memory and logged: one larger than 8 MiB is cut and fails the request.
TEST_F(ReplyLimits, ReplyLargerThanEightMebibytesFailsTheRequest) {
  standin->setBehaviour("/abate/cancela-peso-morto",
                        {.mode = standin::ReplyMode::Ok, .body = std::string(9 * 1024 * 1024, 'x')});
  EXPECT_EQ(erroDoEnvio(), "Resposta do serviço grande demais (mais de 8 MiB).");
  // A large reply under the limit still arrives; the message made of it is cut and says so.
  standin->setBehaviour("/abate/cancela-peso-morto",
                        {.mode = standin::ReplyMode::HttpText, .status = 500, .body = std::string(1024 * 1024, 'y')});
  EXPECT_EQ(erroDoEnvio(), std::string(kLimiteMensagem - 25, 'y') + " [cortado: 1048576 bytes]");
}

} // namespace
} // namespace pcr1::traceability::testing
