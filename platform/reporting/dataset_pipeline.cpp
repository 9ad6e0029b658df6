#include "platform/reporting/dataset_pipeline.h"

#include <stdexcept>

namespace platform::reporting {

DataSetPipeline::DataSetPipeline(data::DataSet& dataSet) : ds_(dataSet) {
    observer_ = ds_.addObserver([this](data::DataSet&, data::DataSetEvent event) { onEvent(event); });
}

DataSetPipeline::~DataSetPipeline() { ds_.removeObserver(observer_); }

void DataSetPipeline::onEvent(data::DataSetEvent event) {
    switch (event) {
        case data::DataSetEvent::Opened:
        case data::DataSetEvent::Closed:
            index_.clear();
            valid_ = false;
            break;
        case data::DataSetEvent::DataChanged: valid_ = false; break;
        case data::DataSetEvent::RowChanged:
            if (!navigating_) valid_ = false;
            break;
        case data::DataSetEvent::StateChanged:
        case data::DataSetEvent::Destroying: break;
    }
}

void DataSetPipeline::capture() {
    std::vector<data::Variant> row;
    row.reserve(size_t(ds_.fieldCount()));
    for (int i = 0; i < ds_.fieldCount(); ++i) row.push_back(ds_.field(i).value());
    rows_.push_back(std::move(row));
}

void DataSetPipeline::first() {
    if (valid_) {
        pos_ = 0;
        return;
    }
    rows_.clear();
    pos_ = 0;
    if (ds_.active()) {
        navigating_ = true;
        try {
            ds_.first();
        } catch (...) {
            navigating_ = false;
            throw;
        }
        navigating_ = false;
        if (!ds_.eof()) capture();
    }
    valid_ = true;
}

void DataSetPipeline::next() {
    if (!valid_) {
        // Someone else moved or reopened the dataset: go on from where it stands.
        if (!ds_.active() || ds_.eof()) return;
        navigating_ = true;
        ds_.next();
        navigating_ = false;
        return;
    }
    if (pos_ + 1 < int64_t(rows_.size())) {
        ++pos_;
        return;
    }
    if (pos_ >= int64_t(rows_.size())) return;  // already past the end
    navigating_ = true;
    try {
        ds_.next();
    } catch (...) {
        navigating_ = false;
        throw;
    }
    navigating_ = false;
    if (!ds_.eof()) capture();
    ++pos_;
}

bool DataSetPipeline::eof() const {
    if (!valid_) return !ds_.active() || ds_.eof();
    return pos_ >= int64_t(rows_.size());
}

void DataSetPipeline::seek(int64_t index) {
    if (!valid_) first();
    if (index < int64_t(rows_.size())) {
        pos_ = index < 0 ? 0 : index;
        return;
    }
    if (!rows_.empty()) pos_ = int64_t(rows_.size()) - 1;
    while (pos_ < index && !eof()) next();
}

int DataSetPipeline::fieldIndex(std::string_view name) const {
    if (!ds_.active()) return -1;
    if (index_.empty())
        for (int i = 0; i < ds_.fieldCount(); ++i) index_.emplace(lowerAscii(ds_.field(i).name()), i);
    const auto it = index_.find(lowerAscii(name));
    return it == index_.end() ? -1 : it->second;
}

const data::Variant* DataSetPipeline::fieldAt(int index) const {
    if (index < 0 || index >= ds_.fieldCount() || eof()) return nullptr;
    if (!valid_) return &ds_.field(index).value();
    return &rows_[size_t(pos_)][size_t(index)];
}

data::Variant DataSetPipeline::fieldValue(std::string_view name) const {
    const int i = fieldIndex(name);
    if (i < 0) {
        if (!ds_.active()) return data::Variant::null();
        throw std::out_of_range("Field '" + std::string(name) + "' not found");
    }
    const data::Variant* v = fieldAt(i);
    return v ? *v : data::Variant::null();
}

}  // namespace platform::reporting
