#pragma once
// PDF output through Qt's PDF writer (which embeds font subsets). The file is
// written to a temporary file and renamed when complete.

#include "platform/files/output_file.h"
#include "platform/reporting/page_model.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <stdexcept>

namespace platform::reporting {

using OutputError = files::OutputError;

// Paper of the document with no margins: pages carry their own.
QPageLayout pageLayoutFor(double widthMm, double heightMm);

// "Report.pdf" in the user's documents folder.
QString defaultPdfPath();

// Writes every page; throws OutputError when the file cannot be written
// (whatever was at the path before is then left untouched). `progress` is
// asked before each page; a no leaves no file and returns false.
bool writePdf(const Document& doc, const QString& path, const QString& title = QStringLiteral("Report"),
              const std::function<bool(int done, int total)>& progress = {});
// Into an output checked beforehand; commits it when complete.
bool writePdf(const Document& doc, files::OutputFile& out, const QString& title = QStringLiteral("Report"),
              const std::function<bool(int done, int total)>& progress = {});

}  // namespace platform::reporting
