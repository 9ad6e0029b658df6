#include "platform/reporting/data_pipeline.h"

#include <stdexcept>

namespace platform::reporting {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void DataPipeline::seek(int64_t index) {
    first();
    for (int64_t i = 0; i < index && !eof(); ++i) next();
}

MemoryPipeline::MemoryPipeline(std::vector<std::string> fields, std::vector<std::vector<data::Variant>> rows) {
    setFields(std::move(fields));
    setRows(std::move(rows));
}

void MemoryPipeline::setFields(std::vector<std::string> fields) {
    fields_ = std::move(fields);
    index_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) index_.emplace(lowerAscii(fields_[i]), static_cast<int>(i));
}

void MemoryPipeline::setRows(std::vector<std::vector<data::Variant>> rows) {
    for (const auto& row : rows)
        if (row.size() != fields_.size()) throw std::invalid_argument("row width differs from the field list");
    rows_ = std::move(rows);
    pos_ = 0;
}

void MemoryPipeline::appendRow(std::vector<data::Variant> row) {
    if (row.size() != fields_.size()) throw std::invalid_argument("row width differs from the field list");
    rows_.push_back(std::move(row));
}

void MemoryPipeline::first() {
    pos_ = 0;
    ++firstCount_;
}

void MemoryPipeline::next() {
    if (pos_ < rowCount()) ++pos_;
}

void MemoryPipeline::seek(int64_t index) { pos_ = index < 0 ? 0 : (index > rowCount() ? rowCount() : index); }

int MemoryPipeline::fieldIndex(std::string_view name) const {
    const auto it = index_.find(lowerAscii(name));
    return it == index_.end() ? -1 : it->second;
}

const data::Variant* MemoryPipeline::fieldAt(int index) const {
    if (eof() || index < 0 || static_cast<size_t>(index) >= fields_.size()) return nullptr;
    return &rows_[static_cast<size_t>(pos_)][static_cast<size_t>(index)];
}

data::Variant MemoryPipeline::fieldValue(std::string_view name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw std::out_of_range("Field '" + std::string(name) + "' not found");
    if (eof()) return data::Variant::null();
    return rows_[static_cast<size_t>(pos_)][static_cast<size_t>(i)];
}

}  // namespace platform::reporting
