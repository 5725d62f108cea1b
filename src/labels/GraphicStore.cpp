/*
 * Turns the printer's graphic downloads into pictures of black dots for the preview and keeps them
 * under one normalised name. A ~DG or a hexadecimal ~DY gets its sizes from sizeParam and is
 * charged to the budget with HexGraphicBytes. It is then decoded by DecodeHexGraphic (fromBase64
 * or fromHex, then toImage) and stored under key. A PNG ~DY is read by Qt and thresholded to dots
 * instead. spent_ only grows, so once one charge throws, every later charge on the same store
 * throws too; find and store both go through key, and loadStream runs download over a whole
 * stream.
 */
#include "labels/GraphicStore.h"

#include "labels/LabelRenderError.h"
#include "labels/PrinterCommands.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>

namespace pcr1::labels {

namespace {

// Far above any logo a label carries, low enough that a hostile size cannot exhaust memory.
constexpr long long kMaxGraphicBytes = 8LL * 1024 * 1024;
// A row of 4000 bytes is 32000 dots wide, the widest picture DecodeHexGraphic accepts.
constexpr long long kMaxBytesPerRow = 4000;

// The -1 lets fromHex tell digits from run-length letters and reject any other character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())) != 0) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())) != 0) s.remove_suffix(1);
  return s;
}

// Bytes to a picture: set bits are black dots (opaque), clear bits transparent.
QImage toImage(const QByteArray& bytes, long long total, long long perRow) {
  // Each byte is eight dots with the most significant bit leftmost, and rows round up: total 10 in
  // rows of 4 gives a 32 by 3 picture whose last row holds two bytes.
  const int width = static_cast<int>(perRow * 8);
  const int rows = static_cast<int>((total + perRow - 1) / perRow);
  QImage image(width, rows, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < rows; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y)); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    for (long long b = 0; b < perRow; ++b) {
      const long long at = static_cast<long long>(y) * perRow + b;
      // Data shorter than total leaves the rest transparent, since a base64 graphic's decoded
      // length is not held to total.
      if (at >= bytes.size()) break;
      const auto byte = static_cast<unsigned char>(bytes[static_cast<qsizetype>(at)]);
      for (int bit = 0; bit < 8; ++bit)
        if ((byte & (0x80U >> bit)) != 0) line[b * 8 + bit] = qRgba(0, 0, 0, 255);
    }
  }
  return image;
}

