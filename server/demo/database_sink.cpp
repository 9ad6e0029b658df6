#include "database_sink.h"

namespace server::demo {

void DatabaseSink::row(Table table, std::vector<Variant>&& values) {
    auto& inserter = inserters_[static_cast<size_t>(table)];
    if (!inserter) {
        const TableDef& def = tableDef(table);
        inserter.emplace(writer_.prepare(def.name, std::vector<std::string>(def.columns.begin(), def.columns.end())));
    }
    inserter->row(values);
}

PlantSummary writePlantDatabase(const std::string& path, const server::embedded::ServerSetup& setup,
                                const PlantOptions& options) {
    platform::files::OutputFile out(path, {}, platform::files::Streams::Refuse);
    return writePlantDatabase(out, setup, options);
}

PlantSummary writePlantDatabase(platform::files::OutputFile& out, const server::embedded::ServerSetup& setup,
                                const PlantOptions& options) {
    server::embedded::createDatabase(out.writePath(), setup);
    PlantSummary summary;
    {
        server::embedded::DatabaseWriter writer(out.writePath());
        DatabaseSink sink(writer);
        summary = generatePlant(options, sink);
        writer.commit();
    }
    out.commit();
    return summary;
}

}  // namespace server::demo
