#pragma once
// The archive: the page model stored as it is, for the viewer to open again.
// Writing what was read gives the same bytes.

#include "platform/reporting/page_model.h"
#include "platform/reporting/pdf_device.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

namespace platform::reporting {

// "ReportArchive.raf" in the user's documents folder.
QString defaultArchivePath();

// Throws OutputError when the document holds more than the format takes
// (see archive_device.cpp: pages, fonts, items and lines per page, text
// lengths, 64 MB in all).
QByteArray archiveBytes(const Document& doc);
// Throws OutputError, in the clerk's words, on bytes that are not an
// archive, are cut short, or hold numbers no page holds or more than the
// format takes.
std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes);

// Written through a temporary file and renamed when complete.
void writeArchive(const Document& doc, const QString& path);
// Into an output checked beforehand; commits it when complete.
void writeArchive(const Document& doc, files::OutputFile& out);
// A regular file only (through a link too), of at most the format's size,
// its header read before the rest. readArchiveNamed takes the name as the
// file system seam has it (platform/files/native.h: UTF-8, or on Linux any
// bytes, as a command line gives them; a QString loses bytes that are not
// UTF-8).
std::shared_ptr<Document> readArchiveNamed(const std::string& systemName);
std::shared_ptr<Document> readArchive(const QString& path);

}  // namespace platform::reporting
