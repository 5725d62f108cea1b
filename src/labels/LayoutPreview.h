#pragma once

// The preview of a stored label layout: what the station would print with these label
// parameters, as a picture, without printing and without changing the plant. The layout is read
// as the station's print reads it (an inactive one is refused), and the layout engine runs as for
// a print, except that it writes nothing (no usage date; the resolution is handed to it), so it
// takes no write lock; it sends to a capturing port, and the capture is then drawn: template
// labels and positional layouts whose lines are printer language as labels, other positional
// layouts as their text lines.

#include "database/Connection.h"
#include "labels/LabelRenderer.h"
#include "labels/TParametrosEtiquetaList.h"

#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace pcr1::labels {

struct LayoutPreview {
  bool modelo = false; // template layout (NOVO_LAYOUT = 1)
  bool printerLanguage = false;
  std::string resolucao; // the RESOLUCAO_IMPRESSORA_ZEBRA the engine used
  int dpi = 203;
  std::vector<std::string> sent; // each opening of the port, as the printer would receive it
  RenderedLabels rendered;       // one picture per label (or one page of text lines)

  bool empty() const { return rendered.labels.empty(); }
  // All labels in one picture (see StackLabels).
  QImage image() const;
};

// The resolution switch: 203, 300 or 600 dpi, as "1", "2", "3"; nothing for another value.
std::optional<std::string> ResolucaoDoDpi(int dpi);
std::optional<int> DpiDaResolucao(const std::string& resolucao);

// `dpi`, when given, stands in for the workstation's RESOLUCAO_IMPRESSORA_ZEBRA (for this
// preview only). Raises what the print would raise (engine and database errors) and
// LabelRenderError for printer language the preview cannot read. Runs on a read-only connection.
LayoutPreview PreviewLayout(database::Connection& connection, double idLayoutExp,
                            const TParametrosEtiquetaList& parametros, std::optional<int> dpi = std::nullopt);

} // namespace pcr1::labels
