// The "Sequências Geradas" panel.

#include "station/TF_PontoControleRastreabilidade1.h"

#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "station/TF_PontoControlePesquisaLote.h"

namespace pcr1::station {

// Finds the width without the panel first, so showing or hiding it twice in a row never adds or
// removes its width twice. For example, with ClientWidth 1000 and a visible panel 250 wide, the
// base is 750: the width stays 1000 if the panel is shown and becomes 750 if it is hidden. Only
// showing the panel reloads the grid.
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

// Rebuilds the whole grid and the snapshot of listed ids, and asks again for the change counter
// even after it was found missing.
void TF_PontoControleRastreabilidade1::AtualizaSequenciasGeradas() { leSequenciasGeradas(false); }

// Rereads only the newest rows, but only when the snapshot still matches the company, the date and
// the day's change count; in any other case it falls back to a full reread.
void TF_PontoControleRastreabilidade1::AcrescentaSequenciasGeradas() { leSequenciasGeradas(true); }

namespace {

// The newest rows of the grid read again with every confirmation: more than the registrations
// the plant's stations make while one of them prints a label and might take its registration back.
constexpr std::size_t kSequenciasRelidas = 32;

} // namespace

// Gives the day's change count for the company, or nullopt when the date did not parse or the
// counter table already failed once. A failure stays remembered until a full reread clears
// semContadorAlteracoes_. With nullopt, leSequenciasGeradas never appends, so every refresh is a
// full one.
std::optional<long long>
TF_PontoControleRastreabilidade1::alteracoesDoDia(double empresa, const std::optional<database::DateTime>& data) {
  if (!data || semContadorAlteracoes_) return std::nullopt;
  try {
    database::Query q(connection_, "SELECT CHANGES FROM VORTA_PEC.PCR1_REGISTRATION_CHANGES\n"
                                   " WHERE DATA_ABATE = :data_abate AND CODIGO_EMPRESA = :codigo_empresa");
    q.bindDate("data_abate", *data).bindFloat("codigo_empresa", empresa).open();
    // A day with no row yet counts as 0 changes, so the first change recorded later differs from
    // the stored count and forces a full reread.
    return q.eof() ? 0 : q.field(0).asInteger();
  } catch (const std::exception&) {
    // A plant made before the count: every refresh reads the whole day (`pcr1-plantdb upgrade`
    // adds it). Asked again when the whole day is read anyway.
    semContadorAlteracoes_ = true;
    return std::nullopt;
  }
}

void TF_PontoControleRastreabilidade1::leSequenciasGeradas(bool acrescenta) {
  // A hidden panel reads nothing and leaves sequenciasListadas_ as it was. A later refresh
  // compares against that older snapshot.
  if (!pnlSequenciaGerada.visible) return;
  const auto data = database::DateTime::parseBr(edtDataAbate.text);
  const double empresa = Parametros.defaultCompany.asFloat();
  // Only a full reread asks for the counter table again; appends keep the flag alongside the full
  // reads it already causes.
  if (!acrescenta) semContadorAlteracoes_ = false;
  // Read before the rows: a change made while they are read shows at the next refresh.
  const std::optional<long long> alteracoes = alteracoesDoDia(empresa, data);
  // Only the newest rows are read again, unless a row the grid may hold below them changed
  // since the last reading (another program's update or delete, a late age band).
  acrescenta = acrescenta && sequenciasListadas_ && sequenciasListadas_->empresa == empresa &&
               sequenciasListadas_->data == data && !sequenciasListadas_->ids.empty() && alteracoes &&
               sequenciasListadas_->alteracoes == alteracoes;
  // The guard above ensures ids is not empty here, so relidas is at least 1 and ids[relidas - 1]
  // exists. For example, 10 listed rows give relidas 10 (all of them reread), and 500 give 32.
  const std::size_t relidas = acrescenta ? std::min(kSequenciasRelidas, sequenciasListadas_->ids.size()) : 0;
  // `order by 5` is id_registro_abate descending, so the newest row comes first. That is the same
  // order the grid and sequenciasListadas_->ids keep, with the newest at the front.
  database::Query q(
      connection_,
      // One pass over the day's registrations: a lot without a destination shows no acronym, any
      // other row needs its destination. (Two branches joined by UNION ALL made the server scan
      // every lot of the plant looking for those without one.)
      std::string("select r.sequencia_abate, la.Sequencia as numero_lote, r.numero_brinco,\n"
                  "       case when la.id_destino_abate is null then '' else d.sigla end as sigla,\n"
                  "       r.id_registro_abate, la.id_lote_abate, r.idade_meses, i.descricao as idade_descricao, "
                  "r.sexo\n"
                  "  from VORTA_PEC.REGISTRO_ABATE r\n"
                  "  join VORTA_PEC.IDADE i on i.id_idade = r.id_idade\n"
                  "  join VORTA_PEC.LOTE_ABATE la on la.id_lote_abate = r.id_lote_abate\n"
                  "  left join VORTA_PEC.DESTINO_ABATE d on d.id_destino_abate = nvl(r.PROCEDENCIA_CALHA, "
                  "la.id_destino_abate)\n"
                  " where r.codigo_empresa = :codigo_empresa and r.data_abate = :data_abate\n") +
          (acrescenta ? "   and r.id_registro_abate >= :desde_id\n" : "") +
          "   and (la.id_destino_abate is null or d.id_destino_abate is not null)\n"
          " order by 5 desc");
  q.bindFloat("codigo_empresa", empresa);
  // A date that does not parse binds null, and `r.data_abate = null` matches no row, so the grid
  // ends up empty.
  if (data)
    q.bindDate("data_abate", *data);
  else
    q.bindNull("data_abate");
  // The oldest of the reread ids is the lower bound. For example, with listed ids 105, 104, 103,
  // ... and relidas 3, desde_id is 103, so rows 103 to 105 come back and so do any newer ones such
  // as 106 and 107.
  if (acrescenta) q.bind("desde_id", sequenciasListadas_->ids[relidas - 1]);
  std::deque<std::vector<database::Value>> novas;
  std::deque<database::Value> ids;
  // Each row is built in the grid's column order by field name. ids collects the matching
  // registration id in the same order, so the two deques stay parallel.
  for (q.open(); !q.eof(); q.next()) {
    std::vector<database::Value> linha;
    linha.reserve(grdSequenciaGerada.columns.size());
    for (const auto& coluna : grdSequenciaGerada.columns) linha.push_back(q.field(coluna.field));
    novas.push_back(std::move(linha));
    ids.push_back(q.field("ID_REGISTRO_ABATE"));
  }
  // A full read replaces every grid row and stores the snapshot together with the change count
  // read before the rows.
  if (!acrescenta) {
    grdSequenciaGerada.substitui(std::move(novas));
    sequenciasListadas_ = SequenciasListadas{empresa, data, std::move(ids), alteracoes};
    return;
  }
  // The top relidas rows give way to however many rows came back, which can be more (new
  // registrations) or fewer (a registration taken back). The id list is then trimmed and refilled
  // the same way so it keeps matching the grid row for row.
  grdSequenciaGerada.trocaNoTopo(relidas, std::move(novas));
  auto& listados = sequenciasListadas_->ids;
  listados.erase(listados.begin(), listados.begin() + static_cast<std::ptrdiff_t>(relidas));
  listados.insert(listados.begin(), ids.begin(), ids.end());
}

namespace {

// The heads of each lot on the date, the blocks of slaughter sequences they own in lot order,
// and the next sequence of the day: the lot whose block holds it. Only the heads are summed over
// every lot of the day; the rest of the lot's row (sexes, destination, downgrade, leather label)
// is read for the lot found. Lots are grouped by the keys of every row joined once per lot, so
// each column selected beside the sums is a grouped one.
const char* const kSqlEscala = R"(WITH BLOCOS AS (
  SELECT L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, SUM(C.QUANTIDADE) QUANTIDADE_CABECAS,
         SUM(SUM(C.QUANTIDADE)) OVER (ORDER BY L.SEQUENCIA, L.NUMERO_LOTE, L.ID_LOTE_ABATE ROWS UNBOUNDED PRECEDING) MAXIMA_SEQ_LOTE
    FROM VORTA_PEC.LOTE_ABATE L
    JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
    JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE
   WHERE O.CODIGO_EMPRESA = :EMPRESA AND L.DATA = :DATA_ABATE
   GROUP BY L.ID_LOTE_ABATE, L.SEQUENCIA, L.NUMERO_LOTE
), ESCOLHIDO AS (
  SELECT B.*, B.MAXIMA_SEQ_LOTE - B.QUANTIDADE_CABECAS + 1 MINIMA_SEQ, S.SEQUENCIA_LIDA
    FROM BLOCOS B
    CROSS JOIN (SELECT NVL(MAX(R.SEQUENCIA_ABATE), 0) + 1 SEQUENCIA_LIDA FROM VORTA_PEC.REGISTRO_ABATE R
                 WHERE R.DATA_ABATE = :DATA_ABATE
                   AND (:EMPRESA_SEQUENCIA = 0 OR R.CODIGO_EMPRESA = :EMPRESA_SEQUENCIA)) S
   WHERE S.SEQUENCIA_LIDA BETWEEN B.MAXIMA_SEQ_LOTE - B.QUANTIDADE_CABECAS + 1 AND B.MAXIMA_SEQ_LOTE
)
SELECT X.ID_LOTE_ABATE, L.ID_ORDEM_COMPRA_GADO, X.SEQUENCIA_LOTE, X.NUMERO_LOTE, X.QUANTIDADE_CABECAS,
       NVL(SUM(CASE WHEN E.SEXO = 'M' THEN C.QUANTIDADE END), 0) QTDE_MACHO,
       NVL(SUM(CASE WHEN E.SEXO = 'F' THEN C.QUANTIDADE END), 0) QTDE_FEMEA,
       DL.SIGLA SIGLA_DESTINO, DL.UTILIZA_CRONOLOGIA DESTINO_UTILIZA_CRONOLOGIA, DL.FORMA_CLASSIFICACAO_CRONOLOGIA,
       DL.EXIGENCIA_CRONOLOGIA, DL.MES_MININO_CRONOLOGIA, DL.MES_MAXIMO_CRONOLOGIA, DL.MOTIVO_DESCLASS_CRONOLOGIA,
       CASE WHEN NVL(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) = 0 THEN 0 ELSE NVL(O.IMPRIMIR_ETIQUETA_COURO, 0) END imprimir_etiqueta_couro,
       X.MAXIMA_SEQ_LOTE, X.SEQUENCIA_LIDA, DR.ID_DESTINO_ABATE ID_DESTINO_ABATE_REBAIXADO,
       NVL(DR.SIGLA, DL.SIGLA) SIGLA_DESTINO_REBAIXADA, X.MINIMA_SEQ, 1 ACHOU,
       (SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R
         WHERE R.DATA_ABATE = :DATA_ABATE AND R.ID_LOTE_ABATE = X.ID_LOTE_ABATE) QUANTIDADE_CABECAS_ABATIDAS
  FROM ESCOLHIDO X
  JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = X.ID_LOTE_ABATE
  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
  JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE
  LEFT JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
  LEFT JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
  LEFT JOIN VORTA_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
  LEFT JOIN VORTA_PEC.DESTINO_ABATE DR ON DR.ID_DESTINO_ABATE = RETORNA_PROXIMA_PROCEDENCIA(0, 0, X.ID_LOTE_ABATE)
 GROUP BY X.ID_LOTE_ABATE, X.SEQUENCIA_LOTE, X.NUMERO_LOTE, X.QUANTIDADE_CABECAS, X.MAXIMA_SEQ_LOTE, X.MINIMA_SEQ,
          X.SEQUENCIA_LIDA, L.ID_LOTE_ABATE, O.ID_ORDEM_COMPRA_GADO, P.CODIGO_EMPRESA, DL.ID_DESTINO_ABATE,
          DR.ID_DESTINO_ABATE
 ORDER BY X.SEQUENCIA_LOTE, X.NUMERO_LOTE)";

