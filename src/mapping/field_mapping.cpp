#include "src/mapping/field_mapping.h"

#include <algorithm>

namespace mapping {

namespace {
char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}
}  // namespace

TDeDadosParaJSON::TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
      FNomeColunaAPI(std::move(ANomeColunaAPI)),
      FTipoDoCampoJSON(ATipoDoCampoJSon) {}

void MappingList::add(std::string key, TDeDadosParaJSON* entry) { items_.emplace_back(std::move(key), entry); }

int MappingList::indexOf(std::string_view key) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (sameText(items_[i].first, key)) return static_cast<int>(i);
    return -1;
}

TDeDadosParaJSON* MappingList::find(std::string_view key) const {
    const int i = indexOf(key);
    return i < 0 ? nullptr : items_[static_cast<std::size_t>(i)].second;
}

}  // namespace mapping
