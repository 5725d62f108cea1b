/*
 * Open calls abre, which builds the statement, loads the result and maps the grid columns. It then
 * runs FormShow's first search, the operator's part, and valores to collect the texts. Parameters
 * and result are reset whatever happens. Localiza rebuilds the statement from
 * parametrosPesquisa.Sql on each call, adds the active filter and reloads with the bound search
 * value. The selection methods rewrite the SEL column of the in-memory rows, and valores reads
 * those marks back.
 */
#include "database/search/PesquisaGlobal7Report.h"

#include "database/DatabaseError.h"
#include "database/search/Predicado.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace pcr1::database::search {

namespace {

bool le(const Value& v, std::string_view texto) { return !v.isNull() && v.asText() == texto; }

// Takes its copy by value so upper-casing leaves the caller's SQL alone; ATIVO inside any longer
// word also counts.
bool contemAtivo(std::string sql) {
  std::transform(sql.begin(), sql.end(), sql.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return sql.find("ATIVO") != std::string::npos;
}

} // namespace

PesquisaGlobal7Report::PesquisaGlobal7Report(Connection& connection) : connection_(connection) {
  LimpaParametros(parametrosPesquisa);
}

std::optional<std::vector<std::string>> PesquisaGlobal7Report::Open(const Modal& mostraModal) {
  std::optional<std::vector<std::string>> lista;
  try {
    abre();
    FormShow();
    // A first search that found exactly one row has already set Ok, so the window is not shown.
    if (decisao == Decisao::Nenhuma && mostraModal) mostraModal(*this);
    if (decisao == Decisao::Ok) lista = valores();
  } catch (...) {
    // Whatever went wrong, the caller gets no list and the next caller clean parameters.
    lista.reset();
  }
  LimpaParametros(parametrosPesquisa);
  resultado.close();
  return lista;
}

void PesquisaGlobal7Report::abre() {
  TParametrosPesquisa& p = parametrosPesquisa;
  decisao = Decisao::Nenhuma;
  binds_.clear();
  const bool multipla = p.utilizaMultiplasSelecao;
  botoesSelecaoVisiveis = multipla;

  if (p.nomeCampoAtivo.empty() && contemAtivo(p.Sql)) p.nomeCampoAtivo = "ATIVO";
  pnlAtivoVisivel = !p.nomeCampoAtivo.empty();

  sql = StatementLines::PesquisaGlobalReport(p.Sql);
  resultado.open(connection_, sql.text(), binds_);

  const int campos = resultado.fieldCount();
  colunasGrade = {};
  // With multiple selection the result's first column ("SEL") is the check box column;
  // without, the result starts in the first data column.
  const int deslocamento = multipla ? 0 : 1;
  for (int g = 0; g < kColunaAtivo; ++g) {
    ColunaGrade& c = colunasGrade[static_cast<std::size_t>(g)];
    const int campo = g - deslocamento;
    if (campo < 0 || campo >= campos) continue;
    c.campo = campo;
    c.visivel = true;
    c.titulo = g == kColunaSelecao ? std::string() : resultado.fieldName(campo);
  }
  // The active column is found by name; when the result lacks it, -1 makes CorLinha paint every
  // row red.
  colunasGrade[kColunaAtivo].campo = pnlAtivoVisivel ? resultado.indexOf(p.nomeCampoAtivo) : -1;

  pnlPesquisa.visivel = true;
  pnlPesquisa.campos = resultado.fieldNames();
  pnlPesquisa.campo = -1;
  if (pnlAtivoVisivel) pnlPesquisa.removeCampo(p.nomeCampoAtivo);
  if (multipla) pnlPesquisa.removeCampo("SEL");
  ajustaColunasAoConteudo = pnlPesquisa.campos.size() > 3;

  // A null default passes 0, which is out of range and so takes the first entry.
  pnlPesquisa.selecionaCampo(p.DefaultField.isNull() ? 0 : static_cast<int>(p.DefaultField.asInteger()));
  pnlPesquisa.selecionaComparacao(p.DefaultOperator.isNull() ? 0 : static_cast<int>(p.DefaultOperator.asInteger()));
}

void PesquisaGlobal7Report::FormShow() {
  chkAtivos = true;
  chkInativos = false;
  Localiza(true);
}

void PesquisaGlobal7Report::Localiza(bool aceitaLinhaUnica) {
  // With the filter shown and neither box ticked, no search runs and the previous result stays.
  if (pnlAtivoVisivel && !chkAtivos && !chkInativos) {
    if (Informa) Informa(std::string(kMensagemSituacao));
    return;
  }
  // Rebuilding from the caller's SQL keeps the earlier condition and filter line from piling up
  // through append.
  sql = StatementLines::PesquisaGlobalReport(parametrosPesquisa.Sql);
  Condicao c = pnlPesquisa.condicao();
  sql.replaceCondition(std::move(c.linha));
  // One box ticked filters on 1 or 0; both ticked adds no filter line.
  if (pnlAtivoVisivel && chkAtivos != chkInativos)
    sql.append(fmt::format("AND {} = {}", quoteIdentifier(parametrosPesquisa.nomeCampoAtivo), chkAtivos ? 1 : 0));
  binds_ = {{std::string(kParametroPesquisa), std::move(c.valor)}};
  resultado.open(connection_, sql.text(), binds_);
  if (aceitaLinhaUnica && resultado.recordCount() == 1) ClicaOk();
}

void PesquisaGlobal7Report::ClicaAtivos(bool marcado) {
  chkAtivos = marcado;
  Localiza(false);
}

void PesquisaGlobal7Report::ClicaInativos(bool marcado) {
  chkInativos = marcado;
  Localiza(false);
}

int PesquisaGlobal7Report::colunaSel() const {
  const int i = resultado.indexOf("SEL");
  if (i < 0) throw DatabaseError("Field 'SEL' not found");
  return i;
}

template <typename F> void PesquisaGlobal7Report::paraCadaLinha(F&& novoValor) {
  if (resultado.recordCount() == 0) return;
  // colunaSel raises when the result has no SEL column, checked only when there are rows.
  const int sel = colunaSel();
  const int atual = resultado.current();
  for (int r = 0; r < resultado.recordCount(); ++r) resultado.setValue(r, sel, novoValor(resultado.value(r, sel)));
  resultado.setCurrent(atual);
}

void PesquisaGlobal7Report::SelecionarTodos() {
  paraCadaLinha([](const Value&) { return Value(1); });
}

void PesquisaGlobal7Report::DesmarcarTodos() {
  paraCadaLinha([](const Value&) { return Value(0); });
}

void PesquisaGlobal7Report::InverterSelecao() {
  // "0" becomes 1; anything else, including null and "1", becomes 0.
  paraCadaLinha([](const Value& v) { return Value(le(v, "0") ? 1 : 0); });
}

void PesquisaGlobal7Report::MarcaLinha(int linha, bool marcado) {
  const int campo = colunasGrade[kColunaSelecao].campo;
  if (!multiplaSelecao() || campo < 0) return;
  resultado.setValue(linha, campo, Value(marcado ? 1 : 0));
}

bool PesquisaGlobal7Report::linhaMarcada(int linha) const {
  const int campo = colunasGrade[kColunaSelecao].campo;
  return campo >= 0 && le(resultado.value(linha, campo), "1");
}

void PesquisaGlobal7Report::DuploClique(int linha) {
  resultado.setCurrent(linha);
  // Marks the double-clicked row so that valores, which gathers marked rows, includes it even when
  // it was left unticked.
  if (multiplaSelecao() && resultado.current() >= 0) resultado.setValue(resultado.current(), colunaSel(), Value(1));
  ClicaOk();
}

PesquisaGlobal7Report::CoresLinha PesquisaGlobal7Report::CorLinha(int linha, bool selecionada) const {
  if (selecionada) return {clWhite, kCorLinhaSelecionada};
  if (!pnlAtivoVisivel) return {clBlack, std::nullopt};
  const int ativo = colunasGrade[kColunaAtivo].campo;
  // Rows whose active value reads "1" are black; all others, null included, are red.
  const bool ativa = ativo >= 0 && le(resultado.value(linha, ativo), "1");
  return {ativa ? clBlack : clRed, std::nullopt};
}

std::vector<std::string> PesquisaGlobal7Report::valores() const {
  const bool multipla = multiplaSelecao();
  // With multiple selection, SEL at position 0 is skipped, so ResultField 0 reads result column 1.
  const int coluna = multipla ? ResultField + 1 : ResultField;
  if (coluna < 0 || coluna >= resultado.fieldCount())
    throw DatabaseError(fmt::format("A pesquisa não tem a coluna {} do resultado.", coluna));
  std::vector<std::string> lista;
  const auto texto = [&](int r) { return textoCampo(resultado.value(r, coluna)); };
  if (!multipla) {
    if (resultado.current() >= 0) lista.push_back(texto(resultado.current()));
    return lista;
  }
  // A single-row result answers that row whether or not it is marked.
  if (resultado.recordCount() == 1) return {texto(0)};
  const int sel = colunaSel();
  for (int r = 0; r < resultado.recordCount(); ++r)
    if (le(resultado.value(r, sel), "1")) lista.push_back(texto(r));
  return lista;
}

} // namespace pcr1::database::search
