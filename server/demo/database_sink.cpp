#include "database_sink.h"

#include <cstdio>
#include <filesystem>

namespace server::demo {

void DatabaseSink::row(Table table, std::vector<Variant>&& values) {
    auto& inserter = inserters_[static_cast<size_t>(table)];
    if (!inserter) {
        const TableDef& def = tableDef(table);
        inserter.emplace(writer_.prepare(def.name, std::vector<std::string>(def.columns.begin(), def.columns.end())));
    }
    inserter->row(values);
}

PlantSummary writePlantDatabase(const std::string& path, const server::embedded::ServerSetup& setup, const PlantOptions& options) {
    namespace fs = std::filesystem;
    const std::string tmp = path + ".tmp";
    fs::remove(tmp);  // left over from an interrupted run
    try {
        server::embedded::createDatabase(tmp, setup);
        PlantSummary summary;
        {
            server::embedded::DatabaseWriter writer(tmp);
            DatabaseSink sink(writer);
            summary = generatePlant(options, sink);
            writer.commit();
        }
        fs::rename(tmp, path);
        return summary;
    } catch (...) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw;
    }
}

}  // namespace server::demo
