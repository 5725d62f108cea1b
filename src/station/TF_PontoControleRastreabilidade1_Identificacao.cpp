// Identification of the animal on the line: the ear tag (full document number, six-character
// short code or one of the lot's acronyms), the badge and the RFID identifier.

#include "station/TF_PontoControleRastreabilidade1.h"
#include "station/Texto.h"

#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "station/FaixaIdade.h"

#include <array>
#include <optional>

namespace pcr1::station {

namespace {

// Readings are UTF-8; lengths and positions count characters. A byte that cannot start a
// character (a stray continuation byte) belongs to the character before it, or starts the text.
std::size_t inicioDoCaractere(const std::string& s, std::size_t indice) {
  // Counts character starts and returns the byte offset of the indice-th one, or s.size() when
  // indice reaches the count. Example: "ação" is 6 bytes and 4 characters, so indice 2 gives byte
  // 3 and indice 4 gives 6.
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Byte 0 always counts as a start, even when it is a continuation byte, as the rule above
    // says.
    if (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (n == indice) return i;
    ++n;
  }
  return s.size();
}

// Counts the same starts that inicioDoCaractere walks, so inicioDoCaractere(s, caracteres(s)) is
// s.size().
std::size_t caracteres(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (i == 0 || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// `n` characters from the character at `inicio` (0-based).
std::string trecho(const std::string& s, std::size_t inicio, std::size_t n) {
  // Both ends clamp to s.size(), so the result is shortened rather than failing. trecho("ABC", 1,
  // 5) gives "BC", and an inicio past the end gives "".
  const std::size_t b = inicioDoCaractere(s, inicio);
  return s.substr(b, inicioDoCaractere(s, inicio + n) - b);
}

// NormalizaBrinco shows this with 15 through MostraAviso and then throws Abort. It does so when
// the short code matches two or more unregistered documents on the latest slaughter date.
const char* const kAvisoCodigoAmbiguo = "Operação não permitida! \r"
                                        "Identificado mais de um brinco com o número informado.\r"
                                        "Informe o brinco inteiro.";

// Short codes of 14- and 16-character numbers, of any company and date; the latest slaughter
// date first, with how many documents of that date share the code.
const char* const kSql14Digitos =
    "SELECT X.NUMERO_DIA, X.SISBOV, X.DATA_ABATE, count(*) over(partition by X.data_abate) qtde_data\n"
    "  FROM (SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 8, 6) SISBOV, O.DATA_ABATE\n"
    "          FROM VORTA_PEC.DIA D, VORTA_PEC.GTA G, VORTA_PEC.RECEBIMENTO_GADO R, VORTA_PEC.ORDEM_COMPRA_GADO O\n"
    "         WHERE SUBSTR(D.NUMERO_DIA, 8, 6) = :SISBOV\n"
    "           AND LENGTH(D.NUMERO_DIA) = 14\n"
    "           AND G.ID_GTA = D.ID_GTA\n"
    "           AND R.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "           AND O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO\n"
    "           AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)\n"
    "        UNION ALL\n"
    "        SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 10, 6) SISBOV, O.DATA_ABATE\n"
    "          FROM VORTA_PEC.DIA D, VORTA_PEC.GTA G, VORTA_PEC.RECEBIMENTO_GADO R, VORTA_PEC.ORDEM_COMPRA_GADO O\n"
    "         WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n"
    "           AND LENGTH(D.NUMERO_DIA) = 16\n"
    "           AND G.ID_GTA = D.ID_GTA\n"
    "           AND R.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "           AND O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO\n"
    "           AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)) X\n"
    " ORDER BY X.DATA_ABATE DESC\n"
    " LIMIT 1";

// Matches the short code at characters 10 to 15 among documents with no registration, on the given
// slaughter date and company. QUANTIDADE repeats the total row count on every row.
const char* const kSqlSisbov =
    "SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 10, 6) SISBOV, COUNT(*) OVER() QUANTIDADE\n"
    "  FROM VORTA_PEC.DIA D, VORTA_PEC.GTA G, VORTA_PEC.RECEBIMENTO_GADO R, VORTA_PEC.ORDEM_COMPRA_GADO O\n"
    " WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n"
    "   AND G.ID_GTA = D.ID_GTA\n"
    "   AND R.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "   AND O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO\n"
    "   AND O.DATA_ABATE = :DATA_ABATE\n"
    "   AND O.CODIGO_EMPRESA = :EMPRESA\n"
    "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)";

// Narrows a short code to unregistered documents reached through this lot's pens. It runs only
// when kSqlSisbov matched more than one document.
const char* const kSqlSisbovLote =
    "SELECT D.NUMERO_DIA\n"
    "  FROM VORTA_PEC.DIA D\n"
    " WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV\n"
    "   AND NOT EXISTS (SELECT 1 FROM VORTA_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA)\n"
    "   AND EXISTS (SELECT 1\n"
    "                 FROM VORTA_PEC.GTA G, VORTA_PEC.ITEM_RECEBIMENTO_GADO IR, VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
    "                WHERE G.ID_GTA = D.ID_GTA\n"
    "                  AND IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "                  AND LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO\n"
    "                  AND LC.ID_LOTE_ABATE = :LOTE)";

// Whether a document belongs to the lot depends on how the lot's company registers its GTAs;
// a company without that setting takes the usual way, through the lot's pens. An exact number
// comes before a short code that happens to match.
const char* const kSqlVerificaDia =
    "SELECT D.ID_DIA, D.SEXO, NVL(D.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE(), D.DATA_NASCIMENTO))) IDADE_MESES,\n"
    "       D.ID_RACA, RC.DESCRICAO DESCRICAO_RACA\n"
    "  FROM VORTA_PEC.DIA D\n"
    "  LEFT JOIN VORTA_PEC.RACA RC ON RC.ID_RACA = D.ID_RACA\n"
    " WHERE (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA)\n"
    "   AND EXISTS (SELECT 1\n"
    "                 FROM VORTA_PEC.LOTE_ABATE LA\n"
    "                 JOIN VORTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
    "                 LEFT JOIN VORTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
    "                WHERE LA.ID_LOTE_ABATE = :LOTE\n"
    "                  AND ((NVL(P.CADASTRAR_GTA_LOTE_ABATE, 0) = 0\n"
    "                        AND EXISTS (SELECT 1\n"
    "                                      FROM VORTA_PEC.GTA G, VORTA_PEC.ITEM_RECEBIMENTO_GADO IR,\n"
    "                                           VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
    "                                     WHERE G.ID_GTA = D.ID_GTA\n"
    "                                       AND IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "                                       AND LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO\n"
    "                                       AND LC.ID_LOTE_ABATE = :LOTE))\n"
    "                    OR (P.CADASTRAR_GTA_LOTE_ABATE = 1\n"
    "                        AND EXISTS (SELECT 1 FROM VORTA_PEC.GTA G\n"
    "                                     WHERE G.ID_GTA = D.ID_GTA AND G.ID_LOTE_ABATE = :LOTE))))\n"
    " ORDER BY CASE WHEN D.NUMERO_DIA = :DIA THEN 0 ELSE 1 END, D.ID_DIA";

// Registrations of the date under the same document, in any lot.
const char* const kSqlRegistroAbateDia = "SELECT R.ID_REGISTRO_ABATE\n"
                                         "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
                                         " WHERE R.ID_DIA = :ID_DIA\n"
                                         "   AND R.DATA_ABATE = :DATA_ABATE";

// Registrations of the date under the same ear tag in the lot; the acronyms the lot's
// destination defines are registered many times a day and never count.
const char* const kSqlRegistroAbateBrinco =
    "SELECT R.ID_REGISTRO_ABATE\n"
    "  FROM VORTA_PEC.REGISTRO_ABATE R\n"
    " WHERE R.NUMERO_BRINCO = :NUMERO_BRINCO\n"
    "   AND R.DATA_ABATE = :DATA_ABATE\n"
    "   AND R.ID_LOTE_ABATE = :ID_LOTE_ABATE\n"
    "   AND R.NUMERO_BRINCO NOT IN (SELECT V.IDENTIFICACAO_SIGLA\n"
    "                                 FROM VORTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE V, VORTA_PEC.LOTE_ABATE LA\n"
    "                                WHERE LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    "                                  AND V.ID_DESTINO_PROCEDENCIA = LA.ID_DESTINO_ABATE)";

// Unites GTA-level and document-level disqualification history whose reason the lot's destination
// marks as disqualifying. GTA rows count only when that GTA reached this lot's pens. DESCRICAO
// joins the descriptions of all rows, cut to 100 characters, so the first row alone holds the
// whole message.
const char* const kSqlDesclassificacao =
    "SELECT X.MOTIVO, CAST(SUBSTR(WM_CONCAT(X.DESCRICAO) OVER(), 1, 100) AS VARCHAR2(100)) DESCRICAO,\n"
    "       X.RESULTADO_CLASSIFICACAO, COUNT(*) OVER() qtde_linhas\n"
    "  FROM (SELECT HG.MOTIVO_DESCLASSIFICACAO MOTIVO, M.DESCRICAO, HG.RESULTADO_CLASSIFICACAO\n"
    "          FROM VORTA_PEC.DIA D, VORTA_PEC.GTA G, VORTA_PEC.HISTORICO_ANOMALIA_GTA HG,\n"
    "               VORTA_PEC.MOTIVO_DESCLASSIFICACAO M\n"
    "         WHERE D.ID_DIA = :DIA\n"
    "           AND G.ID_GTA = D.ID_GTA\n"
    "           AND G.DESCLASSIFICADO = 1\n"
    "           AND HG.ID_GTA = G.ID_GTA\n"
    "           AND M.SIGLA = HG.MOTIVO_DESCLASSIFICACAO\n"
    "           AND EXISTS (SELECT 1 FROM VORTA_PEC.ITEM_RECEBIMENTO_GADO IR, VORTA_PEC.LOTE_ABATE_CURRAL LC\n"
    "                        WHERE IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO\n"
    "                          AND LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO\n"
    "                          AND LC.ID_LOTE_ABATE = :ID_LOTE_ABATE)\n"
    "           AND EXISTS (SELECT 1 FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM, VORTA_PEC.DESTINO_ABATE DA\n"
    "                        WHERE DA.SIGLA = :SIGLA_DESTINO\n"
    "                          AND DM.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE\n"
    "                          AND DM.MOTIVO_DESCLASSIFICACAO = M.SIGLA\n"
    "                          AND DM.DESCLASSIFICA = 1)\n"
    "        UNION\n"
    "        SELECT HD.MOTIVO_DESCLASSIFICACAO MOTIVO, M.DESCRICAO, HD.RESULTADO_CLASSIFICACAO\n"
    "          FROM VORTA_PEC.DIA D, VORTA_PEC.HISTORICO_ANOMALIA_DIA HD, VORTA_PEC.MOTIVO_DESCLASSIFICACAO M\n"
    "         WHERE D.ID_DIA = :DIA\n"
    "           AND D.DESCLASSIFICADO = 1\n"
    "           AND HD.ID_DIA = D.ID_DIA\n"
    "           AND M.SIGLA = HD.MOTIVO_DESCLASSIFICACAO\n"
    "           AND EXISTS (SELECT 1 FROM VORTA_PEC.DESTINO_ABATE_MOTIVO DM, VORTA_PEC.DESTINO_ABATE DA\n"
    "                        WHERE DA.SIGLA = :SIGLA_DESTINO\n"
    "                          AND DM.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE\n"
    "                          AND DM.MOTIVO_DESCLASSIFICACAO = M.SIGLA\n"
    "                          AND DM.DESCLASSIFICA = 1)) X";

// The pen registration in this lot for the exact number or short code. The exact number comes
// first, then the earliest pen registration.
const char* const kSqlVerificaDiaCurral =
    "SELECT RC.ID_DIA, RC.SEXO, I.CODIGO_IDADE, RC.IDADE_MESES, RC.ID_RACA, RC.ID_IDADE, R.DESCRICAO DESCRICAO_RACA\n"
    "  FROM VORTA_PEC.REGISTRO_CURRAL RC\n"
    "  JOIN VORTA_PEC.DIA D ON RC.ID_DIA = D.ID_DIA\n"
    "  JOIN VORTA_PEC.IDADE I ON RC.ID_IDADE = I.ID_IDADE\n"
    "  LEFT JOIN VORTA_PEC.RACA R ON R.ID_RACA = RC.ID_RACA\n"
    " WHERE RC.ID_LOTE_ABATE = :LOTE\n"
    "   AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA)\n"
    " ORDER BY CASE WHEN D.NUMERO_DIA = :DIA THEN 0 ELSE 1 END, RC.ID_REGISTRO_CURRAL";

// Any registration on the date that already carries the badge, in any lot.
const char* const kSqlVerificaCracha = "SELECT 1\n"
                                       "  FROM VORTA_PEC.REGISTRO_ABATE\n"
                                       " WHERE CRACHA = :BRINCO\n"
                                       "   AND DATA_ABATE = :DATA";

// The RFID tag already registered in this lot, on any date.
const char* const kSqlVerificaIdentificadorRFIDLote = "SELECT ID_LOTE_ABATE\n"
                                                      "  FROM VORTA_PEC.REGISTRO_ABATE\n"
                                                      " WHERE ID_LOTE_ABATE = :LOTE\n"
                                                      "   AND TAG_RFID = :TAG_RFID";

} // namespace

// Only the F2 (ear tag) and F4 (badge) shortcuts are handled; any other shortcut does nothing.
// Invalid input keeps the same shortcut, shows a message and never reaches ProcessaCodigoLido.
void TF_PontoControleRastreabilidade1::ValidaNumeroDigitado() {
  TOperacao& o = operacaoTela;
  if (o.atalhoAcionado == VK_F2) {
    const std::string t = semBrancos(edtBrinco.text);
    const TSiglaRastreabilidade& s = SiglaRastreabilidade;
    const bool sigla = t == s.SB_EX || t == s.SB || t == s.NR;
    // The trimmed ear tag is rejected when empty or "?". It is also rejected when
    // ContemNaoNumerico holds, unless it equals SB_EX, SB or NR exactly.
    if (t == "?" || t.empty() || (database::ContemNaoNumerico(t) && !sigla)) {
      o.atalhoAcionado = VK_F2;
      Mensagem("NÚMERO DO BRINCO INVÁLIDO!", clWhite);
      return;
    }
    // The untrimmed field text is passed on; the trimmed copy only serves the check.
    ProcessaCodigoLido(edtBrinco.text);
  } else if (o.atalhoAcionado == VK_F4) {
    const std::string t = semBrancos(edtCracha.text);
    if (t == "?" || t.empty()) {
      o.atalhoAcionado = VK_F4;
      Mensagem("NÚMERO DO CRACHÁ INVÁLIDO!", clWhite);
      return;
    }
    ProcessaCodigoLido(edtCracha.text);
  }
}

// Readings taken under any shortcut other than F2 only lose their blanks. Ear tags are tried in
// order: the "SB " prefix, then acronym prefixes, then a six-character short-code lookup, then
// removal of a 16-character number's leading zero.
std::string TF_PontoControleRastreabilidade1::NormalizaBrinco(const std::string& entrada) {
  const std::string s = semBrancos(entrada);
  if (operacaoTela.atalhoAcionado != VK_F2) return s;
  const TSiglaRastreabilidade& sigla = SiglaRastreabilidade;
  // Anything starting with "SB " and a space maps to SB, whatever follows.
  if (s.rfind("SB ", 0) == 0) return sigla.SB;
  // Fixed-length prefixes: an acronym of another length never matches here.
  if (trecho(s, 0, 5) == sigla.SB_EX) return sigla.SB_EX;
  // Tried after SB_EX, so a reading whose first characters match both takes SB_EX.
  if (trecho(s, 0, 2) == sigla.NR) return sigla.NR;

  std::string r = s;
  // A six-character code is resolved in up to three stages. First come 14- and 16-character
  // numbers of any date; then the slaughter date and default company; then, when several match,
  // the lot. If nothing matches, r stays as the six characters.
  if (caracteres(s) == 6) {
    database::Query q14(connection_, kSql14Digitos);
    q14.bindText("SISBOV", s).open();
    if (!q14.eof()) {
      // qtde_data counts rows sharing the top row's date. So two unregistered documents on the
      // latest date end the normalization by throwing Abort, with no result returned.
      if (q14.field("qtde_data").asInteger() > 1) {
        dialogs_.MostraAviso(kAvisoCodigoAmbiguo, 15);
        throw Abort();
      }
      r = q14.field("NUMERO_DIA").asText();
    } else {
      database::Query qs(connection_, kSqlSisbov);
      qs.bind("DATA_ABATE", Nullable(dataAbate()))
          .bind("EMPRESA", Parametros.defaultCompany)
          .bindText("SISBOV", s)
          .open();
      if (!qs.eof()) {
        r = qs.field("NUMERO_DIA").asText();
        // With several matches, kSqlSisbov's first row stays the answer unless the lot query finds
        // one. That query has no ORDER BY.
        if (qs.field("QUANTIDADE").asInteger() > 1) {
          database::Query ql(connection_, kSqlSisbovLote);
          ql.bind("LOTE", RegistroAbate.idLoteAbate).bindText("SISBOV", s).open();
          if (!ql.eof()) r = ql.field("NUMERO_DIA").asText();
        }
      }
    }
  }
  // Example: "0123456789012345" (16 characters) becomes "123456789012345" (15). A 16-character
  // number not starting with '0' is kept as is.
  if (caracteres(r) == 16 && r[0] == '0') r = r.substr(1);
  return r;
}

// LimpaAnimal runs before anything else. The lambda lets each failed precondition return early,
// while the screen refresh after it runs in every case.
void TF_PontoControleRastreabilidade1::ProcessaBrinco(const std::string& brinco) {
  TOperacao& o = operacaoTela;
  TRegistroAbate& r = RegistroAbate;
  LimpaAnimal();
  pnlAguardandoBrinco.visible = false;

  const auto leitura = [&] {
    if (!o.selecionouLoteAbate) {
      Mensagem("Selecione o Lote para informar o Brinco!", clRed);
      return;
    }
    // The lot counts as exhausted once the slaughtered count reaches the lot's count, or passes
    // it.
    if (r.quantidadeCbAbatidaLote >= r.quantidadeCbLote) {
      Mensagem("Lote Esgotado !", clRed);
      return;
    }
    const std::string aparado = semBrancos(brinco);
    if (aparado == "?" || aparado.empty()) {
      o.atalhoAcionado = VK_F2;
      Mensagem("Informe o Número do BRINCO antes!", clWhite);
      return;
    }
    // The slaughter date is read once and bound in both repeat checks.
    const Nullable data = Nullable(dataAbate());

    // The document of the lot with that number.
    {
      database::Query q(connection_, kSqlVerificaDia);
      q.bind("LOTE", r.idLoteAbate).bindText("DIA", brinco).open();
      // When the lot has no such document, every DIA field is set to null, so values from the
      // previous animal never remain. Only the first row is used: the exact number if one matches.
      r.DIA.idDIA = q.eof() ? Nullable() : q.field("ID_DIA");
      r.DIA.sexo.value = q.eof() ? Nullable() : q.field("SEXO");
      r.DIA.idade.meses = q.eof() ? Nullable() : q.field("IDADE_MESES");
      r.DIA.Raca.idRaca = q.eof() ? Nullable() : q.field("ID_RACA");
      r.DIA.Raca.descricao = q.eof() ? Nullable() : q.field("DESCRICAO_RACA");
    }
    // The age band and the genus list are refreshed only when months are known. The genus IN-list
    // is cleared before CarregaGenerosDaIdade refills it. A band FaixaDosMeses cannot find leaves
    // idFaixa and codigoFaixa null.
    if (!r.DIA.idade.meses.isNull()) {
      const auto faixa = FaixaDosMeses(connection_, r.DIA.idade.meses);
      r.DIA.idade.idFaixa = faixa ? faixa->idIdade : Nullable();
      r.DIA.idade.codigoFaixa = faixa ? faixa->codigo : Nullable();
      database::LimpaClausulaIn(connection_, kChaveGeneros);
      CarregaGenerosDaIdade(r.DIA.idade.idFaixa);
      AtualizaListaGeneros();
    }

    r.numeroBrinco = Nullable(brinco);
    // Acronym readings name no document, so the document's sex, age and breed are not copied to
    // the record or the screen.
    const bool sigla = SiglaRastreabilidade.contem(brinco);
    if (!sigla) {
      r.sexo = r.DIA.sexo;
      r.idade.idFaixa = r.DIA.idade.idFaixa;
      r.idade.codigoFaixa = r.DIA.idade.codigoFaixa;
      r.idade.meses = r.DIA.idade.meses;
      r.raca = r.DIA.Raca;
      SetText(edtIdade, r.idade.codigoFaixa.asText());
      lblDescricaoIdadeMeses.caption = r.idade.meses.asText();
      SetText(edtSexo, r.sexo.value.asText());
      dblkRaca.selectedKey = r.raca.idRaca;
      DBLkGenero.selectedKey = r.especie.idEspecieGado;
    }

    // With a document, a repeat is any registration of that document on the date, in any lot.
    // Without one, a repeat is the same ear tag in this lot on the date, and the destination's
    // acronyms never count.
    if (!r.DIA.idDIA.isNull()) {
      database::Query q(connection_, kSqlRegistroAbateDia);
      q.bind("ID_DIA", r.DIA.idDIA).bind("DATA_ABATE", data).open();
      if (!q.eof()) {
        o.leuBrinco = false;
        Mensagem("Brinco já foi lido", clRed);
      } else {
        o.leuBrinco = true;
        database::Query d(connection_, kSqlDesclassificacao);
        d.bind("ID_LOTE_ABATE", r.idLoteAbate)
            .bind("DIA", r.DIA.idDIA)
            .bind("SIGLA_DESTINO", r.destino.siglaDestinoAbate);
        d.open();
        // The pre-slaughter list is rebuilt on each reading. One message shows the joined
        // descriptions, and each row adds one item with its reason and result.
        r.anomalias.preAbate.clear();
        if (!d.eof()) {
          Mensagem(d.field("DESCRICAO").asText(), clRed);
          r.anomalias.desclassificadoPreAbate = true;
          for (; !d.eof(); d.next()) {
            TAnomaliaItem item;
            item.siglaMotivo = d.field("MOTIVO").asText();
            item.resultadoClassificacao = d.field("RESULTADO_CLASSIFICACAO").asText();
            r.anomalias.preAbate.push_back(std::move(item));
          }
        } else {
          Mensagem("Brinco OK", clWhite);
        }
      }
    } else {
      TAnomalia& a = r.anomalias;
      // Without a document, all four flags are set before the repeat check, so they stay set even
      // when the reading is rejected as already read.
      a.DIA.desclassificado = a.sexo.desclassificado = a.idade.desclassificado = a.raca.desclassificado = true;
      database::Query q(connection_, kSqlRegistroAbateBrinco);
      q.bindText("NUMERO_BRINCO", brinco).bind("DATA_ABATE", data).bind("ID_LOTE_ABATE", r.idLoteAbate).open();
      if (!q.eof()) {
        o.leuBrinco = false;
        Mensagem("Brinco já foi lido", clRed);
      } else {
        o.leuBrinco = true;
        const TSiglaRastreabilidade& s = SiglaRastreabilidade;
        // An unknown number keeps the current message colour; each acronym has its own white
        // message.
        if (!sigla)
          Mensagem("D.I.A. Não Localizado!", lblMensagem.fontColor);
        else if (brinco == s.SB_EX)
          Mensagem("Animal sem Brinco - Exportável!", clWhite);
        else if (brinco == s.SB)
          Mensagem("Animal Sem Brinco!", clWhite);
        else if (brinco == s.NR)
          Mensagem("Animal Não Rastreado!", clWhite);
      }
    }

    // The pen registration corrects what the document says; each correction is judged at once.
    std::optional<std::array<Nullable, 4>> curral; // SEXO, ID_IDADE, CODIGO_IDADE, ID_RACA
    {
      // Only the first row is taken: the exact number first, then the earliest pen registration.
      database::Query q(connection_, kSqlVerificaDiaCurral);
      q.bind("LOTE", r.idLoteAbate).bindText("DIA", brinco).open();
      if (!q.eof()) curral = {q.field("SEXO"), q.field("ID_IDADE"), q.field("CODIGO_IDADE"), q.field("ID_RACA")};
    }
    // Only the fields that differ from the document's values are written to the screen, each
    // judged and stepped at once. Age shows the pen's band code but is compared by band id.
    if (curral) {
      const auto& [sexo, idIdade, codigoIdade, idRaca] = *curral;
      if (sexo != r.DIA.sexo.value) {
        SetText(edtSexo, sexo.asText());
        ExecutaPasso();
      }
      if (idIdade != r.DIA.idade.idFaixa) {
        SetText(edtIdade, codigoIdade.asText());
        AvaliaIdade();
        ExecutaPasso();
      }
      if (idRaca != r.DIA.Raca.idRaca) {
        dblkRaca.selectedKey = idRaca;
        AvaliaRaca();
        ExecutaPasso();
      }
    }
    // Sex and genus are judged after any pen corrections, on every path that passed the
    // preconditions.
    AvaliaSexo(false);
    ConfirmaGenero();
  };
  leitura();

  // These run even after an early return, so colours, the confirm state and the line reflect the
  // cleared animal.
  AtualizaCoresAnomalias();
  AtualizaConfirma();
  CarregaLinhaAbate();
  ProcessMessages();
}

// A badge is accepted only after an ear tag was read; otherwise the screen resets and returns to
// F2. With method "E" the badge is neither looked up nor stored, leuCracha stays false, and the
// flow moves to F5.
void TF_PontoControleRastreabilidade1::ProcessaCracha(const std::string& cracha) {
  TOperacao& o = operacaoTela;
  o.leuCracha = false;
  if (!o.leuBrinco) {
    PreparaTela();
    AtualizaCoresAnomalias();
    o.atalhoAcionado = VK_F2;
    Mensagem("Informe o BRINCO para poder continuar!", clWhite);
  } else if (igual(Parametros.metodoIdentificaAnimalAbate, "E")) {
    // Identified by a printed label: the badge is not looked up.
    PreparaTela();
    AtualizaCoresAnomalias();
    o.atalhoAcionado = VK_F5;
  } else {
    const Nullable data = Nullable(dataAbate());
    database::Query q(connection_, kSqlVerificaCracha);
    q.bindText("BRINCO", cracha).bind("DATA", data).open();
    // leuCracha is true only when no registration on the date carries this badge, in any lot.
    o.leuCracha = q.eof();
    if (!q.eof()) {
      // A repeated badge clears numeroCracha and keeps the current shortcut, so the operator stays
      // on the badge step.
      RegistroAbate.numeroCracha = Nullable();
      Mensagem("Crachá já lido nesta data de abate (" + dataAbate().toBr() + ") !", lblMensagem.fontColor);
    } else {
      RegistroAbate.numeroCracha = Nullable(cracha);
      PreparaTela();
      AtualizaCoresAnomalias();
      o.atalhoAcionado = VK_F5;
    }
  }
  AtualizaConfirma();
  ProcessMessages();
}

// A reading of 34 or more characters yields characters 8 to 22. One of 16 to 33 keeps its first
// 15, and up to 15 is returned trimmed. Example: a 40-character reading gives 15 characters
// starting at the eighth.
std::string TF_PontoControleRastreabilidade1::NormalizaIdentificadorRFID(const std::string& leitura) {
  const std::string s = semBrancos(leitura);
  const std::size_t n = caracteres(s);
  // Long readings carry the identifier after a seven-character header.
  if (n >= 34) return trecho(s, 7, 15);
  if (n > 15) return trecho(s, 0, 15);
  return s;
}

bool TF_PontoControleRastreabilidade1::VerificaIdentificadorRFID() {
  // The error flag and colours are reset on every call, so a passing check also clears an earlier
  // rejection.
  operacaoTela.erroLeituraRFID = false;
  pnlIdentificadorRFID.color = clBtnFace;
  edtIdentificadorRFID.color = clBtnFace;
  edtIdentificadorRFID.fontColor = clBlue;
  // With the second reader inactive, every tag passes without a lookup.
  if (parametroPeriferico.AtivaLeitor2 != 1) return true;
  database::Query q(connection_, kSqlVerificaIdentificadorRFIDLote);
  q.bind("LOTE", RegistroAbate.idLoteAbate).bind("TAG_RFID", RegistroAbate.tagRFID).open();
  if (q.eof()) return true;
  Mensagem("O Identificador RFID já foi lido neste lote!", clWhite);
  operacaoTela.erroLeituraRFID = true;
  pnlIdentificadorRFID.color = clRed;
  edtIdentificadorRFID.color = clRed;
  edtIdentificadorRFID.fontColor = clWhite;
  // The rejected tag is removed from the record, the timer is started and the confirm state is
  // refreshed before returning false.
  RegistroAbate.tagRFID = Nullable();
  setTimer(true);
  AtualizaConfirma();
  return false;
}

} // namespace pcr1::station
