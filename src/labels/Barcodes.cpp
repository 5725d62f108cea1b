/*
 * Encodes a bar code with libzint and copies the result into a plain module grid plus the
 * human-readable text. The zint symbol is owned by a unique_ptr, so it is freed on every return
 * and throw; the kind picks the symbology and which of the options applies.
 */
#include "labels/Barcodes.h"

#include <zint.h>

#include <memory>

namespace pcr1::labels {

namespace {

struct DeleteSymbol {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int symbology(BarcodeKind kind) {
  switch (kind) {
  case BarcodeKind::Code128: return BARCODE_CODE128;
  case BarcodeKind::Code39: return BARCODE_CODE39;
  case BarcodeKind::Ean13: return BARCODE_EANX;
  case BarcodeKind::Qr: return BARCODE_QRCODE;
  case BarcodeKind::DataMatrix: return BARCODE_DATAMATRIX;
  }
  // Reached only for a value outside the enumeration.
  return BARCODE_CODE128;
}

} // namespace

BarcodeSymbol EncodeBarcode(BarcodeKind kind, const std::string& data, const BarcodeOptions& options) {
  if (data.empty()) throw std::runtime_error("no data to encode");
  std::unique_ptr<zint_symbol, DeleteSymbol> symbol(ZBarcode_Create());
  if (!symbol) throw std::runtime_error("out of memory");
  symbol->symbology = symbology(kind);
  // The bytes go to zint as given, without conversion from UTF-8.
  symbol->input_mode = DATA_MODE;
  switch (kind) {
  case BarcodeKind::Code39: symbol->option_2 = options.code39Check ? 1 : 0; break;
  case BarcodeKind::Qr: symbol->option_1 = options.qrErrorLevel; break;
  case BarcodeKind::DataMatrix: symbol->option_3 = options.dataMatrixSquare ? DM_SQUARE : 0; break;
  default: break;
  }
  const int rc =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()), // NOLINT: zint takes bytes
                      static_cast<int>(data.size()));
  // Warnings below ZINT_ERROR are accepted; errors carry the encoder's message.
  if (rc >= ZINT_ERROR) throw std::runtime_error(symbol->errtxt);
  BarcodeSymbol out;
  out.rows = symbol->rows;
  out.columns = symbol->width;
  out.modules.resize(static_cast<std::size_t>(out.rows) * static_cast<std::size_t>(out.columns));
  // zint packs each row eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
  for (int r = 0; r < out.rows; ++r)
    for (int c = 0; c < out.columns; ++c)
      out.modules[static_cast<std::size_t>(r) * static_cast<std::size_t>(out.columns) + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>((symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1);
  out.text = reinterpret_cast<const char*>(symbol->text); // NOLINT: zint's text is UTF-8 bytes
  return out;
}

} // namespace pcr1::labels
