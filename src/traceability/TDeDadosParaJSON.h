#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pcr1::traceability {

// How a column's value becomes a JSON value.
enum class TJSONTipoCampo {
  tpString = 0,
  tpNumeric = 1,
  tpInteger = 2,
  tpBoolean = 3,
  tpDate = 4,
  tpDateTime = 5,
  tpMoney = 6,
};

// One member of a payload: which column feeds it and what JSON type it takes.
class TDeDadosParaJSON {
public:
  TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
      : FNomeColunaDataSet(std::move(ANomeColunaDataSet)), FNomeColunaAPI(std::move(ANomeColunaAPI)),
        FTipoDoCampoJSON(ATipoDoCampoJSon) {}

  const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
  void setNomeColunaDataSet(std::string v) { FNomeColunaDataSet = std::move(v); }
  const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
  void setNomeColunaAPI(std::string v) { FNomeColunaAPI = std::move(v); }
  TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
  void setTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

private:
  std::string FNomeColunaDataSet;
  std::string FNomeColunaAPI;
  TJSONTipoCampo FTipoDoCampoJSON;
};

// An ordered mapping list: members are written in list order. Each entry's key is its column name.
class TListaMapeamento {
public:
  TListaMapeamento() = default;
  TListaMapeamento(std::initializer_list<TDeDadosParaJSON> mappings);

  void Add(TDeDadosParaJSON mapping);
  const std::vector<std::pair<std::string, TDeDadosParaJSON>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }
  // The first mapping whose key equals `key` without regard to case; null when none does.
  const TDeDadosParaJSON* find(std::string_view key) const;

private:
  std::vector<std::pair<std::string, TDeDadosParaJSON>> entries_;
};

} // namespace pcr1::traceability