// One lot again, with its registrations of any date.
const char* const kSqlRecarregaLote =
    R"(SELECT L.ID_LOTE_ABATE, L.ID_ORDEM_COMPRA_GADO, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE,
       SUM(C.QUANTIDADE) QUANTIDADE_CABECAS,
       NVL(SUM(CASE WHEN E.SEXO = 'M' THEN C.QUANTIDADE END), 0) QTDE_MACHO,
       NVL(SUM(CASE WHEN E.SEXO = 'F' THEN C.QUANTIDADE END), 0) QTDE_FEMEA,
       (SELECT COUNT(*) FROM VORTA_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_ABATIDAS,
       DL.SIGLA SIGLA_DESTINO, DL.EXIGENCIA_CRONOLOGIA, DL.MES_MININO_CRONOLOGIA, DL.MES_MAXIMO_CRONOLOGIA,
       DL.MOTIVO_DESCLASS_CRONOLOGIA,
       NVL(DR.SIGLA, DL.SIGLA) SIGLA_DESTINO_REBAIXADA,
       CASE WHEN NVL(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) = 0 THEN 0 ELSE NVL(O.IMPRIMIR_ETIQUETA_COURO, 0) END imprimir_etiqueta_couro
  FROM VORTA_PEC.LOTE_ABATE L
  JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA
  JOIN VORTA_PEC.LOTE_ABATE_CURRAL C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE
  LEFT JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
  LEFT JOIN VORTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
  LEFT JOIN VORTA_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
  LEFT JOIN VORTA_PEC.DESTINO_ABATE DR ON DR.ID_DESTINO_ABATE = RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE)
 WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE
 GROUP BY L.ID_LOTE_ABATE, O.ID_ORDEM_COMPRA_GADO, P.CODIGO_EMPRESA, DL.ID_DESTINO_ABATE, DR.ID_DESTINO_ABATE)";