QByteArray fromBase64(const PrinterCommand& command, std::string_view data, long long total) {
  // ":Z64:" or ":B64:", the data, then ":" and a checksum the preview does not need.
  const bool compressed = upper(data.substr(0, 5)) == ":Z64:";
  std::string_view body = data.substr(5);
  // Only the text up to the next colon is decoded, so a trailing checksum never reaches the
  // decoder; with no colon the whole rest is the body.
  if (const auto colon = body.find(':'); colon != std::string_view::npos) body = body.substr(0, colon);
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray(body.data(), static_cast<qsizetype>(body.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  // With AbortOnBase64DecodingErrors, a character outside the alphabet fails the whole decode
  // instead of being skipped.
  if (!decoded) throw LabelRenderError(command.label(), command.offset, "the graphic's base64 data is malformed");
  if (!compressed) return *decoded;
  // qUncompress takes the expected size first, big-endian.
  QByteArray framed;
  // For example, total 1000 (0x3E8) is framed as the bytes 00 00 03 E8 ahead of the zlib data.
  const auto size = static_cast<quint32>(total);
  framed.append(static_cast<char>(size >> 24)).append(static_cast<char>(size >> 16));
  framed.append(static_cast<char>(size >> 8)).append(static_cast<char>(size));
  framed.append(*decoded);
  QByteArray out = qUncompress(framed);
  // qUncompress gives an empty array when the data does not inflate.
  if (out.isEmpty() && total > 0)
    throw LabelRenderError(command.label(), command.offset, "the graphic's compressed data is malformed");
  return out;
}

QByteArray fromHex(const PrinterCommand& command, std::string_view data, long long total, long long perRow) {
  // Each byte is two digits, so a row is perRow * 2 digits; row gathers digits until it holds
  // exactly that many.
  const long long rowDigits = perRow * 2;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(total));
  std::string row, previous;
  long long repeat = 0;
  const auto fail = [&](const std::string& what) { throw LabelRenderError(command.label(), command.offset, what); };
  const auto endRow = [&] {
    for (long long i = 0; i < rowDigits; i += 2)
      bytes += static_cast<char>(hexValue(row[static_cast<std::size_t>(i)]) * 16 +
                                 hexValue(row[static_cast<std::size_t>(i + 1)]));
    // previous keeps the last whole row, as digits, for a later ':'.
    previous = row;
    row.clear();
  };
  // Writes `digit` `count` times and ends each full row on the way; it stops once total bytes are
  // made, which also cuts a long run short.
  const auto put = [&](char digit, long long count) {
    for (long long n = 0; n < count && static_cast<long long>(bytes.size()) < total; ++n) {
      row += digit;
      if (static_cast<long long>(row.size()) == rowDigits) endRow();
    }
  };
  for (const char c : data) {
    // Characters after the declared size are ignored, not rejected.
    if (static_cast<long long>(bytes.size()) >= total) break;
    if (std::isspace(static_cast<unsigned char>(c)) != 0) continue;
    // G..Y add 1..19 and g..z add 20..400 to the pending repeat, and letters add up: "hJ0" is 40 +
    // 4 = 44 zeros. The cap of 2 * total digits is all a graphic can use.
    if (c >= 'G' && c <= 'Y') {
      repeat = std::min(repeat + (c - 'G' + 1), 2 * total);
    } else if (c >= 'g' && c <= 'z') {
      repeat = std::min(repeat + (c - 'g' + 1) * 20LL, 2 * total);
    } else if (hexValue(c) >= 0) {
      // A digit with no pending repeat is written once, and the repeat is used up either way.
      put(c, repeat == 0 ? 1 : repeat);
      repeat = 0;
    } else if (c == ',' || c == '!') {
      // ',' fills the rest of the row with 0 and '!' with F. At the start of a row that is a whole
      // row, so in rows of 2 bytes ",," gives four zero bytes.
      put(c == ',' ? '0' : 'F', row.empty() ? rowDigits : rowDigits - static_cast<long long>(row.size()));
      repeat = 0;
    } else if (c == ':') {
      // A repeat copies a whole row, so it is allowed only between rows; before any row has been
      // made it repeats a blank one.
      if (!row.empty()) fail("a row repeat (':') inside a row");
      row = previous.empty() ? std::string(static_cast<std::size_t>(rowDigits), '0') : previous;
      endRow();
      repeat = 0;
    } else {
      fail(std::string("'") + c + "' is not a hexadecimal digit");
    }
  }
  // A last row cut short is padded with 0 digits, and put stops once total is reached.
  if (!row.empty()) put('0', rowDigits - static_cast<long long>(row.size()));
  // Too little data is an error; too much is not.
  if (static_cast<long long>(bytes.size()) < total)
    fail("the graphic declares " + std::to_string(total) + " bytes and its data gives " + std::to_string(bytes.size()));
  // A repeated row is added whole, so bytes can run past total; only the first total bytes are
  // returned.
  return QByteArray(bytes.data(), static_cast<qsizetype>(total));
}

// Takes decimal digits only, after trimming. It refuses as soon as the value has passed
// kMaxGraphicBytes before the next digit, so the number cannot overflow; a value just over the
// limit is refused later by DecodeHexGraphic. Empty text and zero both count as missing.
long long sizeParam(const PrinterCommand& command, std::string_view text, const char* what) {
  text = trimmed(text);
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || value > kMaxGraphicBytes)
      throw LabelRenderError(command.label(), command.offset,
                             std::string(what) + " '" + std::string(text) + "' is not a valid size");
    value = value * 10 + (c - '0');
  }
  if (text.empty() || value <= 0)
    throw LabelRenderError(command.label(), command.offset, std::string(what) + " is missing");
  return value;
}

} // namespace

// Matches toImage's picture: width perRow * 8, rows rounded up, 4 bytes a pixel. Total 10 in rows
// of 4 gives 32 * 3 * 4 = 384 bytes, and sizes that are not positive give 0.
long long HexGraphicBytes(long long total, long long perRow) {
  if (total <= 0 || perRow <= 0) return 0;
  return perRow * 8 * ((total + perRow - 1) / perRow) * 4; // one ARGB pixel per dot
}

QImage DecodeHexGraphic(const PrinterCommand& command, std::string_view data, long long total, long long perRow) {
  // Sizes are checked before any decoding, so an oversized declaration fails before anything is
  // allocated.
  if (total > kMaxGraphicBytes || perRow > kMaxBytesPerRow || total <= 0 || perRow <= 0)
    throw LabelRenderError(command.label(), command.offset, "graphic size beyond what a label holds");
  data = trimmed(data);
  // The encoding comes from the first five characters after trimming, in any case; anything else
  // is read as hexadecimal.
  const std::string head = upper(data.substr(0, 5));
  const QByteArray bytes =
      head == ":Z64:" || head == ":B64:" ? fromBase64(command, data, total) : fromHex(command, data, total, perRow);
  return toImage(bytes, total, perRow);
}

void GraphicStore::charge(const std::string& command, std::size_t offset, long long bytes) {
  // Negative sizes count as zero. spent_ is never lowered, so after one failure every later charge
  // on this store fails too. The message gives the budget in whole MiB, rounded down.
  spent_ += std::max(0LL, bytes);
  if (spent_ > budget_)
    throw LabelRenderError(command, offset,
                           "the preview's pictures need more than " + std::to_string(budget_ / kMiB) +
                               " MiB ([labels] preview_memory_mib): no preview");
}

