#pragma once
// The r213-report command line: what to report and where to write it.

#include <string>
#include <vector>

#include "platform/config/command_line.h"

namespace r213report {

extern const char* const kUsage;

struct Arguments {
    bool help = false, version = false;
    std::string db, pdf, archive, csv, settings;
    double company = 0, destination = 0;
    double order = 0;  // 0: every order of the shipment
    platform::config::CalendarDate date;
    // Every destination of the day, one file each into pdfDir or archiveDir.
    bool all = false;
    std::string pdfDir, archiveDir;

    const std::string& output() const { return !pdf.empty() ? pdf : !archive.empty() ? archive : csv; }
    const std::string& outputFolder() const { return !pdfDir.empty() ? pdfDir : archiveDir; }
};

// Throws platform::config::UsageError.
Arguments parseArguments(const std::vector<std::string>& args);

}  // namespace r213report
