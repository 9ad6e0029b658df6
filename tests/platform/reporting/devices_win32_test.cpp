// The print dialog's file output on Windows, over a report file another
// program holds open (a PDF viewer that locks what it shows): the clerk is
// told to close it there, and the earlier file stays whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/reporting/archive_device.h"
#include "platform/reporting/printer_device.h"
#include "register_fixture.h"

namespace {

using namespace fixture;

TEST(PrinterDevice, AReportFileOpenInAnotherProgramIsNamedAndKeptWhole) {
    QTemporaryDir dir;
    RegisterReport f({{1, "P1", 1, 3}});
    const auto doc = f.report.generate();
    for (const QString name : {"Report.pdf", "ReportArchive.raf"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier report");
        old.close();
        const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        QPrinter printer(QPrinter::HighResolution);
        preparePrinter(printer, *doc);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        try {
            sendToPrinter(*doc, printer);
            ADD_FAILURE() << "written while held open";
        } catch (const OutputError& error) {
            EXPECT_EQ(
                QString::fromStdString(error.what()),
                QStringLiteral("O arquivo %1 está aberto em outro programa. Feche-o nesse programa e tente de novo.").arg(path));
        }
        CloseHandle(held);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("an earlier report"));
        old.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), name.endsWith("pdf") ? 1 : 2)
            << "no partial file left";
    }
}

}  // namespace
