#pragma once
// Writes plant rows into an embedded database file, one transaction.

#include <array>
#include <memory>
#include <optional>

#include "platform/files/output_file.h"
#include "server/demo/plant.h"
#include "server/embedded/database.h"

namespace server::demo {

class DatabaseSink : public RowSink {
public:
    explicit DatabaseSink(server::embedded::DatabaseWriter& writer) : writer_(writer) {}
    void row(Table table, std::vector<Variant>&& values) override;

private:
    server::embedded::DatabaseWriter& writer_;
    std::array<std::optional<server::embedded::DatabaseWriter::Inserter>, kTableCount> inserters_;
};

// Writes the plant into a partial file beside FILE, commits and renames it to
// FILE; on any error the partial file is removed and FILE is left as it was.
PlantSummary writePlantDatabase(const std::string& path, const server::embedded::ServerSetup& setup, const PlantOptions& options);
PlantSummary writePlantDatabase(platform::files::OutputFile& out, const server::embedded::ServerSetup& setup,
                                const PlantOptions& options);

}  // namespace server::demo
