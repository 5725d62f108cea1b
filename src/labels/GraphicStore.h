#pragma once

// The printer's memory of downloaded graphics, as the preview sees it: the downloads of the
// stream itself and those of the plant's graphic files, kept by name ("LOGO.GRF") whatever memory
// device the download named, so that a recall finds them.

#include <QImage>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace pcr1::labels {

struct PrinterCommand;

class GraphicStore {
public:
  // `budgetBytes`: what the pictures of one preview may take together (see charge).
  explicit GraphicStore(long long budgetBytes = kDefaultBudgetBytes) : budget_(budgetBytes) {}

  static constexpr long long kMiB = 1024LL * 1024;
  static constexpr long long kDefaultBudgetBytes = 512 * kMiB;

  // Counts `bytes` of a picture about to be made (a decoded graphic, a label's canvas) against the
  // budget of the preview this store belongs to; past it raises LabelRenderError naming the
  // command, before the picture is made. Every picture counts, also one that replaces another.
  void charge(const std::string& command, std::size_t offset, long long bytes);

  // A download command (~DG, ~DY), decoded and stored. Raises LabelRenderError when the data
  // is malformed; returns false (nothing stored) for a kind of download the preview cannot draw.
  bool download(const PrinterCommand& command);
  // Every download of a whole stream (a plant's graphic file). Commands other than downloads are
  // ignored; the names of kinds that cannot be drawn are added to `skipped` once.
  void loadStream(std::string_view stream, std::vector<std::string>* skipped = nullptr);

  // The stored picture (black dots opaque, the rest transparent), or a null image.
  QImage find(std::string_view name) const;
  void store(std::string_view name, QImage image);
  std::size_t size() const { return images_.size(); }

  // "R:LOGO.GRF", "LOGO" and "e:logo.grf" all name "LOGO.GRF".
  static std::string key(std::string_view name, std::string_view extension = "GRF");

private:
  std::map<std::string, QImage> images_;
  long long budget_;
  long long spent_ = 0;
};

// The bytes DecodeHexGraphic's picture takes for `total` bytes in rows of `perRow`.
long long HexGraphicBytes(long long total, long long perRow);

// A picture in the printer's hexadecimal form (with its run-length letters, ',' '!' ':' and the
// ":B64:" / ":Z64:" encodings), `total` bytes in rows of `perRow` bytes. Raises LabelRenderError
// naming `command` for malformed data.
QImage DecodeHexGraphic(const PrinterCommand& command, std::string_view data, long long total, long long perRow);

} // namespace pcr1::labels
