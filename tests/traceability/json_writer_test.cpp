/*
 * Tests JsonString in its two escape modes, JsonWriter's compact output, and MontaRetornoFalha.
 */
#include "traceability/JsonWriter.h"
#include "traceability/LogIntegracao.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace pcr1::traceability {
namespace {

// One row holds the input, its Service-mode output and its Latin1Raw output.
struct EscapeCase {
  const char* text;
  const char* service;
  const char* latin1Raw;
};

TEST(JsonWriter, EscapesAsTheServiceExpects) {
  const EscapeCase cases[] = {
      {"Az09!$'()*-.@_", R"("Az09!$'()*-.@_")", R"("Az09!$'()*-.@_")"},
      {"a b", R"("a\u0020b")", R"("a b")"},
      {"São", R"("S\u00E3o")", "\"São\""},
      {"\"\\", R"("\"\\")", R"("\"\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")", R"("\b\t\n\f\r")"},
      {"\x01\x1f", R"("\u0001\u001F")", R"("\u0001\u001F")"},
      {"a/b", R"("a/b")", R"("a/b")"},
      {"</x>", R"("\u003C\/x\u003E")", R"("<\/x>")"},
      {"1+1=2&x", R"("1\u002B1\u003D2\u0026x")", R"("1+1=2&x")"},
      {"€", R"("\u20AC")", R"("\u20AC")"},
      {"\xF0\x9F\x90\x82", R"("\uD83D\uDC02")", R"("\uD83D\uDC02")"},
      {"\xFF", R"("\uFFFD")", R"("\uFFFD")"},
      {"\\u00E3", R"("\\u00E3")", R"("\\u00E3")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonString(c.text), c.service) << c.text;
    EXPECT_EQ(JsonString(c.text, JsonEscapes::Latin1Raw), c.latin1Raw) << c.text;
  }
}

// Every text, an embedded NUL included, must parse back unchanged in both modes.
TEST(JsonWriter, EveryTextDecodesBackUnchanged) {
  const std::string texts[] = {"",
                               " ",
                               "ação",
                               "Fazenda \"Boa Vista\"",
                               "linha 1\nlinha 2\r\n",
                               "C:\\pasta\\x",
                               "</script>",
                               "\xF0\x9F\x90\x82 boi",
                               "tab\there",
                               std::string("nul\0x", 5)};
  for (const auto& text : texts) {
    for (const auto escapes : {JsonEscapes::Service, JsonEscapes::Latin1Raw}) {
      const auto decoded = nlohmann::json::parse(JsonString(text, escapes));
      EXPECT_EQ(decoded.get<std::string>(), text);
    }
  }
}

// Members keep insertion order, and raw() inserts its text verbatim.
TEST(JsonWriter, WritesCompactTextInOrder) {
  JsonWriter w;
  w.beginObject().key("z").number(-3).key("a").null().key("lista");
  w.beginArray().boolean(true).beginObject().endObject().raw("[]").endArray();
  w.key("texto").string("x y").endObject();
  EXPECT_EQ(w.text(), R"({"z":-3,"a":null,"lista":[true,{},[]],"texto":"x\u0020y"})");
}

TEST(JsonWriter, FailureReplyCarriesAnyMessage) {
  // msg comes before success, and spaces in the message are escaped.
  EXPECT_EQ(MontaRetornoFalha("Read timed out."), R"({"msg":"Read\u0020timed\u0020out.","success":false})");
  const std::string message = "falhou \"aqui\"\r\nlinha 2";
  const auto reply = nlohmann::json::parse(MontaRetornoFalha(message));
  EXPECT_EQ(reply["msg"], message);
  EXPECT_EQ(reply["success"], false);
}

} // namespace
} // namespace pcr1::traceability
