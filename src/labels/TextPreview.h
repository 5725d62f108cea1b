#pragma once

// A positional layout's lines as the default printer's plain-text page shows them: one line
// under the other in a monospace font, at the printer's resolution.

#include <QImage>

#include <string>
#include <vector>

namespace pcr1::labels {

// `lines` are UTF-8. Ten characters to the inch and six lines to the inch, as plain text prints.
QImage RenderTextLines(const std::vector<std::string>& lines, int dpi);

// The stream's lines (CR LF or LF ends), the last one without an end included when not empty.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace pcr1::labels
