#pragma once
// Poppler's command-line tools (pdftotext, pdfinfo, pdffonts) read a PDF's
// words and boxes back. A Windows PC has none (under wine the build
// machine's are Linux programs wine cannot report on): there the tests that
// need them are skipped, and scripts/windows.sh compares the Windows build's
// PDF with the Linux build's on the build machine instead.

#include <QStandardPaths>
#include <QString>

namespace testsupport {

inline bool havePdfTools() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

inline constexpr const char* kNoPdfTools = "no poppler tools (pdftotext) on this system to read the PDF back";

}  // namespace testsupport
