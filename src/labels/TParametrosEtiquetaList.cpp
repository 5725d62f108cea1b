/*
 * Keeps named, typed label parameters and prints a template layout with them. It reads the
 * station's printer resolution, loads the layout's SQL and the ZPL template for that resolution,
 * and checks that every SQL parameter is in the list. It then binds the typed values and sends one
 * rendered label per result row. When the run asks for it, the usage stamp is written after
 * printing, whether the print succeeded or raised.
 */
#include "labels/TParametrosEtiquetaList.h"

#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "labels/PrazoDoLayout.h"
#include "labels/SetarDataUtilizacao.h"
#include "labels/TemplateLabel.h"

#include <cctype>
#include <stdexcept>

namespace pcr1::labels {

using database::FieldType;
using database::Query;
using database::Value;

namespace {

std::string maiusculas(const std::string& s) {
  std::string out = s;
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Spaces and control bytes count as blank, while bytes above 127 count as content.
bool vazioAposTrim(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

constexpr const char* kResolucaoSql = " select B.RESOLUCAO_IMPRESSORA_ZEBRA \n"
                                      "   from vorta_pcp.parametro_balanca b \n"
                                      "  where b.codigo_empresa = GET_EMPRESA() \n"
                                      "    and b.estacao = :estacao ";

constexpr const char* kLayoutSql =
    "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi \n"
    "  FROM VORTA_VEN.LAYOUT_EXP L \n"
    " WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP \n"
    "   AND L.NOVO_LAYOUT = 1 ";

std::string resolucao(database::Connection& connection) {
  Query q(connection, kResolucaoSql);
  q.bindText("estacao", database::NomeEstacao());
  q.open();
  // A station with no parametro_balanca row gets "1", which selects the 203 dpi template.
  return q.eof() ? "1" : q.field(0).asText();
}

void imprimeLinhas(database::Connection& connection, const TParametrosEtiquetaList& lista, const std::string& sql,
                   const std::string& modelo, const std::string& porta, double idLayout, PortOrigin origem) {
  const std::string n = NumeroLayout(idLayout);
  Query dados(connection, sql);
  dados.parameterNames(); // a statement the engine refuses fails with the engine's text
  ExigeConsulta(connection, sql, idLayout);
  // Every parameter is checked before any binding, so a SQL using :PEDIDO with no PEDIDO entry
  // raises before the query opens.
  for (const auto& nome : dados.parameterNames())
    if (lista.GetParam(nome) == nullptr)
      throw std::runtime_error("Parâmetro (" + nome + ") informado no SQL do Layout de Etiqueta (" + n +
                               ") não previsto na Rotina de Impressão");
  // The lookup cannot return null here because the loop above checked every name.
  for (const auto& nome : dados.parameterNames()) dados.bind(nome, valorTipado(*lista.GetParam(nome)));
  for (dados.open(); !dados.eof(); dados.next())
    EnviarParaImpressora(SubstituiMarcadores(modelo, dados), porta, origem);
}

} // namespace

int TParametrosEtiquetaList::Add(TParametrosEtiqueta entrada) {
  itens_.push_back(std::make_unique<TParametrosEtiqueta>(std::move(entrada)));
  // Returns the new entry's zero-based index, so the first Add returns 0.
  return static_cast<int>(itens_.size()) - 1;
}

TParametrosEtiqueta* TParametrosEtiquetaList::Get(int indice) {
  // at() throws std::out_of_range for an index past the end, including a negative index converted
  // to size_t.
  return itens_.at(static_cast<std::size_t>(indice)).get();
}

const TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(const std::string& nome) const {
  const std::string procurado = maiusculas(nome);
  for (const auto& p : itens_)
    if (maiusculas(p->nome) == procurado) return p.get();
  return nullptr;
}

Value valorTipado(const TParametrosEtiqueta& p) {
  // A null value passes through unchanged, whatever its type.
  if (p.valor.isNull()) return p.valor;
  switch (p.tipoDados) {
  case FieldType::Int8:
  case FieldType::Int16:
  case FieldType::Int32:
  case FieldType::Int64: return Value(static_cast<long long>(p.valor.asInteger()));
  case FieldType::Float: return Value(p.valor.asFloat());
  case FieldType::Text: return Value(p.valor.asText());
  case FieldType::DateTime: return Value(p.valor.asDateTime());
  case FieldType::Unknown: break;
  }
  return p.valor;
}

bool TParametrosEtiquetaList::ImprimirLayout(database::Connection& connection, const std::string& porta,
                                             double idLayoutExp, PortOrigin origem, const EngineRun& run) const {
  // A resolution given in the run takes precedence over the station lookup.
  const std::string res = run.resolucao ? *run.resolucao : resolucao(connection);
  const std::string n = NumeroLayout(idLayoutExp);
  std::string sql, zpl[3];
  {
    Query layout(connection, kLayoutSql);
    layout.bindFloat("ID_LAYOUT_EXP", idLayoutExp);
    layout.open();
    // A layout is found only when its NOVO_LAYOUT is 1.
    if (layout.eof()) throw std::runtime_error("Layout Etiqueta (" + n + ") não localizado. Por favor verifique.");
    sql = layout.field(0).asText();
    // Fields 1 to 3 hold the 203, 300 and 600 dpi templates, in that order.
    for (int i = 0; i < 3; ++i) zpl[i] = layout.field(i + 1).asText();
  }
  if (vazioAposTrim(sql))
    throw std::runtime_error("O campo Comando SQL do Layout Etiqueta (" + n + ") está vazio. Por favor verifique.");
  const char* dpi[3] = {"203", "300", "600"};
  // Only the template for the current resolution must be non-blank. With res "2" and a blank 300
  // dpi template, the error names 300 dpi.
  for (int i = 0; i < 3; ++i)
    if (res == std::to_string(i + 1) && vazioAposTrim(zpl[i]))
      throw std::runtime_error(std::string("O campo Código ZPL ") + dpi[i] + " dpi do Layout Etiqueta (" + n +
                               ") está vazio. Por favor verifique.");
  // Any resolution other than "1", "2" or "3" leaves the template empty, and each row then renders
  // blank text, which EnviarParaImpressora skips.
  const std::string modelo = res == "1" ? zpl[0] : res == "2" ? zpl[1] : res == "3" ? zpl[2] : std::string();

  // The layout's statements are all finished when the stamp writes, whatever the print did.
  try {
    const ComPrazo prazo(idLayoutExp);
    prazo.executa([&] { imprimeLinhas(connection, *this, sql, modelo, porta, idLayoutExp, origem); });
  } catch (...) {
    if (run.stampsUsage) SetarDataUtilizacao(connection, idLayoutExp);
    throw;
  }
  if (run.stampsUsage) SetarDataUtilizacao(connection, idLayoutExp);
  // Returns true whenever it returns, because every failure raises.
  return true;
}

} // namespace pcr1::labels
