#pragma once
// One dataset column paired with a field of the traceability service's API,
// and the ordered lists of such pairs.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mapping {

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon);

    const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }

    void SetNomeColunaDataSet(std::string Value) { FNomeColunaDataSet = std::move(Value); }
    void SetNomeColunaAPI(std::string Value) { FNomeColunaAPI = std::move(Value); }
    void SetTipoDoCampoJSON(TJSONTipoCampo Value) { FTipoDoCampoJSON = Value; }

private:
    std::string FNomeColunaDataSet;
    std::string FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// Ordered (key, entry) pairs; unsorted, repeated keys allowed. The list does
// not free its entries: whoever fills it does.
class MappingList {
public:
    void add(std::string key, TDeDadosParaJSON* entry);
    void clear() { items_.clear(); }

    int count() const { return static_cast<int>(items_.size()); }
    const std::string& key(int index) const { return items_.at(index).first; }
    TDeDadosParaJSON* entry(int index) const { return items_.at(index).second; }

    // First pair whose key equals `key` regardless of letter case; -1 / null when none.
    int indexOf(std::string_view key) const;
    TDeDadosParaJSON* find(std::string_view key) const;

private:
    std::vector<std::pair<std::string, TDeDadosParaJSON*>> items_;
};

}  // namespace mapping