std::string GraphicStore::key(std::string_view name, std::string_view extension) {
  name = trimmed(name);
  // Only a one-character device and its colon are dropped. The extension is added only when the
  // name has no dot, so "logo.png" stays "LOGO.PNG" whatever extension is passed.
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::string k = upper(name);
  if (k.find('.') == std::string::npos) k += "." + upper(extension);
  return k;
}

bool GraphicStore::download(const PrinterCommand& command) {
  if (command.prefix == '~' && command.name == "DG") {
    // ~DGd:o.x,t,w,data
    const auto p = SplitParams(command.params, 4);
    // A blank name is refused here, and missing or non-numeric sizes are refused by sizeParam.
    if (p.size() < 4 || trimmed(p[0]).empty())
      throw LabelRenderError(command.label(), command.offset, "expected NAME,TOTAL,PER-ROW,DATA");
    const long long total = sizeParam(command, p[1], "total bytes");
    const long long perRow = sizeParam(command, p[2], "bytes per row");
    // The charge comes before decoding, so a download past the budget fails before its picture is
    // made.
    charge(command.label(), command.offset, HexGraphicBytes(total, perRow));
    store(key(p[0]), DecodeHexGraphic(command, p[3], total, perRow));
    return true;
  }
  if (command.prefix == '~' && command.name == "DY") {
    // ~DYd:f,b,x,t,w,data: format A (hexadecimal) or B (binary); extension G (graphic) or P (PNG).
    const auto p = SplitParams(command.params, 6);
    if (p.size() < 6 || trimmed(p[0]).empty())
      throw LabelRenderError(command.label(), command.offset, "expected NAME,FORMAT,EXTENSION,TOTAL,PER-ROW,DATA");
    // Only hexadecimal graphics (A, G) and PNG pictures (A or B, P) are drawn; any other pair
    // returns false.
    const char format = LetterParam(p[1], 'A');
    const char extension = LetterParam(p[2], 'G');
    const long long total = sizeParam(command, p[3], "total bytes");
    if (extension == 'G' && format == 'A') {
      // Bytes per row is read only for a graphic, because a PNG's width comes from the picture
      // itself.
      const long long perRow = sizeParam(command, p[4], "bytes per row");
      charge(command.label(), command.offset, HexGraphicBytes(total, perRow));
      store(key(p[0]), DecodeHexGraphic(command, p[5], total, perRow));
      return true;
    }
    if (extension == 'P' && (format == 'A' || format == 'B')) {
      QByteArray png;
      if (format == 'B') {
        // Binary data is taken as it stands, cut to the declared total.
        png = QByteArray(p[5].data(), static_cast<qsizetype>(std::min<std::size_t>(p[5].size(), total)));
      } else {
        const auto bytes = QByteArray::fromHex(QByteArray(p[5].data(), static_cast<qsizetype>(p[5].size())));
        // Hexadecimal PNG data is decoded first, then cut to the declared total.
        png = bytes.left(static_cast<qsizetype>(total));
      }
      QImage image;
      // The PNG is read before it is charged, so the budget does not cover this read.
      if (!image.loadFromData(png, "PNG"))
        throw LabelRenderError(command.label(), command.offset, "the PNG picture cannot be read");
      // The picture as read and its dots.
      charge(command.label(), command.offset, 2 * static_cast<long long>(image.sizeInBytes()));
      // Dark pixels print; the rest is no dot.
      QImage dots(image.size(), QImage::Format_ARGB32);
      dots.fill(Qt::transparent);
      const QImage gray = image.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x) {
          const QRgb px = gray.pixel(x, y);
          // A pixel prints when it is at least half opaque and darker than mid-grey: qGray 127
          // prints, 128 does not.
          if (qAlpha(px) >= 128 && qGray(px) < 128) dots.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
      // The PNG extension is passed, so a name without a dot becomes NAME.PNG.
      store(key(p[0], "PNG"), std::move(dots));
      return true;
    }
    return false;
  }
  return false;
}

void GraphicStore::loadStream(std::string_view stream, std::vector<std::string>* skipped) {
  for (const auto& c : SplitPrinterCommands(stream)) {
    // A malformed download throws out of the loop, and the downloads stored before it stay stored.
    if (c.prefix != '~' || (c.name != "DG" && c.name != "DY")) continue;
    // A kind that cannot be drawn is listed once by its command label, however often it appears.
    if (!download(c) && skipped != nullptr && std::find(skipped->begin(), skipped->end(), c.label()) == skipped->end())
      skipped->push_back(c.label());
  }
}

QImage GraphicStore::find(std::string_view name) const {
  // The lookup goes through key, so every spelling key accepts finds the same entry; a missing
  // name gives a null QImage.
  const auto it = images_.find(key(name));
  return it == images_.end() ? QImage() : it->second;
}

// A later download under the same key replaces the earlier picture, but the earlier picture's cost
// stays charged.
void GraphicStore::store(std::string_view name, QImage image) { images_[key(name)] = std::move(image); }

} // namespace pcr1::labels
