// The "Sequências Geradas" panel.

#include "station/TF_PontoControleRastreabilidade1.h"

#include "database/Query.h"

namespace pcr1::station {

void TF_PontoControleRastreabilidade1::AjustaQuadroSequencias() {
  const int largura = pnlSequenciaGerada.rect.width;
  const int base = pnlSequenciaGerada.visible ? ClientWidth - largura : ClientWidth;
  if (igual(Parametros.exibi_quadro_sequencia_gerada, 1)) {
    pnlSequenciaGerada.visible = true;
    ClientWidth = base + largura;
    AtualizaSequenciasGeradas();
  } else {
    pnlSequenciaGerada.visible = false;
    ClientWidth = base;
  }
}

void TF_PontoControleRastreabilidade1::AtualizaSequenciasGeradas() {
  if (!pnlSequenciaGerada.visible) return;
  const auto data = database::DateTime::parseBr(edtDataAbate.text);
  database::Query q(
      connection_,
      "select r.sequencia_abate, la.Sequencia as numero_lote, r.numero_brinco, d.sigla,\n"
      "       r.id_registro_abate, la.id_lote_abate, r.idade_meses, i.descricao as idade_descricao, r.sexo\n"
      "  from VORTA_PEC.REGISTRO_ABATE r\n"
      "  join VORTA_PEC.IDADE i on i.id_idade = r.id_idade\n"
      "  join VORTA_PEC.LOTE_ABATE la on la.id_lote_abate = r.id_lote_abate\n"
      "  join VORTA_PEC.DESTINO_ABATE d on d.id_destino_abate = nvl(r.PROCEDENCIA_CALHA, la.id_destino_abate)\n"
      " where r.codigo_empresa = :codigo_empresa and r.data_abate = :data_abate\n"
      "   and la.id_destino_abate is not null\n"
      "union all\n"
      "select r.sequencia_abate, la.Sequencia as numero_lote, r.numero_brinco, '' as sigla,\n"
      "       r.id_registro_abate, la.id_lote_abate, r.idade_meses, i.descricao as idade_descricao, r.sexo\n"
      "  from VORTA_PEC.REGISTRO_ABATE r\n"
      "  join VORTA_PEC.IDADE i on i.id_idade = r.id_idade\n"
      "  join VORTA_PEC.LOTE_ABATE la on la.id_lote_abate = r.id_lote_abate\n"
      " where r.codigo_empresa = :codigo_empresa and r.data_abate = :data_abate\n"
      "   and la.id_destino_abate is null\n"
      " order by 5 desc");
  q.bindFloat("codigo_empresa", Parametros.defaultCompany.asFloat());
  if (data)
    q.bindDate("data_abate", *data);
  else
    q.bindNull("data_abate");
  grdSequenciaGerada.rows.clear();
  for (q.open(); !q.eof(); q.next()) {
    std::vector<database::Value> linha;
    for (const auto& coluna : grdSequenciaGerada.columns) linha.push_back(q.field(coluna.field));
    grdSequenciaGerada.rows.push_back(std::move(linha));
  }
}

// Being written.
void TF_PontoControleRastreabilidade1::SelecionaLoteManual() {}
void TF_PontoControleRastreabilidade1::SelecionaLoteEscala() {}
void TF_PontoControleRastreabilidade1::RecarregaLote() {}
void TF_PontoControleRastreabilidade1::CalculaSequenciaAbate() {}

bool TF_PontoControleRastreabilidade1::AbreSondaGrf() {
  try {
    database::Query q(connection_, "SELECT\n"
                                   "      EXG.ID_PACOTE_GRF\n"
                                   "FROM VORTA_VEN.LAYOUT_EXP_GRF EXG,\n"
                                   "     VORTA_PCP.PACOTE_GRF GRF\n"
                                   "WHERE EXG.ID_PACOTE_GRF = GRF.ID_PACOTE_GRF\n"
                                   "AND   EXG.ID_LAYOUT_EXP = :ID_LAYOUT_EXP");
    q.bindFloat("ID_LAYOUT_EXP", FLayout_EXP_GRF).open();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace pcr1::station
