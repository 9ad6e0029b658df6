#pragma once
// The archive: the page model stored as it is, for the viewer to open again.
// Writing what was read gives the same bytes.

#include "platform/reporting/page_model.h"
#include "platform/reporting/pdf_device.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform::reporting {

// "ReportArchive.raf" in the user's documents folder.
QString defaultArchivePath();

QByteArray archiveBytes(const Document& doc);
// Throws OutputError on a file that is not an archive or is cut short.
std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes);

// Written through a temporary file and renamed when complete.
void writeArchive(const Document& doc, const QString& path);
// Into an output checked beforehand; commits it when complete.
void writeArchive(const Document& doc, files::OutputFile& out);
std::shared_ptr<Document> readArchive(const QString& path);

}  // namespace platform::reporting
