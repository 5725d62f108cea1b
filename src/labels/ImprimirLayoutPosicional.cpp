/*
 * Prints a positional export layout as lines of fixed-width text. ImprimirLayoutPosicional runs
 * the print under ComPrazo. imprimePosicional opens the caller's data statement once to learn its
 * column kinds, reads the layout's fields with CamposDoLayout, and has MontarSelectPosicional wrap
 * the statement in a select that pads each field to its width. The wrapped statement then runs
 * with the same parameters, and each result row goes to the port's channel as one line per group
 * of columns. The usage date is set after a print that succeeds, and after one that fails once the
 * channel was open.
 */
#include "labels/ImprimirLayoutPosicional.h"

#include "database/DatabaseError.h"
#include "database/search/Predicado.h"
#include "labels/PrazoDoLayout.h"
#include "labels/SetarDataUtilizacao.h"
#include "labels/TemplateLabel.h"

#include <algorithm>

namespace pcr1::labels {

using database::FieldType;
using database::Query;
using database::Value;

namespace {

// CamposDoLayout reads columns 0 and 4 to 7 by position: record order, type, format, width and
// content.
constexpr const char* kCamposSql =
    "SELECT R.ORDEM AS ORDEM_REGISTRO, L.ID_LAYOUT_EXP_CAMPO, L.ID_LAYOUT_EXP_REGISTRO,\n"
    "       L.ORDEM, L.TIPO, L.FORMATO, L.TAMANHO, L.CONTEUDO, L.NOME\n"
    "  FROM VORTA_VEN.LAYOUT_EXP_CAMPO L\n"
    "  JOIN VORTA_VEN.LAYOUT_EXP_REGISTRO R\n"
    "    ON R.ID_LAYOUT_EXP_REGISTRO = L.ID_LAYOUT_EXP_REGISTRO\n"
    " WHERE R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP\n"
    " ORDER BY R.ORDEM, L.ORDEM";

// Doubles each single quote, so O'K becomes 'O''K'.
std::string literal(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// An identifier names exactly one column, whatever the layout stored: quoted unless it is a plain
// name as the engine folds it.
std::string identificador(const std::string& s) { return database::search::quoteIdentifier(s); }

// Widths and record orders are numbers in the layout tables; the engine stores whatever text a
// row was given, and these two are written into the statement, so only a whole number passes.
std::string inteiro(const std::string& texto, const char* oque) {
  // One leading '-' is allowed, and at least one digit must follow: "12" and "-3" pass, while "",
  // "-" and "1 2" are refused. The text is returned unchanged.
  const std::size_t inicio = !texto.empty() && texto.front() == '-' ? 1 : 0;
  if (texto.size() == inicio || !std::all_of(texto.begin() + static_cast<std::ptrdiff_t>(inicio), texto.end(),
                                             [](char c) { return c >= '0' && c <= '9'; }))
    throw database::DatabaseError(std::string("Layout com ") + oque + " inválido: '" + texto + "'");
  return texto;
}

void vincula(Query& q, const TParametrosEtiquetaList& parametros) {
  // Only the names the statement uses are bound. A name the list lacks stays unbound, and list
  // entries the statement does not use are ignored.
  const auto nomes = q.parameterNames();
  for (const auto& nome : nomes)
    if (const auto* p = parametros.GetParam(nome)) q.bind(nome, valorTipado(*p));
}

// Spaces and control characters off both ends.
std::string_view apara(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// A name without '_', such as "X1", is a group of its own.
std::string_view grupo(const std::string& nome) {
  const auto i = nome.find('_');
  return i == std::string::npos ? std::string_view(nome) : std::string_view(nome).substr(0, i);
}

} // namespace

std::vector<CampoPosicional> CamposDoLayout(database::Connection& connection, double idLayoutExp) {
  Query q(connection, kCamposSql);
  // The id is cut to a whole number for the bind.
  q.bindInteger("ID_LAYOUT_EXP", static_cast<std::int64_t>(idLayoutExp));
  std::vector<CampoPosicional> campos;
  for (q.open(); !q.eof(); q.next())
    campos.push_back({q.field(0), q.field(4).asText(), q.field(5).asText(), q.field(6).asText(), q.field(7).asText()});
  return campos;
}

std::string MontarSelectPosicional(const std::vector<CampoPosicional>& campos, const Query& dados,
                                   const std::string& sql) {
  std::string lista;
  for (const auto& c : campos) {
    // Every width is checked, even that of a field skipped below for its column kind.
    const std::string largura = inteiro(c.tamanho, "tamanho de campo");
    std::string expressao;
    // A constant field is its text, padded and cut to the width by RPAD.
    if (c.tipo != "V") {
      expressao = "RPAD(" + literal(c.conteudo) + ", " + largura + ")";
    } else {
      int coluna = -1;
      // The column is found by exact name on the open data statement, and the first match wins.
      for (int i = 0; i < dados.fieldCount() && coluna < 0; ++i)
        if (dados.fieldName(i) == c.conteudo) coluna = i;
      if (coluna < 0) throw database::DatabaseError("Field '" + c.conteudo + "' not found");
      const std::string col = identificador(c.conteudo);
      // A column of any other kind, including one whose kind stayed Unknown, gives its field no
      // column at all.
      const FieldType tipo = dados.fieldType(coluna);
      // Numbers take the field's mask with ',' as the decimal separator and '.' as the group
      // separator, and are trimmed before padding.
      if (database::isNumericField(tipo))
        expressao = "RPAD(TRIM(TO_CHAR(" + col + ", " + literal(c.formato) + ", 'NLS_NUMERIC_CHARACTERS='',.''')), " +
                    largura + ")";
      else if (tipo == FieldType::DateTime)
        expressao = "RPAD(TO_CHAR(" + col + ", " + literal(c.formato) + "), " + largura + ")";
      else if (tipo == FieldType::Text)
        expressao = "RPAD(" + col + ", " + largura + ")";
      else
        continue;
    }
    // Every field of one record gets the same alias X<record order>, so the printing loop joins
    // them on one line.
    lista += (lista.empty() ? "SELECT " : ", ") + expressao + " AS X" +
             inteiro(c.ordemRegistro.asText(), "ordem de registro");
  }
  // When no field makes a column, the result has a single null column and each data row prints as
  // an empty line.
  if (lista.empty()) return "SELECT NULL LINHA FROM (" + sql + ") DADOS";
  return lista + "   FROM (" + sql + ") DADOS";
}

namespace {

// `imprimindo` turns true once the port is open: a layout refused before that was not used.
void imprimePosicional(database::Connection& connection, double idLayoutExp, const std::string& sql,
                       const TParametrosEtiquetaList& parametros, const std::string& porta, PortOrigin origem,
                       bool& imprimindo) {
  // The data statement lives in its own scope, so its Query is gone before the wrapped statement
  // runs.
  std::string comando;
  {
    Query dados(connection, sql);
    vincula(dados, parametros);
    dados.open();
    // A column the statement declares no type for (an expression) takes the kind of its first
    // value that is not null: a null first row must not cost the column its format in every row.
    const auto semTipo = [&] {
      for (int c = 0; c < dados.fieldCount(); ++c)
        if (dados.fieldType(c) == FieldType::Unknown) return true;
      return false;
    };
    while (!dados.eof() && semTipo()) dados.next();
    // If the rows run out first, a column still Unknown drops its field from the select.
    comando = MontarSelectPosicional(CamposDoLayout(connection, idLayoutExp), dados, sql);
  }
  Query q(connection, comando);
  vincula(q, parametros);
  q.open();

  // If opening the channel throws, imprimindo stays false and no usage date is set.
  auto canal = OutputChannel::open(porta, Encoding::Ansi, origem, StatusCheck::BeforePrinting);
  imprimindo = true;
  try {
    std::vector<std::string_view> grupos;
    for (int c = 0; c < q.fieldCount(); ++c) grupos.push_back(grupo(q.fieldName(c)));
    std::string linha;
    for (; !q.eof(); q.next()) {
      linha.clear();
      // Starting from the first column's group keeps the first column from writing an empty line.
      std::string_view atual = grupos.empty() ? std::string_view() : grupos[0];
      for (int c = 0; c < q.fieldCount(); ++c) {
        const auto g = grupos[static_cast<std::size_t>(c)];
        const Value& v = q.field(c);
        // A null value prints as nothing; the padding comes from the select itself.
        const std::string texto = v.isNull() ? std::string() : v.asText();
        // A change of group writes the line built so far, trimmed at both ends, and starts the
        // next one.
        if (g != atual) {
          canal->writeLine(apara(linha));
          linha = texto;
        } else {
          linha += texto;
        }
        atual = g;
      }
      // The last group of each row is written after its columns.
      canal->writeLine(apara(linha));
    }
    canal->close();
  } catch (...) {
    // The channel is closed on failure too, and an error from that close is dropped so the first
    // one is rethrown.
    try {
      canal->close();
    } catch (...) {
      // The write's failure is the one to report.
    }
    throw;
  }
}

} // namespace

void ImprimirLayoutPosicional(database::Connection& connection, double idLayoutExp, const std::string& sql,
                              const TParametrosEtiquetaList& parametros, const std::string& porta, PortOrigin origem,
                              const EngineRun& run) {
  ExigeConsulta(connection, sql, idLayoutExp);
  // The layout's statements are all finished when the stamp writes, whatever the print did.
  bool imprimindo = false;
  try {
    const ComPrazo prazo(idLayoutExp);
    prazo.executa([&] { imprimePosicional(connection, idLayoutExp, sql, parametros, porta, origem, imprimindo); });
  } catch (...) {
    // A failure after the channel opened still stamps the usage date, and the failure then goes on
    // to the caller.
    if (imprimindo && run.stampsUsage) SetarDataUtilizacao(connection, idLayoutExp);
    throw;
  }
  if (run.stampsUsage) SetarDataUtilizacao(connection, idLayoutExp);
}

bool ImprimirEtiquetaNovoLayout(database::Connection& connection, Query& comando, const std::string& porta,
                                double idLayoutExp, PortOrigin origem) {
  TParametrosEtiquetaList lista;
  for (const auto& nome : comando.parameterNames()) {
    const Value v = comando.parameter(nome);
    FieldType tipo = FieldType::Unknown;
    // The value's kind picks the field type; a null value leaves it Unknown.
    switch (v.type()) {
    case Value::Type::Integer: tipo = FieldType::Int64; break;
    case Value::Type::Float: tipo = FieldType::Float; break;
    case Value::Type::Text: tipo = FieldType::Text; break;
    case Value::Type::DateTime: tipo = FieldType::DateTime; break;
    case Value::Type::Null: break;
    }
    lista.Add({nome, v, tipo});
  }
  return lista.ImprimirLayout(connection, porta, idLayoutExp, origem);
}

} // namespace pcr1::labels