// The lot's block among the company's lots of the date (by their orders' slaughter date).
const char* const kSqlSequenciaLote = R"(WITH LOTES AS (
  SELECT L.ID_LOTE_ABATE, L.SEQUENCIA, SUM(C.QUANTIDADE) QUANTIDADE
    FROM VORTA_PEC.LOTE_ABATE_CURRAL C
    JOIN VORTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO
    JOIN VORTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = IR.ID_RECEBIMENTO_GADO
    JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
    JOIN VORTA_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = C.ID_LOTE_ABATE
   WHERE O.CODIGO_EMPRESA = :CODIGO_EMPRESA AND O.DATA_ABATE = :DATA
   GROUP BY L.ID_LOTE_ABATE, L.SEQUENCIA
), BLOCOS AS (
  SELECT LOTES.*, SUM(QUANTIDADE) OVER (ORDER BY SEQUENCIA, ID_LOTE_ABATE ROWS UNBOUNDED PRECEDING) MAXIMA_SEQ_LOTE
    FROM LOTES
)
SELECT (SELECT NVL(MAX(R.SEQUENCIA_ABATE), 0) FROM VORTA_PEC.REGISTRO_ABATE R
         WHERE R.ID_LOTE_ABATE = B.ID_LOTE_ABATE) SEQ_LIDA_LOTE,
       B.MAXIMA_SEQ_LOTE - B.QUANTIDADE + 1 MINIMA_SEQ
  FROM BLOCOS B
 WHERE B.ID_LOTE_ABATE = :ID_LOTE_ABATE)";

