#pragma once
// A report pipeline that reads a query of the data layer directly.

#include "platform/data/query.h"
#include "platform/reporting/data_pipeline.h"

namespace report {

class QueryPipeline : public platform::reporting::DataPipeline {
public:
    explicit QueryPipeline(platform::data::Query& query) : query_(query) {}

    void first() override;
    void next() override;
    bool eof() const override;
    platform::data::Variant fieldValue(std::string_view name) const override;
    int fieldIndex(std::string_view name) const override;
    const platform::data::Variant* fieldAt(int index) const override;

    platform::data::Query& query() const { return query_; }

private:
    platform::data::Query& query_;
};

}  // namespace report
