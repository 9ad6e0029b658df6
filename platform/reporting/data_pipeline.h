#pragma once
// The engine reads its data through this cursor seam. A query adapter of the
// data layer implements it; MemoryPipeline serves tests and benchmarks.

#include "platform/data/variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::reporting {

class DataPipeline {
public:
    virtual ~DataPipeline() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Field names match without regard to case. An unknown name throws std::out_of_range.
    virtual data::Variant fieldValue(std::string_view name) const = 0;

    // Places the cursor on the row at `index` counted from first() (or at eof
    // when there are fewer rows). The engine uses it to keep its place when a
    // band handler reopens the underlying query. The default walks from the
    // first row; cursors that can jump should override it.
    virtual void seek(int64_t index);

    // Optional fast path: a column number for a name (-1 when unsupported) and
    // the value of that column in the current row.
    virtual int fieldIndex(std::string_view name) const { return -1; }
    virtual const data::Variant* fieldAt(int index) const { return nullptr; }
};

// Rows held in memory, with a cursor.
class MemoryPipeline : public DataPipeline {
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(std::vector<std::string> fields, std::vector<std::vector<data::Variant>> rows = {});

    void setFields(std::vector<std::string> fields);
    void setRows(std::vector<std::vector<data::Variant>> rows);
    void appendRow(std::vector<data::Variant> row);
    int64_t rowCount() const { return static_cast<int64_t>(rows_.size()); }
    int64_t position() const { return pos_; }
    // Counts first() calls: tests see when a listing was restarted or reopened.
    int firstCount() const { return firstCount_; }

    void first() override;
    void next() override;
    bool eof() const override { return pos_ >= rowCount(); }
    data::Variant fieldValue(std::string_view name) const override;
    void seek(int64_t index) override;
    int fieldIndex(std::string_view name) const override;
    const data::Variant* fieldAt(int index) const override;

private:
    std::vector<std::string> fields_;
    std::unordered_map<std::string, int> index_;  // lower-cased name -> column
    std::vector<std::vector<data::Variant>> rows_;
    int64_t pos_ = 0;
    int firstCount_ = 0;
};

std::string lowerAscii(std::string_view text);

}  // namespace platform::reporting
