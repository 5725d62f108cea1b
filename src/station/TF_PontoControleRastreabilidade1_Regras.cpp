// Classification and disqualification: what the lot's destination disqualifies, and whether the
// animal on the line disagrees with its document or with the lot's declared heads.

#include "station/TF_PontoControleRastreabilidade1.h"
#include "station/Texto.h"

#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "station/FaixaIdade.h"

#include <cmath>

namespace pcr1::station {

namespace {

// A whole number within the range identifiers and codes use.
bool inteiro(double d) { return std::isfinite(d) && std::fabs(d) < 1e15 && d == std::trunc(d); }

// A nullable read as an integer the way the rules do: 0 when it is null or not a whole number.
std::int64_t inteiroOuZero(const Nullable& v) {
  // A null value gives 0 at once. An integer value is returned unchanged. A float is read
  // directly, and text is trimmed and parsed. The parsed or read value then passes the
  // whole-number test: "12 " gives 12, while "12.5" and "abc" give 0.
  if (v.isNull()) return 0;
  double d = 0;
  if (v.type() == Nullable::Type::Integer) return v.asInteger();
  if (v.isNumber())
    d = v.asFloat();
  else if (!database::parseNumber(semBrancos(v.asText()), d))
    return 0;
  // The cast runs only when inteiro holds, so the value lies within ±1e15 and fits in 64 bits.
  return inteiro(d) ? static_cast<std::int64_t>(d) : 0;
}

// The flag's new value: its opposite when the operator activated the field outside mode 2.
void alterna(TAnomaliaItem& item) { item.desclassificado = !item.desclassificado; }

// The lot's slaughter destination picks the rows that name its traceability siglas, and
// CarregaSiglasRastreabilidade reads them.
const char* const kSqlSiglaRastreabilidade = "SELECT V.SIGLA, V.IDENTIFICACAO_SIGLA\n"
                                             "  FROM VORTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE V,\n"
                                             "       VORTA_PEC.LOTE_ABATE L\n"
                                             " WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
                                             "   AND V.ID_DESTINO_PROCEDENCIA = L.ID_DESTINO_ABATE";

// Band columns are summed as zero when a GTA leaves them empty, so one empty band does not hide
// the GTA's other heads.
const char* const kSqlGta =
    "SELECT SUM(G.FAIXA1_M) FAIXA1_M, SUM(G.FAIXA1_F) FAIXA1_F, SUM(G.FAIXA2_M) FAIXA2_M, SUM(G.FAIXA2_F) FAIXA2_F,\n"
    "       SUM(G.FAIXA3_M) FAIXA3_M, SUM(G.FAIXA3_F) FAIXA3_F, SUM(G.FAIXA4_M) FAIXA4_M, SUM(G.FAIXA4_F) FAIXA4_F,\n"
    "       SUM(G.FAIXA5_M) FAIXA5_M, SUM(G.FAIXA5_F) FAIXA5_F,\n"
    "       SUM(NVL(G.FAIXA1_M,0) + NVL(G.FAIXA2_M,0) + NVL(G.FAIXA3_M,0) + NVL(G.FAIXA4_M,0) + NVL(G.FAIXA5_M,0))\n"
    "         QTD_MACHO,\n"
    "       SUM(NVL(G.FAIXA1_F,0) + NVL(G.FAIXA2_F,0) + NVL(G.FAIXA3_F,0) + NVL(G.FAIXA4_F,0) + NVL(G.FAIXA5_F,0))\n"
    "         QTD_FEMEA,\n"
    "       NVL(SUM((SELECT COUNT(*)\n"
    "                  FROM VORTA_PEC.DIA D, VORTA_PEC.ITEM_RECEBIMENTO_GADO IR, VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
    "                 WHERE D.ID_GTA = G.ID_GTA\n"
    "                   AND IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "                   AND LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO\n"
    "                   AND LC.ID_LOTE_ABATE = :ID_LOTE_ABATE)), 0) QUANTIDADE_DIA\n"
    "  FROM VORTA_PEC.GTA G\n"
    " WHERE G.ID_GTA IN (SELECT G2.ID_GTA\n"
    "                      FROM VORTA_PEC.LOTE_ABATE_CURRAL LC, VORTA_PEC.ITEM_RECEBIMENTO_GADO IR,\n"
    "                           VORTA_PEC.RECEBIMENTO_GADO R, VORTA_PEC.GTA G2\n"
    "                     WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
    "                       AND IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO\n"
    "                       AND R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO\n"
    "                       AND G2.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO)";

// A row comes back only when the destination sigla and motive sigla are paired and the motive is
// active; a null ATIVO counts as active. DESCLASSIFICA is the value compared with 1.
const char* const kSqlMotivoDesclassifica = "SELECT DM.DESCLASSIFICA\n"
                                            "  FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM, VORTA_PEC.DESTINO_ABATE D\n"
                                            " WHERE D.SIGLA = :sigla_destino\n"
                                            "   AND DM.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE\n"
                                            "   AND DM.MOTIVO_DESCLASSIFICACAO = :sigla_motivo\n"
                                            "   AND EXISTS (SELECT 1 FROM VORTA_PEC.MOTIVO_DESCLASSIFICACAO m\n"
                                            "                WHERE m.SIGLA = DM.MOTIVO_DESCLASSIFICACAO\n"
                                            "                  AND NVL(m.ATIVO,1) = 1)";

// This counts the records already registered for the lot, split by sex; records with any other sex
// count in neither column.
const char* const kSqlFaixaAnimaisAbatidos = "SELECT SUM(decode(R.SEXO,'M',1,0)) QTD_MACHO,\n"
                                             "       SUM(decode(R.SEXO,'F',1,0)) QTD_FEMEA\n"
                                             "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
                                             " WHERE R.ID_LOTE_ABATE = :ID_LOTE_ABATE";

// Overlapping bands (a month ending one band and starting the next) give the lower band first.
const char* const kSqlIdade = "SELECT I.*\n"
                              "  FROM VORTA_PEC.IDADE I\n"
                              " WHERE (:MES = 1 AND :IDADE_MESES BETWEEN I.MESES_INICIO AND I.MESES_FIM)\n"
                              "    OR (:MES = 0 AND I.CODIGO_IDADE = :CODIGO_IDADE)\n"
                              " ORDER BY I.MESES_INICIO, I.ID_IDADE";

// Binding 0 to either ID switches that filter off. A gender with no GENERO_IDADE rows passes for
// every age band; for example, gender 5 with no rows is returned for any ID_IDADE.
const char* const kSqlValidaIdadeGenero =
    "SELECT DISTINCT G.ID_GENERO\n"
    "  FROM VORTA_PEC.GENERO G, VORTA_PEC.ESPECIE_GADO E\n"
    " WHERE E.ID_GENERO = G.ID_GENERO\n"
    "   AND (:ID_ESPECIE_GADO = 0 OR E.ID_ESPECIE_GADO = :ID_ESPECIE_GADO)\n"
    "   AND (EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE GI\n"
    "                 WHERE GI.ID_GENERO = G.ID_GENERO AND (:ID_IDADE = 0 OR GI.ID_IDADE = :ID_IDADE))\n"
    "        OR NOT EXISTS (SELECT 1 FROM VORTA_PEC.GENERO_IDADE GI WHERE GI.ID_GENERO = G.ID_GENERO))";

// A sex of 'X' makes the decode compare e.sexo with itself, so species of either sex pass. Only
// genders listed under clause key 10 qualify. Unless the company allows genders that were not
// negotiated, the species must also appear on the lot's purchase order.
const char* const kSqlGenero =
    "select e.id_especie_gado, e.descricao\n"
    "  from VORTA_PEC.ESPECIE_GADO e\n"
    " where e.ATIVO = 1\n"
    "   and e.sexo = decode(:sexo,'X',e.sexo,:sexo)\n"
    "   and e.ID_GENERO in (select c.NUMERO from CLAUSULA_IN c where c.CHAVE = 10)\n"
    "   and exists (select 1\n"
    "                 from VORTA_PEC.LOTE_ABATE la, VORTA_PEC.ORDEM_COMPRA_GADO o, VORTA_PEC.PARAMETROS p\n"
    "                where la.id_lote_abate = :id_lote_abate\n"
    "                  and o.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
    "                  and p.codigo_empresa = o.codigo_empresa\n"
    "                  and (p.ABATE_GENERO_NAO_NEGOCIADO = 1\n"
    "                       or (p.ABATE_GENERO_NAO_NEGOCIADO = 0\n"
    "                           and exists (select 1 from VORTA_PEC.ITEM_ORDEM_COMPRA_GADO io\n"
    "                                        where io.id_ordem_compra_gado = la.id_ordem_compra_gado\n"
    "                                          and io.id_especie_gado = e.id_especie_gado))))\n"
    " order by e.descricao";

// A race whose line does not exist counts as a race without a line.
const char* const kSqlLinhaAbate = "SELECT L.ID_LINHA_ABATE id_linha_abate\n"
                                   "  FROM VORTA_PEC.RACA R, VORTA_PEC.LINHA_ABATE L\n"
                                   " WHERE R.ID_RACA = :id_raca\n"
                                   "   AND L.ID_LINHA_ABATE = R.ID_LINHA_ABATE\n"
                                   "UNION ALL\n"
                                   "SELECT L.ID_LINHA_ABATE id_linha_abate\n"
                                   "  FROM VORTA_PEC.LINHA_ABATE L\n"
                                   " WHERE L.PADRAO = 1\n"
                                   "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.RACA R, VORTA_PEC.LINHA_ABATE L2\n"
                                   "                    WHERE R.ID_RACA = :id_raca\n"
                                   "                      AND L2.ID_LINHA_ABATE = R.ID_LINHA_ABATE)";

// With mes 1 the band is found by months, and with mes 0 by code. Only the first row is taken, so
// the ORDER BY decides which overlapping band wins.
std::optional<FaixaIdade> Q_Idade(database::Connection& connection, int mes, const Nullable& meses,
                                  const Nullable& codigo) {
  database::Query q(connection, kSqlIdade);
  q.bindInteger("MES", mes).bind("IDADE_MESES", meses).bind("CODIGO_IDADE", codigo).open();
  // No matching band gives nullopt, and callers then clear the band fields.
  if (q.eof()) return std::nullopt;
  return FaixaIdade{q.field("ID_IDADE"), q.field("CODIGO_IDADE"), q.field("MESES_INICIO"), q.field("MESES_FIM")};
}

} // namespace

// The months are bound as an integer; null stays null, and BETWEEN against null matches no band.
std::optional<FaixaIdade> FaixaDosMeses(database::Connection& connection, const Nullable& meses) {
  return Q_Idade(connection, 1, meses.isNull() ? Nullable() : Nullable(static_cast<long long>(meses.asInteger())),
                 Nullable());
}

std::optional<FaixaIdade> FaixaDoCodigo(database::Connection& connection, const std::string& codigo) {
  double numero = 0;
  // The code must parse as a whole number before any query runs: "03" searches for 3, while "A" or
  // "1.5" gives nullopt. This function does not trim; CarregaFaixaIdade trims before calling it.
  if (!database::parseNumber(codigo, numero) || !inteiro(numero)) return std::nullopt;
  return Q_Idade(connection, 0, Nullable(), Nullable(static_cast<long long>(numero)));
}

// ---- Per-lot preparation ----

void TF_PontoControleRastreabilidade1::CarregaSiglasRastreabilidade(const database::Value& idLoteAbate) {
  database::Query q(connection_, kSqlSiglaRastreabilidade);
  q.bind("ID_LOTE_ABATE", idLoteAbate).open();
  // A destination with no sigla rows takes the whole default set.
  if (q.eof()) {
    SiglaRastreabilidade = TSiglaRastreabilidade::padrao();
    return;
  }
  // Only the siglas NR, SB and SB-EX are stored, and any other sigla is skipped. A field with no
  // row here keeps the value it held before this call.
  for (; !q.eof(); q.next()) {
    const std::string sigla = q.field("SIGLA").asText();
    const std::string identificacao = q.field("IDENTIFICACAO_SIGLA").asText();
    if (sigla == "NR")
      SiglaRastreabilidade.NR = identificacao;
    else if (sigla == "SB")
      SiglaRastreabilidade.SB = identificacao;
    else if (sigla == "SB-EX")
      SiglaRastreabilidade.SB_EX = identificacao;
  }
}

// The query always returns exactly one row, so the fields are read without an eof check.
void TF_PontoControleRastreabilidade1::CarregaQuantidadesGta() {
  database::Query q(connection_, kSqlGta);
  q.bind("ID_LOTE_ABATE", RegistroAbate.idLoteAbate).open();
  TGta& g = RegistroAbate.Gta;
  // One row always comes back (sums over no GTA are null).
  const auto zeroSeNulo = [&](const char* nome) { return q.field(nome).isNull() ? Nullable(0) : q.field(nome); };
  g.qtdMacho = static_cast<std::int32_t>(zeroSeNulo("QTD_MACHO").asInteger());
  g.qtdFemea = static_cast<std::int32_t>(zeroSeNulo("QTD_FEMEA").asInteger());
  g.faixa1_m = zeroSeNulo("FAIXA1_M");
  g.faixa1_f = zeroSeNulo("FAIXA1_F");
  g.faixa2_m = zeroSeNulo("FAIXA2_M");
  g.faixa2_f = zeroSeNulo("FAIXA2_F");
  g.faixa3_m = zeroSeNulo("FAIXA3_M");
  g.faixa3_f = zeroSeNulo("FAIXA3_F");
  g.faixa4_m = zeroSeNulo("FAIXA4_M");
  g.faixa4_f = zeroSeNulo("FAIXA4_F");
  g.faixa5_m = zeroSeNulo("FAIXA5_M");
  g.faixa5_f = zeroSeNulo("FAIXA5_F");
  // The count of document lines tied to the lot's GTAs, read as a float.
  g.qtdDIAGTA = zeroSeNulo("QUANTIDADE_DIA").asFloat();
}

// Runs once per lot. All six flags start false, so a lot without a destination validates none of
// them.
void TF_PontoControleRastreabilidade1::CarregaValidacoesDestino() {
  TAnomalia& a = RegistroAbate.anomalias;
  a.validarPreAbate = true;
  for (TAnomaliaItem* item : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
    item->validar = false;
  const Nullable& destino = RegistroAbate.destino.siglaDestinoAbate;
  // Flags are switched on only after a lot is selected and its destination sigla is non-empty.
  if (operacaoTela.selecionouLoteAbate && !destino.isNull() && !destino.asText().empty()) {
    const auto desclassifica = [&](const std::string& motivo) {
      const auto linha = Q_MotivoDesclassifica(motivo);
      // A missing row, or any DESCLASSIFICA other than 1, leaves the flag false.
      return linha && igual(*linha, 1);
    };
    a.DIA.validar = desclassifica(kMotivoDIA);
    a.sexo.validar = desclassifica(kMotivoSexo);
    a.sexoRecebimento.validar = desclassifica(kMotivoSexoRecebimento);
    a.idade.validar = desclassifica(kMotivoIdade);
    a.raca.validar = desclassifica(kMotivoRaca);
    const Nullable& cronologia = RegistroAbate.destino.motivoDesclassCronologia;
    // The chronology motive comes from the destination itself; when it is null, chronology stays
    // unvalidated.
    if (!cronologia.isNull()) a.cronologia.validar = desclassifica(cronologia.asText());
  }
  // AvaliaSexo uses this choice: "DIA" compares the sex with the document, and "GTA" compares it
  // with the declared quantities.
  a.formaClassificacao = a.DIA.validar ? "DIA" : "GTA";
}

std::optional<Nullable> TF_PontoControleRastreabilidade1::Q_MotivoDesclassifica(const std::string& siglaMotivo) {
  database::Query q(connection_, kSqlMotivoDesclassifica);
  // The destination is bound as it stands in the record; callers check it for null first.
  q.bindText("sigla_motivo", siglaMotivo).bind("sigla_destino", RegistroAbate.destino.siglaDestinoAbate).open();
  if (q.eof()) return std::nullopt;
  return q.field("DESCLASSIFICA");
}

// ---- Per-animal rules ----

bool TF_PontoControleRastreabilidade1::ExcedeQuantidadeGta(const std::string& tipo) {
  // Only "SEXO" is checked, and every other type reports no excess.
  if (tipo != "SEXO") return false;
  database::Query q(connection_, kSqlFaixaAnimaisAbatidos);
  q.bind("ID_LOTE_ABATE", RegistroAbate.idLoteAbate).open();
  // Both counts come from a single query, taken before the animal on the line is registered.
  const std::int64_t machos = q.eof() ? 0 : q.field("QTD_MACHO").asInteger();
  const std::int64_t femeas = q.eof() ? 0 : q.field("QTD_FEMEA").asInteger();
  // The animal on the line is not registered yet: it would be the next head of its sex.
  const TRegistroAbate& r = RegistroAbate;
  // Example: the GTA declares 10 males and 10 are registered. Then 10 < 11 holds, so this male
  // exceeds the GTA.
  if (igual(r.sexo.value, "M")) return r.Gta.qtdMacho < machos + 1;
  if (igual(r.sexo.value, "F")) return r.Gta.qtdFemea < femeas + 1;
  // A sex other than M or F never exceeds.
  return false;
}

// The sex is taken from the trimmed field first, so every branch below sees the value just
// entered.
void TF_PontoControleRastreabilidade1::AvaliaSexo(bool alternar) {
  TRegistroAbate& r = RegistroAbate;
  TAnomalia& a = r.anomalias;
  r.sexo.value = Nullable(semBrancos(edtSexo.text));
  if (a.formaClassificacao != "DIA") {
    a.sexo.desclassificado = ExcedeQuantidadeGta("SEXO");
  } else if (igual(Parametros.modoDesclassificacaoRastreab, 2)) {
    // In mode 2 the sex is disqualified only when the document has a sex and the two differ.
    a.sexo.desclassificado = r.sexo.value != r.DIA.sexo.value && !r.DIA.sexo.value.isNull();
  } else if (alternar) {
    // Outside mode 2 the operator marks a disagreement by activating the field; the check that
    // ends every ear-tag reading is no activation and leaves the mark alone.
    alterna(a.sexo);
  }
  // With no DIA in the record, the sex is checked against the lot's received heads: 4 males
  // received and 4 registered makes the fifth male disqualified.
  if (r.DIA.idDIA.isNull()) {
    database::Query q(connection_, kSqlFaixaAnimaisAbatidos);
    q.bind("ID_LOTE_ABATE", r.idLoteAbate).open();
    const long long machos = q.eof() ? 0 : q.field("QTD_MACHO").asInteger();
    const long long femeas = q.eof() ? 0 : q.field("QTD_FEMEA").asInteger();
    if (igual(r.sexo.value, "M"))
      a.sexoRecebimento.desclassificado = r.qtdeMachoRecebimento < Nullable(machos + 1);
    else if (igual(r.sexo.value, "F"))
      a.sexoRecebimento.desclassificado = r.qtdeFemeaRecebimento < Nullable(femeas + 1);
  }
  // Colours are repainted after both flags are settled.
  AtualizaCoresAnomalias();
}

void TF_PontoControleRastreabilidade1::CarregaFaixaIdade() {
  // Runs only after an ear tag is read; until then the band fields keep their values.
  if (!operacaoTela.leuBrinco) return;
  TIdade& idade = RegistroAbate.idade;
  const std::string codigo = semBrancos(edtIdade.text);
  idade.codigoFaixa = codigo.empty() ? Nullable() : Nullable(codigo);
  // An empty or non-numeric code finds no band, so the ID and the month limits all become null.
  const auto faixa = FaixaDoCodigo(connection_, codigo);
  idade.idFaixa = faixa ? faixa->idIdade : Nullable();
  idade.faixaInicial = faixa ? faixa->mesesInicio : Nullable();
  idade.faixaFinal = faixa ? faixa->mesesFim : Nullable();
  // The clause key is emptied before refilling, so genders allowed by the previous band do not
  // remain in the list.
  database::LimpaClausulaIn(connection_, kChaveGeneros);
  if (faixa) CarregaGenerosDaIdade(faixa->idIdade);
  AtualizaListaGeneros();
}

// The band is reloaded first, so the comparisons below use the band for the code just entered.
void TF_PontoControleRastreabilidade1::AvaliaIdade() {
  if (!operacaoTela.leuBrinco) return;
  CarregaFaixaIdade();
  TRegistroAbate& r = RegistroAbate;
  TAnomalia& a = r.anomalias;
  if (igual(Parametros.modoDesclassificacaoRastreab, 2)) {
    const Nullable& faixaDocumento = r.DIA.idade.idFaixa;
    if (igual(Parametros.utiliza_tolerancia_descl_idade, 0)) {
      // With no tolerance, the band IDs must match whenever the document has a band.
      a.idade.desclassificado = r.idade.idFaixa != faixaDocumento && !faixaDocumento.isNull();
    } else {
      // The document's age may fall up to the tolerance outside the entered band.
      const Nullable& tol = Parametros.tolerancia_mes;
      // Example: band 13 to 24 with a tolerance of 2 accepts 11 to 26 months.
      const bool dentro = r.idade.meses >= subtraiMeses(r.idade.faixaInicial, tol) &&
                          r.idade.meses <= somaMeses(r.idade.faixaFinal, tol);
      a.idade.desclassificado = !dentro && !faixaDocumento.isNull();
    }
  } else {
    // Outside mode 2 every call flips the flag; unlike AvaliaSexo, there is no argument here to
    // skip the flip.
    alterna(a.idade);
  }
  const TDestino& d = r.destino;
  // The chronology rule applies only when all three hold: the station checks it at "CAL", the
  // destination demands it, and a motive is set.
  if (igual(Parametros.ponto_desclass_cronologia, "CAL") && igual(d.exigenciaCronologia, 1) &&
      !d.motivoDesclassCronologia.isNull()) {
    // Example: a band starting at 25 months against a maximum of 24 is disqualified, and the
    // destination's motive is recorded.
    if (r.idade.faixaInicial >= d.mesMaximoCronologia) {
      a.cronologia.desclassificado = true;
      a.cronologia.siglaMotivo = d.motivoDesclassCronologia.asText();
    } else {
      a.cronologia.desclassificado = false;
      a.cronologia.siglaMotivo.clear();
    }
  }
  AtualizaCoresAnomalias();
}

void TF_PontoControleRastreabilidade1::AvaliaRaca() {
  TRegistroAbate& r = RegistroAbate;
  r.raca.idRaca = dblkRaca.selectedKey;
  r.raca.descricao = dblkRaca.selectedKey.isNull() ? Nullable() : Nullable(dblkRaca.selectedText());
  // In mode 2 the race is disqualified only when the document names a race and the two differ;
  // outside mode 2 each call flips the flag.
  if (igual(Parametros.modoDesclassificacaoRastreab, 2))
    r.anomalias.raca.desclassificado = r.raca.idRaca != r.DIA.Raca.idRaca && !r.DIA.Raca.idRaca.isNull();
  else
    alterna(r.anomalias.raca);
  AtualizaCoresAnomalias();
  // The slaughter line is looked up after the colours, using the race just stored.
  CarregaLinhaAbate();
}

void TF_PontoControleRastreabilidade1::CarregaLinhaAbate() {
  database::Query q(connection_, kSqlLinhaAbate);
  // A null race is bound as 0, so the query can still return the default line (PADRAO = 1).
  q.bind("id_raca", RegistroAbate.raca.idRaca.isNull() ? Nullable(0) : RegistroAbate.raca.idRaca).open();
  // When no row comes back, idLinhaAbate keeps its earlier value.
  if (!q.eof()) RegistroAbate.idLinhaAbate = q.field("id_linha_abate");
}

// ---- Genders allowed for the age band ----

void TF_PontoControleRastreabilidade1::CarregaGenerosDaIdade(const database::Value& idIdade) {
  database::Query q(connection_, kSqlValidaIdadeGenero);
  // A species filter of 0 takes every species, and an ID that is not a whole number becomes 0,
  // which also takes every band.
  q.bindInteger("ID_IDADE", inteiroOuZero(idIdade)).bindInteger("ID_ESPECIE_GADO", 0).open();
  std::vector<Nullable> generos;
  // All rows are read before any insert, so the inserts run only after the query has been read to
  // its end.
  for (; !q.eof(); q.next()) generos.push_back(q.field("ID_GENERO"));
  // Each gender is stored as a float under the shared clause key that kSqlGenero filters on.
  for (const Nullable& genero : generos)
    database::InsereClausulaIn(connection_, kChaveGeneros, Nullable(genero.asFloat()));
}

void TF_PontoControleRastreabilidade1::AtualizaListaGeneros() {
  // This does nothing unless gender is entered at this point.
  if (!igual(Parametros.informa_genero_primeiro_ponto, 1)) return;
  pnlGenero.visible = true;
  const std::string sexo = semBrancos(edtSexo.text);
  database::Query q(connection_, kSqlGenero);
  // An empty sex binds "X", which lists species of either sex.
  q.bindText("sexo", sexo.empty() ? "X" : sexo).bind("id_lote_abate", RegistroAbate.idLoteAbate).open();
  DBLkGenero.fields.clear();
  DBLkGenero.rows.clear();
  for (int i = 0; i < q.fieldCount(); ++i) DBLkGenero.fields.push_back(q.fieldName(i));
  for (; !q.eof(); q.next()) {
    std::vector<database::Value> linha;
    for (int i = 0; i < q.fieldCount(); ++i) linha.push_back(q.field(i));
    DBLkGenero.rows.push_back(std::move(linha));
  }
  // A list cannot keep a row it no longer has.
  if (DBLkGenero.rowOfKey(DBLkGenero.selectedKey) < 0) DBLkGenero.selectedKey = Nullable();
  TEspecieGado& especie = RegistroAbate.especie;
  const std::int64_t id = inteiroOuZero(especie.idEspecieGado);
  // A chosen species that drops out of the refreshed list is forgotten. An ID of 0 or a
  // non-integer is skipped.
  if (id > 0 && DBLkGenero.rowOfKey(Nullable(static_cast<long long>(id))) < 0) especie.idEspecieGado = Nullable();
}

void TF_PontoControleRastreabilidade1::ValidaIdadeGenero() {
  database::Query q(connection_, kSqlValidaIdadeGenero);
  // IDs of 0 disable their filters, so a missing band or species never clears the age.
  q.bindInteger("ID_IDADE", inteiroOuZero(RegistroAbate.idade.idFaixa))
      .bindInteger("ID_ESPECIE_GADO", inteiroOuZero(DBLkGenero.selectedKey))
      .open();
  // Any returned row means the pair is allowed, and nothing changes.
  if (!q.eof()) return;
  // The gender does not allow the age band: the age goes, and confirmation will ask for it.
  SetText(edtIdade, "");
  lblDescricaoIdadeMeses.caption.clear();
  RegistroAbate.idade.codigoFaixa = Nullable();
  RegistroAbate.idade.idFaixa = Nullable();
}

// ---- Checks used by confirmation ----

bool TF_PontoControleRastreabilidade1::ExisteClassificacaoPesagem(std::int64_t empresa, std::int64_t genero) {
  database::Query q(connection_, "SELECT 1 FROM VORTA_PEC.CLASSIFICACAO_PESAGEM\n"
                                 " WHERE CODIGO_EMPRESA = :codigo_empresa AND ID_ESPECIE_GADO = :id_especie_gado");
  q.bindInteger("codigo_empresa", empresa).bindInteger("id_especie_gado", genero).open();
  // This is true when at least one classification row exists for the company and species.
  return !q.eof();
}

bool TF_PontoControleRastreabilidade1::SexoConfereComGenero(std::int64_t genero, const std::string& sexo) {
  database::Query q(connection_, "SELECT SEXO sexo_genero FROM VORTA_PEC.ESPECIE_GADO\n"
                                 " WHERE ID_ESPECIE_GADO = :id_especie_gado");
  q.bindInteger("id_especie_gado", genero).open();
  // An unknown species does not block confirmation.
  if (q.eof()) return true;
  const Nullable& sexoGenero = q.field("sexo_genero");
  // The comparison is exact text, with no trimming and no change of case, and a species with a
  // null sex never matches.
  return !sexoGenero.isNull() && sexoGenero.asText() == sexo;
}

bool TF_PontoControleRastreabilidade1::ExisteCodigoIdade(const std::string& codigo) {
  // The code column is a number: a typed text that is not one names no age on either engine.
  double numero = 0;
  // Trimmed text that does not parse returns false without querying.
  if (!database::parseNumber(semBrancos(codigo), numero)) return false;
  database::Query q(connection_, "SELECT 1 FROM VORTA_PEC.idade WHERE codigo_idade = :id_dade");
  // The code is bound as a float, so "3" and "3.0" find the same row.
  q.bindFloat("id_dade", numero).open();
  return !q.eof();
}

} // namespace pcr1::station
