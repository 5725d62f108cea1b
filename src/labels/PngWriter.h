#pragma once

// The preview's picture file: the labels one under the other (a grey band between them), one
// pixel per printer dot, with the printer's resolution in the file so viewers show the real size.

#include <QImage>

#include <filesystem>
#include <vector>

namespace pcr1::labels {

// Several labels as one picture; a single label as it is.
QImage StackLabels(const std::vector<QImage>& labels, int dpi);

// Writes the PNG as a new file renamed into place (a link at that name is replaced, never
// followed); raises std::runtime_error naming the file when it cannot be written.
void WritePng(const QImage& image, const std::filesystem::path& file, int dpi);

} // namespace pcr1::labels