// Gives the day's highest slaughter sequence, or 0 when there is none. Binding :EMPRESA to 0 makes
// the query count every company's registrations.
const char* const kSqlSequenciaGlobal = "SELECT NVL(MAX(SEQUENCIA_ABATE), 0) SEQUENCIA FROM VORTA_PEC.REGISTRO_ABATE\n"
                                        " WHERE DATA_ABATE = :DATA_ABATE\n"
                                        "   AND (:EMPRESA = 0 OR CODIGO_EMPRESA = :EMPRESA)";

// A switch read as a boolean: non-zero number; a null or a text that is no number is false.
bool verdadeiro(const Nullable& v) {
  // Examples: a number 2 is true; the text "0" is false; the text "abc" fails to parse and is
  // false.
  if (v.isNull()) return false;
  double n = 0;
  if (v.isNumber()) return v.asFloat() != 0;
  return database::parseNumber(v.asText(), n) && n != 0;
}

} // namespace

// The date typed in the field is used when it parses; otherwise today's date (without the time)
// stands in for it.
database::DateTime TF_PontoControleRastreabilidade1::dataAbate() const {
  if (const auto d = database::DateTime::parseBr(edtDataAbate.text)) return *d;
  return database::DateTime::now().date();
}

// Copies one lot row into RegistroAbate from any callable that returns a field by name, whether
// that is a dialog, a query or an all-null source. When comIdLote is false, the current lot id is
// kept. Both destination acronyms take SIGLA_DESTINO_REBAIXADA, which the queries fill from the
// lot's own acronym when there is no downgrade. The leather label panel is shown only when the
// flag is exactly 1.
template <typename Linha> void TF_PontoControleRastreabilidade1::copiaLote(const Linha& campo, bool comIdLote) {
  TRegistroAbate& r = RegistroAbate;
  r.idOrdemCompraGado = campo("ID_ORDEM_COMPRA_GADO");
  r.ImprimirEtiquetaCouro = static_cast<std::int32_t>(campo("imprimir_etiqueta_couro").asInteger());
  if (comIdLote) r.idLoteAbate = campo("ID_LOTE_ABATE");
  r.numeroLoteAbate = campo("NUMERO_LOTE");
  r.quantidadeCbLote = campo("QUANTIDADE_CABECAS");
  r.quantidadeCbAbatidaLote = campo("QUANTIDADE_CABECAS_ABATIDAS");
  r.sequenciaLote = campo("SEQUENCIA_LOTE");
  r.destino.siglaDestinoAbate = campo("SIGLA_DESTINO_REBAIXADA");
  r.destino.siglaDestinoRebaixada = campo("SIGLA_DESTINO_REBAIXADA");
  r.destino.exigenciaCronologia = campo("EXIGENCIA_CRONOLOGIA");
  r.destino.mesMinimoCronologia = campo("MES_MININO_CRONOLOGIA");
  r.destino.mesMaximoCronologia = campo("MES_MAXIMO_CRONOLOGIA");
  r.destino.motivoDesclassCronologia = campo("MOTIVO_DESCLASS_CRONOLOGIA");
  r.qtdeFemeaRecebimento = campo("QTDE_FEMEA");
  r.qtdeMachoRecebimento = campo("QTDE_MACHO");
  pnlEtiquetaCouro.visible = r.ImprimirEtiquetaCouro == 1;
}

