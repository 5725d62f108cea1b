#include "traceability/MapeamentoDadosParaJSON.h"
#include "traceability/MontaJSON.h"

#include "database/DatabaseError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pcr1::traceability {
namespace {

using database::DateTime;
using database::FieldType;
using database::Value;

// Builds a ResultSet holding a single row, positioned on it, from parallel lists of names, types
// and values.
ResultSet oneRow(std::vector<std::string> names, std::vector<FieldType> types, std::vector<Value> row) {
  return ResultSet(std::move(names), std::move(types), {std::move(row)});
}

TEST(Mapping, CorrelationPayloadIsTheWireText) {
  const ResultSet rs =
      oneRow({"DATA_ABATE", "ST_FORN_CPF_CNPJ", "ST_FORN_IE", "FORN_NFS", "NR_LOTE_ABATE", "NR_SEQUENCIAL",
              "NR_SEQUENCIAL_FINAL", "ID_ESCALA_ABATE", "ID_REGISTRO_ABATE"},
             {FieldType::DateTime, FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Int32,
              FieldType::Int64, FieldType::Int16, FieldType::Int32},
             {DateTime::fromDate(2024, 3, 15), "12345678000190", "ISENTO", "123, 456", "57-2", 15, 24, 2, 901});
  EXPECT_EQ(MontaObjetoJSON(&rs, ListaCorrelacionamento()),
            R"({"v_dt_abate":"2024-03-15","v_forn_cpf_cnpj":"12345678000190","v_forn_ie":"ISENTO",)"
            R"("v_forn_nfes":"123\u002C\u0020456","v_nr_lote_abate":"57-2","v_nr_sequencial":15,)"
            R"("v_nr_sequencial_final":24,"v_nr_escala_abate":2})");
}

// An empty result gives the defaults: null for the date, "" for text and 0 for numbers, with every
// mapped member still present.
TEST(Mapping, MissingColumnsAndRowsGiveTheDefaults) {
  const ResultSet none;
  EXPECT_EQ(MontaObjetoJSON(&none, ListaCorrelacionamento()),
            R"({"v_dt_abate":null,"v_forn_cpf_cnpj":"","v_forn_ie":"","v_forn_nfes":"","v_nr_lote_abate":"",)"
            R"("v_nr_sequencial":0,"v_nr_sequencial_final":0,"v_nr_escala_abate":0})");
  // A result with the columns but past its last row reads nulls: the same text.
  ResultSet ended = oneRow({"data_abate", "nr_sequencial"}, {FieldType::DateTime, FieldType::Int32},
                           {DateTime::fromDate(2024, 1, 2), 7});
  // next() moves past the only row, so every field reads null and the text matches the empty case.
  ended.next();
  EXPECT_EQ(MontaObjetoJSON(&ended, ListaCorrelacionamento()), MontaObjetoJSON(&none, ListaCorrelacionamento()));
  // A null result gives an empty string, not "{}".
  EXPECT_EQ(MontaObjetoJSON(nullptr, ListaCorrelacionamento()), "");
}

// The same column can feed several entries, such as DIA for both the date and the datetime. A
// blank column name is simply not found.
TEST(Mapping, ValueTypes) {
  const TListaMapeamento lista{
      {"PESO", "decimal", TJSONTipoCampo::tpNumeric},   {"INTEIRO", "inteiro", TJSONTipoCampo::tpNumeric},
      {"CALC", "calculado", TJSONTipoCampo::tpNumeric}, {"DIA", "dia", TJSONTipoCampo::tpDate},
      {"VAZIO", "vazio", TJSONTipoCampo::tpDate},       {"DIA", "momento", TJSONTipoCampo::tpDateTime},
      {"VALOR", "valor", TJSONTipoCampo::tpMoney},      {" ", "flag", TJSONTipoCampo::tpBoolean},
      {"INTEIRO", "sim", TJSONTipoCampo::tpBoolean},    {"TEXTO_NUM", "n", TJSONTipoCampo::tpInteger},
  };
  // CALC has FieldType::Unknown but holds an integer. The datetime carries 45 milliseconds, and
  // VAZIO holds blank text for the date case.
  const ResultSet rs = oneRow({"PESO", "INTEIRO", "CALC", "DIA", "VAZIO", "VALOR", "TEXTO_NUM"},
                              {FieldType::Float, FieldType::Int32, FieldType::Unknown, FieldType::DateTime,
                               FieldType::Text, FieldType::Float, FieldType::Text},
                              {12.5, 12, 7, DateTime::fromFields({2024, 3, 15, 10, 20, 30, 45}), "  ", 9.99, " 42 "});
  // Float under tpNumeric is written as a quoted two-decimal text ("12.50"), while Int32 and the
  // Unknown integer are bare. Blank text under tpDate gives null. The datetime is date, 'T' and
  // time with milliseconds (45 becomes ".045"), with its colons escaped. The tpMoney entry gives
  // no member at all. A missing boolean column gives false and 12 gives true. The tpInteger text "
  // 42 " is trimmed and becomes 42.
  EXPECT_EQ(MontaObjetoJSON(&rs, lista),
            R"({"decimal":"12.50","inteiro":12,"calculado":7,"dia":"2024-03-15","vazio":null,)"
            R"("momento":"2024-03-15T10\u003A20\u003A30.045","flag":false,"sim":true,"n":42})");

  // Text that is not an integer, "57-2", makes the tpInteger conversion throw DatabaseError rather
  // than write a default.
  const ResultSet bad = oneRow({"TEXTO_NUM"}, {FieldType::Text}, {"57-2"});
  EXPECT_THROW(MontaObjetoJSON(&bad, lista), database::DatabaseError);
}

// The schedule object always lists every mapped member, even when its column is missing, and then
// adds "notas_fiscais" holding the given array text, which is why its size is the mapping size
// plus one.
TEST(Mapping, ScheduleAlwaysCarriesItsEmptyMembersAndInvoices) {
  ResultSet escala = oneRow({"NUMERO_ORDEM_PRODUCAO", "PROPRIEDADE_RURAL"}, {FieldType::Text, FieldType::Text},
                            {"OP1", "Fazenda São João"});
  // A ResultSet with columns but no rows; the array builder gives "[]" for it, not "".
  ResultSet semNotas({"CHAVE_ACESSO"}, {FieldType::Text}, {});
  const std::string notas = MontaArrayJSON(&semNotas, ListaNotaFiscal(), JsonEscapes::Latin1Raw);
  EXPECT_EQ(notas, "[]");
  const auto payload =
      nlohmann::json::parse(MontaObjetoJSON(&escala, ListaEscalaAbate(), true, notas, JsonEscapes::Latin1Raw));
  EXPECT_EQ(payload["faz_num_sisbov"], "");
  EXPECT_TRUE(payload["dt_alteracao_escala"].is_null());
  EXPECT_EQ(payload["notas_fiscais"], nlohmann::json::array());
  EXPECT_EQ(payload["faz_nome"], "Fazenda São João");
  // The extra member is the invoice array; no other member is added beyond the mapping.
  EXPECT_EQ(payload.size(), ListaEscalaAbate().size() + 1);
  const std::string text = MontaObjetoJSON(&escala, ListaEscalaAbate(), true, notas, JsonEscapes::Latin1Raw);
  // Members follow the mapping order: nr_op first from NUMERO_ORDEM_PRODUCAO, then a null dt_abate
  // because that column is absent. The array follows the last mapped member.
  EXPECT_EQ(text.rfind(R"({"nr_op":"OP1","dt_abate":null,)", 0), 0u);
  EXPECT_NE(text.find(R"("id_monitoramento":"","notas_fiscais":[]})"), std::string::npos);
}

// The array walks every row from the first, whatever the cursor position; a null SERIE becomes "".
TEST(Mapping, ArrayHasOneObjectPerRowFromTheFirst) {
  ResultSet notas({"CHAVE_ACESSO", "NUMERO_NOTA_FISCAL_PRODUTOR", "SERIE"},
                  {FieldType::Text, FieldType::Text, FieldType::Text}, {{"k1", "10", "1"}, {"k2", "11", Value()}});
  // The cursor is left on the last row, and the array below still starts from the first.
  notas.last();
  EXPECT_EQ(MontaArrayJSON(&notas, ListaNotaFiscal()),
            R"([{"chave":"k1","numero":"10","serie":"1"},{"chave":"k2","numero":"11","serie":""}])");
  // A null result gives "", as it does for a single object.
  EXPECT_EQ(MontaArrayJSON(nullptr, ListaNotaFiscal()), "");
}

} // namespace
} // namespace pcr1::traceability
