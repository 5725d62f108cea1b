#include "traceability/EnviaCorrelacionamentoEcoTrace.h"

#include "traceability/ResultSet.h"
#include "traceability/TFMXEcoTrace.h"

#include "database/Query.h"

#include <fmt/format.h>

namespace pcr1::traceability {

const char* Q_CorrelacionamentoSql() {
  // Species is joined as an outer join: it is not in the payload, and at this point of the line
  // most registrations have none yet; an inner join would send an empty report for them.
  return "select t.*\n"
         "  from (select r.data_abate,\n"
         "               nvl(pr.cnpj_propriedade, fornecedor.cpf_cnpj) st_forn_cpf_cnpj,\n"
         "               nvl(pr.inscricao_produtor, fornecedor.rg_inscricao) st_forn_ie,\n"
         "               concatena_nota_produtor(oc.id_ordem_compra_gado) forn_nfs,\n"
         "               lote.id_ordem_compra_gado || '-' || lote.sequencia nr_lote_abate,\n"
         "               r.sequencia_abate nr_sequencial,\n"
         "               min(r.sequencia_abate) over(partition by lote.id_lote_abate order by lote.id_lote_abate)\n"
         "                 + lote.quantidade_cabecas - 1 nr_sequencial_final,\n"
         "               lote.sequencia id_escala_abate,\n"
         "               r.id_registro_abate\n"
         "          from vorta_pec.registro_abate r\n"
         "          left join vorta_pec.especie_gado e on e.id_especie_gado = r.id_especie\n"
         "          join (select ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, ll.sequencia,\n"
         "                       sum(lc.quantidade) quantidade_cabecas\n"
         "                  from vorta_pec.lote_abate ll\n"
         "                  join vorta_pec.lote_abate_curral lc on lc.id_lote_abate = ll.id_lote_abate\n"
         "                 where ll.id_lote_abate = :id_lote_abate_1\n"
         "                 group by ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, ll.sequencia) lote\n"
         "            on lote.id_lote_abate = r.id_lote_abate\n"
         "          join vorta_pec.ordem_compra_gado oc on lote.id_ordem_compra_gado = oc.id_ordem_compra_gado\n"
         "          join vorta_pec.propriedade_rural pr on pr.id_propriedade_rural = oc.id_propriedade_rural\n"
         "          join vorta_ven.entidade fornecedor on oc.id_entidade_proprietario = fornecedor.id_entidade\n"
         "         where r.id_lote_abate = :id_lote_abate_2) t\n"
         " where id_registro_abate = :id_registro_abate";
}

namespace {

void bindIdTo(database::Query& q, const char* name, const database::Value& v) {
  if (v.isNull())
    q.bindNull(name);
  else
    q.bindFloat(name, v.asFloat());
}

} // namespace

std::string IdentificadorCorrelacionamento(const std::string& numeroLote, std::int64_t sequencial) {
  return fmt::format("Lote {} - Sequêncial {}", numeroLote, sequencial);
}

void EnviaCorrelacionamentoEcoTrace(database::Connection& DBXConnection, std::int32_t defaultCompany,
                                    const database::Value& idLoteAbate, const database::Value& idRegistroAbate) {
  TFMXEcoTrace ecoTrace;
  ecoTrace.setCodigoEmpresaAutenticacao(defaultCompany);
  ecoTrace.setSQLConexao(&DBXConnection);
  ecoTrace.setPrazo(std::chrono::steady_clock::now() + kPrazoCorrelacionamento);

  database::Query Q_Correlacionamento(DBXConnection, Q_CorrelacionamentoSql());
  bindIdTo(Q_Correlacionamento, "id_lote_abate_1", idLoteAbate);
  bindIdTo(Q_Correlacionamento, "id_lote_abate_2", idLoteAbate);
  bindIdTo(Q_Correlacionamento, "id_registro_abate", idRegistroAbate);
  ResultSet correlacionamento = ResultSet::read(Q_Correlacionamento);
  correlacionamento.first();

  // Without a row (an order without its owner or rural property) the report still goes out, its
  // fields empty, zero and null, and the service decides: a refusal fails the confirmation, an
  // acceptance lets the registration stand with the report the service took.
  ecoTrace.setIdentificador(
      IdentificadorCorrelacionamento(correlacionamento.field("nr_lote_abate").asText(),
                                     static_cast<std::int32_t>(correlacionamento.field("nr_sequencial").asInteger())));
  ecoTrace.EnviaCorrelacionamentoAbateEcotraceMETODO(&correlacionamento);
}

} // namespace pcr1::traceability
