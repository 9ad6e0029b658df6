// Opens a report archive in the preview window, finds a text with the find
// bar, steps to a later match and saves a picture of the window, for a look
// by eye.
//
//   preview_find_look ARCHIVE TEXT STEPS OUTPUT.png
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "src/screens/preview7.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fputs("usage: preview_find_look ARCHIVE TEXT STEPS OUTPUT.png\n", stderr);
        return 2;
    }
    screens::TCF_Preview7 preview;
    preview.resize(1280, 800);
    preview.ppViewer1->openArchive(QString::fromLocal8Bit(argv[1]));
    preview.show();
    preview.activateWindow();
    if (!QTest::qWaitForWindowActive(&preview)) return 1;
    QTest::keyClick(preview.NumEdit1, Qt::Key_F, Qt::ControlModifier);
    if (!preview.FindBar->isVisible()) {
        std::fputs("Ctrl+F did not open the find bar\n", stderr);
        return 1;
    }
    QTest::keyClicks(preview.FindBar->textBox, QString::fromLocal8Bit(argv[2]));
    for (int i = std::atoi(argv[3]); i > 0; --i) QTest::keyClick(preview.FindBar->textBox, Qt::Key_F3);
    QTest::qWait(200);
    const bool saved = preview.grab().save(QString::fromLocal8Bit(argv[4]));
    std::printf("%s: page %d of %d, %s\n", argv[4], preview.ppViewer1->absolutePageNo(), preview.ppViewer1->pageCount(),
                qPrintable(preview.FindBar->countLabel->text()));
    return saved ? 0 : 1;
}
