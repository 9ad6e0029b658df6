#pragma once
// The preview's find bar: looks for a text on every page of the report on
// show (the texts the pages already hold, so the report never runs again),
// marks the text found and turns the viewer to the current match. Typing
// searches from where the user was; a word that then finds nothing goes back
// there, not left on the page of a shorter word's match.
// Ctrl+F opens it, F3 and Shift+F3 step through the matches from anywhere in
// the window, and the window's Escape closes the bar before it closes the window.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <vector>

#include "platform/reporting/page_viewer.h"
#include "platform/reporting/text_search.h"

namespace screens {

class PreviewFindBar : public QFrame {
    Q_OBJECT
public:
    // Hidden until opened; its keys act in `window`, which should lay the bar out.
    PreviewFindBar(platform::reporting::PageViewer* viewer, QWidget* window);

    // Escape, as the exit action's shortcut, closes the open bar instead of the window.
    void takeEscapeFrom(QAction* exitAction);

    void open();
    void dismiss();
    void findNext();
    void findPrevious();

    int matchCount() const { return int(matches_.size()); }
    // The current match counted from 1; 0 when there is none.
    int currentMatch() const { return current_ + 1; }
    const std::vector<platform::reporting::TextMatch>& matches() const { return matches_; }

    // The toolbar's magnifier.
    static QPixmap magnifierGlyph();

    QLineEdit* textBox;
    QToolButton* previousButton;
    QToolButton* nextButton;
    QLabel* countLabel;
    QCheckBox* matchCase;
    QToolButton* closeButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void step(int direction);
    void select(int index);
    void showMatches();
    struct Place {
        int page = 0;
        int top = 0;  // the vertical scroll position
    };
    Place here() const;

    platform::reporting::PageViewer* viewer_;
    std::vector<platform::reporting::TextMatch> matches_;
    int current_ = -1;
    // The document the matches belong to; another one on show means searching again.
    const platform::reporting::Document* searched_ = nullptr;
    QPointer<QWidget> focusBeforeOpening_;
    QAction* exitAction_ = nullptr;
    // Where typing started, and the page a match of the typing turned to
    // (0: none); a page the user turned to since starts the typing afresh.
    Place origin_;
    int turnedTo_ = 0;
};

}  // namespace screens
