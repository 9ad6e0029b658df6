/*
 * Lets a report walk a live query row by row. A closed query counts as an empty data set: it is at
 * its end at once and lookups by index find nothing, while a read by name throws, as it does for
 * an unknown field.
 */
#include "query_pipeline.h"

#include <stdexcept>

namespace report {

void QueryPipeline::first() {
    // An open query is rewound instead of run again, so changed parameters need a close first.
    if (!query_.active())
        query_.open();
    else
        query_.first();
}

void QueryPipeline::next() {
    if (query_.active()) query_.next();
}

bool QueryPipeline::eof() const { return !query_.active() || query_.eof(); }

platform::data::Variant QueryPipeline::fieldValue(std::string_view name) const {
    const platform::data::Field* field = query_.active() ? query_.findField(name) : nullptr;
    if (!field) throw std::out_of_range("Field '" + std::string(name) + "' not found");
    return field->value();
}

int QueryPipeline::fieldIndex(std::string_view name) const {
    const platform::data::Field* field = query_.active() ? query_.findField(name) : nullptr;
    return field ? field->index() : -1;
}

const platform::data::Variant* QueryPipeline::fieldAt(int index) const {
    if (!query_.active() || index < 0 || index >= query_.fieldCount()) return nullptr;
    return &query_.field(index).value();
}

}  // namespace report
