#pragma once
// A report pipeline over a dataset of the data layer (a query or an in-memory
// copy). Rows read since first() are kept, so the engine can step back to a
// group's last row or resume a listing without running a forward-only query
// again. When someone else reopens, refilters or moves the dataset (band logic
// reopening a query for the next product), the kept rows are dropped and the
// pipeline reads the dataset as it stands until the engine calls first() or
// seek() again.

#include "platform/data/dataset.h"
#include "platform/reporting/data_pipeline.h"

#include <unordered_map>
#include <vector>

namespace platform::reporting {

class DataSetPipeline : public DataPipeline {
public:
    // The dataset must outlive the pipeline.
    explicit DataSetPipeline(data::DataSet& dataSet);
    ~DataSetPipeline() override;
    DataSetPipeline(const DataSetPipeline&) = delete;
    DataSetPipeline& operator=(const DataSetPipeline&) = delete;

    data::DataSet& dataSet() const { return ds_; }

    void first() override;
    void next() override;
    bool eof() const override;
    data::Variant fieldValue(std::string_view name) const override;
    void seek(int64_t index) override;
    int fieldIndex(std::string_view name) const override;
    const data::Variant* fieldAt(int index) const override;

private:
    void onEvent(data::DataSetEvent event);
    void capture();

    data::DataSet& ds_;
    int observer_ = 0;
    bool navigating_ = false;  // our own cursor moves are not outside changes
    bool valid_ = false;       // rows_ mirror the dataset since our last first()
    std::vector<std::vector<data::Variant>> rows_;
    int64_t pos_ = 0;  // rows_.size() means past the last row
    mutable std::unordered_map<std::string, int> index_;
};

}  // namespace platform::reporting
