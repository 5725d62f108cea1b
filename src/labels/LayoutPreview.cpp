/*
 * Builds a preview of a label layout without printing. PreviewLayout checks that the layout
 * exists, is active and has a non-blank data statement, then loads its graphic files into a
 * GraphicStore limited by the preview memory setting. It runs the print engine in preview mode
 * into a PortCapture and draws the captured documents, either as printer-language labels through
 * RenderLabels with that one store, or as text lines. ResolucaoDoDpi and DpiDaResolucao map
 * resolution codes "1", "2" and "3" to 203, 300 and 600 dpi and back.
 */
#include "labels/LayoutPreview.h"

#include "database/DatabaseError.h"
#include "database/NomeEstacao.h"
#include "database/Query.h"
#include "database/SharedHelpers.h"
#include "labels/Ansi.h"
#include "labels/ImprimirLayoutPosicional.h"
#include "labels/LabelSettings.h"
#include "labels/PaintingApplication.h"
#include "labels/PngWriter.h"
#include "labels/PortCapture.h"
#include "labels/SetarDataUtilizacao.h"
#include "labels/TextPreview.h"

#include <algorithm>
#include <stdexcept>

namespace pcr1::labels {

using database::Query;

namespace {

constexpr const char* kResolucaoSql = "SELECT B.RESOLUCAO_IMPRESSORA_ZEBRA FROM VORTA_PCP.PARAMETRO_BALANCA B\n"
                                      " WHERE B.CODIGO_EMPRESA = GET_EMPRESA() AND B.ESTACAO = :ESTACAO";

// The graphic files the layout's packages hold: what the upload would have put in the printer.
void carregaGraficos(database::Connection& c, double idLayoutExp, GraphicStore& store, RenderedLabels& out) {
  // Rows are read before any file is loaded. A database failure leaves a note and no graphics; a
  // bad file loses only itself.
  std::vector<std::pair<std::string, std::string>> arquivos;
  try {
    Query q(c, "SELECT A.NOME_ARQUIVO, A.ARQUIVO FROM VORTA_VEN.LAYOUT_EXP_GRF X\n"
               "  JOIN VORTA_PCP.ARQUIVOS_GRF A ON A.ID_PACOTE_GRF = X.ID_PACOTE_GRF\n"
               " WHERE X.ID_LAYOUT_EXP = :ID ORDER BY A.ID_ARQUIVOS_GRF");
    q.bindFloat("ID", idLayoutExp);
    for (q.open(); !q.eof(); q.next()) arquivos.emplace_back(q.field(0).asText(), q.field(1).asText());
  } catch (const database::DatabaseError& e) {
    out.notes.push_back(std::string("the layout's graphic files cannot be read: ") + e.what());
    return;
  }
  for (const auto& [nome, arquivo] : arquivos) {
    try {
      // Commands in the files that the store does not keep go into skipped.
      store.loadStream(arquivo, &out.skipped);
    } catch (const std::exception& e) {
      out.notes.push_back("graphic file " + nome + " not loaded: " + e.what());
    }
  }
}

std::string resolucaoDaEstacao(database::Connection& c) {
  Query q(c, kResolucaoSql);
  q.bindText("ESTACAO", database::NomeEstacao()).open();
  // A station without a row draws at code "1", 203 dpi.
  return q.eof() ? "1" : q.field(0).asText();
}

// Any ^XA anywhere in the output marks it as printer language.
bool linguagemDeImpressora(const std::string& texto) { return texto.find("^XA") != std::string::npos; }

} // namespace

// Only 203, 300 and 600 dpi have codes; any other dpi gives no value, which PreviewLayout rejects.
std::optional<std::string> ResolucaoDoDpi(int dpi) {
  if (dpi == 203) return "1";
  if (dpi == 300) return "2";
  if (dpi == 600) return "3";
  return std::nullopt;
}

std::optional<int> DpiDaResolucao(const std::string& resolucao) {
  if (resolucao == "1") return 203;
  if (resolucao == "2") return 300;
  if (resolucao == "3") return 600;
  return std::nullopt;
}

// All labels are stacked into one picture at the preview's dpi.
QImage LayoutPreview::image() const { return StackLabels(rendered.labels, dpi); }

LayoutPreview PreviewLayout(database::Connection& connection, double idLayoutExp,
                            const TParametrosEtiquetaList& parametros, std::optional<int> dpi) {
  std::optional<std::string> pedida;
  if (dpi) {
    pedida = ResolucaoDoDpi(*dpi);
    if (!pedida) throw std::invalid_argument("the preview draws at 203, 300 or 600 dpi");
  }
  // This must come before any rendering, since drawing fonts needs the painting application.
  EnsurePaintingApplication();

  LayoutPreview out;
  const std::string n = NumeroLayout(idLayoutExp);
  bool ativo = false;
  {
    Query q(connection, "SELECT NOVO_LAYOUT, ATIVO FROM VORTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID");
    q.bindFloat("ID", idLayoutExp).open();
    if (q.eof()) throw std::runtime_error("Layout Etiqueta (" + n + ") não localizado. Por favor verifique.");
    // The layout counts as a template model only when NOVO_LAYOUT is the number 1; any other
    // value, text or null runs the positional engine.
    out.modelo = q.field(0).isNumber() && q.field(0).asFloat() == 1;
    ativo = q.field(1).isNumber() && q.field(1).asFloat() == 1;
  }
  if (!ativo)
    throw std::runtime_error("O Layout (" + n +
                             ") parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o "
                             "Layout no cadastro de Parâmetros de Compra Gado!");
  // The data statement as the station's print reads it: of an active layout only.
  const std::string sql = database::BuscaValor(connection, "VORTA_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP",
                                               database::Value(static_cast<long long>(idLayoutExp)), "ATIVO = 1")
                              .value_or("");
  // An empty statement, or one made only of blanks and control characters, is rejected.
  if (std::all_of(sql.begin(), sql.end(), [](unsigned char c) { return c <= ' '; }))
    throw std::runtime_error("O campo Comando SQL do Layout Etiqueta (" + n + ") está vazio. Por favor verifique.");
  // One memory budget covers this preview's graphic files, recalls and label canvases.
  GraphicStore store(LabelSettings::load().previewMemoryMiB * GraphicStore::kMiB);
  carregaGraficos(connection, idLayoutExp, store, out.rendered);

  {
    // The engine runs as for a print, but writes nothing: no usage date, the resolution given
    // to it rather than stored. No write lock is taken, so no station waits for a preview.
    out.resolucao = pedida ? *pedida : resolucaoDaEstacao(connection);
    const EngineRun run = EngineRun::Preview(out.resolucao);
    PortCapture captura;
    if (out.modelo)
      parametros.ImprimirLayout(connection, captura.port(), idLayoutExp, PortOrigin::Operator, run);
    else
      ImprimirLayoutPosicional(connection, idLayoutExp, sql, parametros, captura.port(), PortOrigin::Operator, run);
    out.sent = captura.finish();
  }

  // A positional layout prints on whatever printer the port names; the resolution only chooses
  // a template, so its picture takes the resolution asked for or the workstation's.
  out.dpi = DpiDaResolucao(out.resolucao).value_or(203);
  std::string todos;
  for (const auto& s : out.sent) todos += s;
  // A template layout is always drawn as printer language; a positional one only when its output
  // holds ^XA.
  out.printerLanguage = out.modelo || linguagemDeImpressora(todos);
  if (out.printerLanguage) {
    for (const auto& documento : out.sent) {
      // Each document renders on its own, so label settings do not carry across documents. Labels
      // keep their order, and skipped commands and notes merge without duplicates.
      RenderedLabels r = RenderLabels(documento, out.dpi, store);
      for (auto& l : r.labels) out.rendered.labels.push_back(std::move(l));
      for (auto& s : r.skipped)
        if (std::find(out.rendered.skipped.begin(), out.rendered.skipped.end(), s) == out.rendered.skipped.end())
          out.rendered.skipped.push_back(std::move(s));
      for (auto& n : r.notes)
        if (std::find(out.rendered.notes.begin(), out.rendered.notes.end(), n) == out.rendered.notes.end())
          out.rendered.notes.push_back(std::move(n));
    }
  } else if (!todos.empty()) {
    // Positional lines go out in the ANSI code page.
    out.rendered.labels.push_back(RenderTextLines(SplitLines(ansiParaUtf8(todos)), out.dpi));
  }
  return out;
}

} // namespace pcr1::labels