// The AoFinal guard runs the settling steps exactly once. On the normal path the explicit call at
// the end runs them, and its exceptions propagate. If the dialog throws, the destructor runs them
// and swallows their exceptions. The ativo flag is what stops the destructor from repeating the
// explicit call.
void TF_PontoControleRastreabilidade1::SelecionaLoteManual() {
  LimpaAnimal();
  LimpaIdentificadorRFID();
  TF_PontoControlePesquisaLote dialogo;
  // Whatever happens in the dialog, the station settles on the lot it has.
  struct AoFinal {
    TF_PontoControleRastreabilidade1& f;
    bool ativo = true;
    void operator()() {
      if (!ativo) return;
      ativo = false;
      // The lot counts as selected when its id has non-empty text, whether that lot was just
      // chosen or kept from before.
      f.operacaoTela.selecionouLoteAbate = !f.RegistroAbate.idLoteAbate.asText().empty();
      // For reader type "L", selecting a lot moves straight on to the ear tag step. That is a
      // nested ExecutaPasso, run inside the F3 step that called this method.
      if (igual(f.Parametros.tipo_leitor, "L")) f.executa(VK_F2);
      f.CarregaQuantidadesGta();
      f.CarregaValidacoesDestino();
      f.AtualizaListaGeneros();
      f.AtualizaSequenciasGeradas();
    }
    ~AoFinal() {
      try {
        (*this)();
      } catch (...) {
      }
    }
  } aoFinal{*this};
  dialogo.Abre(connection_, dataAbate(), Parametros.defaultCompany);
  if (dialogs_.PesquisaLote(dialogo) == DialogResult::Ok) {
    copiaLote([&](const char* c) { return dialogo.valor(c); }, true);
    // A lot chosen in the dialog without an id is given 0 instead of null before its traceability
    // acronyms are loaded.
    if (RegistroAbate.idLoteAbate.isNull()) RegistroAbate.idLoteAbate = Nullable(0);
    CarregaSiglasRastreabilidade(RegistroAbate.idLoteAbate);
  }
  aoFinal();
}

