// Opens a report archive in the preview window as the host does (the title
// names the file), finds a text with the find bar, steps to a later match and
// saves a picture of the window and one of the whole screen, for a look by
// eye; then opens the zoom list and presses Escape in it (the list closes,
// the window stays), and pictures the last page. The screen shows the title
// only under a window manager:
//
//   preview_find_look ARCHIVE TEXT STEPS OUTPUT.png
//       (also writes OUTPUT-screen.png, OUTPUT-zoom-open.png, OUTPUT-last-page.png)
//   xvfb-run -a sh -c 'twm -f TWMRC & sleep 1; preview_find_look ...'
//
// (twm, with a TWMRC that names the server's own font: TitleFont "fixed",
// MenuFont "fixed", IconFont "fixed", and RandomPlacement.)
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/ui/translations.h"
#include "src/screens/preview7.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The texts of the platform's dialogs and of the viewer in the user's language, as the module installs them.
    const platform::ui::Translations translations;
    if (argc != 5) {
        std::fputs("usage: preview_find_look ARCHIVE TEXT STEPS OUTPUT.png\n", stderr);
        return 2;
    }
    const QString archive = QString::fromLocal8Bit(argv[1]), text = QString::fromLocal8Bit(argv[2]),
                  output = QString::fromLocal8Bit(argv[4]);
    const QFileInfo out(output);
    const QString screenOutput = out.dir().filePath(out.completeBaseName() + QStringLiteral("-screen.png"));
    const int steps = std::atoi(argv[3]);
    int status = 1;
    // The archive shows modally; the steps run inside its loop.
    QTimer::singleShot(0, [&] {
        screens::TCF_Preview7* preview = screens::F_Preview7.data();
        if (!preview) return;
        preview->activateWindow();
        if (!QTest::qWaitForWindowActive(preview)) {
            std::fputs("the preview did not become active\n", stderr);
            preview->close();
            return;
        }
        QTest::keyClick(preview->NumEdit1, Qt::Key_F, Qt::ControlModifier);
        if (!preview->FindBar->isVisible()) {
            std::fputs("Ctrl+F did not open the find bar\n", stderr);
            preview->close();
            return;
        }
        QTest::keyClicks(preview->FindBar->textBox, text);
        for (int i = steps; i > 0; --i) QTest::keyClick(preview->FindBar->textBox, Qt::Key_F3);
        QTest::qWait(300);
        const bool saved = preview->grab().save(output) && QGuiApplication::primaryScreen()->grabWindow(0).save(screenOutput);
        std::printf("%s: \"%s\", page %d of %d, %s\n", qPrintable(output), qPrintable(preview->windowTitle()),
                    preview->ppViewer1->absolutePageNo(), preview->ppViewer1->pageCount(),
                    qPrintable(preview->FindBar->countLabel->text()));
        // Escape in the open zoom list closes the list only.
        QComboBox* zoom = preview->AdrockComboBox1;
        zoom->setFocus();
        zoom->showPopup();
        QTest::qWait(300);
        const QString zoomOutput = out.dir().filePath(out.completeBaseName() + QStringLiteral("-zoom-open.png"));
        QGuiApplication::primaryScreen()->grabWindow(0).save(zoomOutput);
        QTest::keyClick(zoom->view(), Qt::Key_Escape);
        QTest::qWait(300);
        std::printf("%s: Escape in the open zoom list: list %s, window %s\n", qPrintable(zoomOutput),
                    zoom->view()->isVisible() ? "open" : "closed", preview->isVisible() ? "shown" : "closed");
        // The last page, laid out with the rest.
        preview->ppViewer1->lastPage();
        QTest::qWait(300);
        const QString lastOutput = out.dir().filePath(out.completeBaseName() + QStringLiteral("-last-page.png"));
        const bool last = preview->grab().save(lastOutput);
        std::printf("%s: page %d of %d, status \"%s\"\n", qPrintable(lastOutput), preview->ppViewer1->absolutePageNo(),
                    preview->ppViewer1->pageCount(), qPrintable(preview->L_Status->text()));
        status = saved && last && preview->isVisible() ? 0 : 1;
        preview->close();
    });
    try {
        screens::showArchive(archive);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "preview_find_look: %s\n", error.what());
        return 1;
    }
    return status;
}
