#pragma once

// The bar codes a label draws, encoded by libzint: the modules of the symbol (one row for the
// linear codes) and its human-readable text. Drawing them at the printer's dot sizes is the
// renderer's part.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcr1::labels {

enum class BarcodeKind { Code128, Code39, Ean13, Qr, DataMatrix };

struct BarcodeOptions {
  int qrErrorLevel = 3;     // 1 = L, 2 = M, 3 = Q, 4 = H
  bool code39Check = false; // the mod-43 check character
  bool dataMatrixSquare = true;
};

struct BarcodeSymbol {
  int rows = 0, columns = 0;
  std::vector<std::uint8_t> modules; // rows * columns, 1 = dark
  std::string text;                  // human-readable interpretation (UTF-8)

  bool dark(int row, int column) const {
    return modules[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(column)] != 0;
  }
};

// Raises std::runtime_error with the encoder's reason when the data cannot be encoded.
BarcodeSymbol EncodeBarcode(BarcodeKind kind, const std::string& data, const BarcodeOptions& options = {});

} // namespace pcr1::labels