// Picks the lot whose block of sequences holds the next sequence of the day. For example, lots A
// with 30 heads and B with 20 have blocks 1–30 and 31–50; a highest registered sequence of 30
// gives next 31, so B is picked. When no block holds the next sequence, or there are no lots,
// every lot field becomes null and the leather label is turned off.
void TF_PontoControleRastreabilidade1::SelecionaLoteEscala() {
  LimpaAnimal();
  LimpaIdentificadorRFID();
  {
    database::Query q(connection_, kSqlEscala);
    // Under tipo_sequencia_abate "E", binding 0 makes the next sequence count the registrations of
    // every company on the date.
    const bool todas = igual(Parametros.tipo_sequencia_abate, "E");
    q.bindDate("DATA_ABATE", dataAbate())
        .bind("EMPRESA", Parametros.defaultCompany)
        .bindFloat("EMPRESA_SEQUENCIA", todas ? 0 : Parametros.defaultCompany.asFloat())
        .open();
    if (!q.eof()) {
      copiaLote([&](const char* c) { return q.field(c); }, true);
      CarregaSiglasRastreabilidade(RegistroAbate.idLoteAbate);
    } else {
      copiaLote([](const char*) { return Nullable(); }, true);
      RegistroAbate.ImprimirEtiquetaCouro = 0;
      pnlEtiquetaCouro.visible = false;
    }
  }
  // With no lot found, the id is null and the selection is cleared. The GTA, gender and
  // destination loads below are then skipped.
  operacaoTela.selecionouLoteAbate = !RegistroAbate.idLoteAbate.asText().empty();
  if (!RegistroAbate.idLoteAbate.isNull()) {
    CarregaQuantidadesGta();
    AtualizaListaGeneros();
    CarregaValidacoesDestino();
  }
}

// Refreshes the selected lot's counts and destination without changing its id, because copiaLote
// runs with comIdLote false. The GTA quantities and destination checks reload even when no lot is
// selected.
void TF_PontoControleRastreabilidade1::RecarregaLote() {
  if (operacaoTela.selecionouLoteAbate) {
    database::Query q(connection_, kSqlRecarregaLote);
    // The lot is read by id alone, so QUANTIDADE_CABECAS_ABATIDAS counts registrations of any
    // date.
    q.bindFloat("ID_LOTE_ABATE", RegistroAbate.idLoteAbate.asFloat()).open();
    AtualizaListaGeneros(); // the reload query's after-open event
    if (!q.eof()) copiaLote([&](const char* c) { return q.field(c); }, false);
    MostraRotulosLote();
  }
  CarregaQuantidadesGta();
  CarregaValidacoesDestino();
}

// There are two modes. The per-lot mode runs when the search switch is on and the type is "E": the
// next sequence is the lot's highest registered sequence plus 1, or the block's first sequence if
// none is registered yet. For example, with block 31–50, none registered gives 31 and 35 gives 36.
// Without a row the sequence stays null. The global mode takes the date's highest plus 1, counting
// all companies under "E".
void TF_PontoControleRastreabilidade1::CalculaSequenciaAbate() {
  Nullable proxima;
  if (verdadeiro(Parametros.buscaSequenciaRastreabilidade) && igual(Parametros.tipo_sequencia_abate, "E")) {
    database::Query q(connection_, kSqlSequenciaLote);
    q.bindDate("DATA", dataAbate())
        .bindFloat("CODIGO_EMPRESA", Parametros.defaultCompany.asFloat())
        .bind("ID_LOTE_ABATE", RegistroAbate.idLoteAbate)
        .open();
    if (!q.eof()) {
      const Nullable& lida = q.field("SEQ_LIDA_LOTE");
      proxima = (!lida.isNull() && lida.asFloat() != 0) ? Nullable(lida.asInteger() + 1) : q.field("MINIMA_SEQ");
    }
  } else {
    database::Query q(connection_, kSqlSequenciaGlobal);
    const double empresa = igual(Parametros.tipo_sequencia_abate, "E") ? 0 : Parametros.defaultCompany.asFloat();
    q.bindDate("DATA_ABATE", dataAbate()).bindFloat("EMPRESA", empresa).open();
    proxima = Nullable(q.field("SEQUENCIA").asInteger() + 1);
  }
  RegistroAbate.sequenciaAbate = proxima;
  // When the configured company country code equals this value, the ear tag number becomes the
  // sequence's text.
  if (database::ValorConfig(connection_, "codigo_pais_empresa").asText() == "5860")
    RegistroAbate.numeroBrinco = Nullable(proxima.asText());
  lblDescricaoSeqAbate.caption = proxima.asText();
}

// Returns true whenever the query opens, whether or not it finds any row, and false on any
// exception.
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
