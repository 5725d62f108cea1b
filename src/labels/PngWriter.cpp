#include "labels/PngWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace pcr1::labels {

QImage StackLabels(const std::vector<QImage>& labels, int dpi) {
  if (labels.size() == 1) return labels.front();
  const int band = std::max(4, dpi / 16);
  int w = 1, h = 0;
  for (const auto& l : labels) {
    w = std::max(w, l.width());
    h += l.height() + band;
  }
  QImage out(w, std::max(1, h - band), QImage::Format_Grayscale8);
  out.fill(160);
  QPainter p(&out);
  int y = 0;
  for (const auto& l : labels) {
    p.drawImage(0, y, l);
    y += l.height() + band;
  }
  return out;
}

void WritePng(const QImage& image, const std::filesystem::path& file, int dpi) {
  const auto falha = [&](const std::string& why) {
    throw std::runtime_error("the preview cannot be written to " + file.string() + ": " + why);
  };
  // Grey bands stay grey; a label's dots are black or white.
  QImage out = image.convertToFormat(QImage::Format_Grayscale8);
  const int perMetre = static_cast<int>(std::lround(dpi / 0.0254));
  out.setDotsPerMeterX(perMetre);
  out.setDotsPerMeterY(perMetre);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(out)) falha(writer.errorString().toStdString());

  // A new file of a name nobody else can have chosen (created, never opened through a link),
  // then renamed over the picture's name: a link planted under that name is replaced, and
  // whatever it pointed at is left as it was.
  const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  std::string temp = (folder / ("." + file.filename().string() + "-XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) falha(std::strerror(errno));
  const auto descarta = [&](int e) {
    ::close(fd);
    ::unlink(temp.c_str());
    falha(std::strerror(e));
  };
  for (qsizetype at = 0; at < png.size();) {
    const ssize_t n = ::write(fd, png.constData() + at, static_cast<std::size_t>(png.size() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) descarta(n < 0 ? errno : EIO);
    at += n;
  }
  // The picture holds what the label shows, as a printed label does: readable as such files are.
  if (::fchmod(fd, 0644) != 0) descarta(errno);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    falha(std::strerror(e));
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    falha(std::strerror(e));
  }
}

} // namespace pcr1::labels
