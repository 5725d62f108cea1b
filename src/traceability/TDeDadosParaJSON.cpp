/*
 * Builds the mapping list, whose keys are copies of each mapping's column name taken by Add. find
 * walks the entries in insertion order, comparing sizes and then bytes after toupper, so "lote"
 * matches "LOTE". With duplicate names, the earliest added mapping wins.
 */
#include "traceability/TDeDadosParaJSON.h"

#include <algorithm>
#include <cctype>

namespace pcr1::traceability {

TListaMapeamento::TListaMapeamento(std::initializer_list<TDeDadosParaJSON> mappings) {
  for (const auto& m : mappings) Add(m);
}

void TListaMapeamento::Add(TDeDadosParaJSON mapping) {
  std::string key = mapping.NomeColunaDataSet();
  entries_.emplace_back(std::move(key), std::move(mapping));
}

const TDeDadosParaJSON* TListaMapeamento::find(std::string_view key) const {
  for (const auto& [k, m] : entries_) {
    if (k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin(), [](char x, char y) {
          return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
        }))
      return &m;
  }
  return nullptr;
}

} // namespace pcr1::traceability
