/*
 * Searches the viewer's document for the typed text, steps through the matches and marks them on
 * the pages. Each change of text or case option runs search, which rebuilds matches_ and picks a
 * starting match; step moves on from there, and both end in select, which scrolls to the match and
 * refreshes count and highlights. searched_ remembers which document the matches belong to, so a
 * replaced document triggers a new search. origin_ and turnedTo_ separate where the user was from
 * where a search has moved the view.
 */
#include "src/screens/preview_find_bar.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>

#include "platform/ui/guard.h"

namespace screens {

using platform::reporting::PageViewer;

namespace {

QToolButton* barButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Without a focus policy a click leaves the focus in the text box, so the user can go on
    // typing.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The action belongs to the window rather than to the bar, because Qt does not fire shortcuts of
// hidden widgets and these keys must work while the bar is closed.
QAction* windowKey(QWidget* window, const QKeySequence& key, QWidget* errorParent, std::function<void()> handler) {
    auto* action = new QAction(window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    platform::ui::connectGuarded(action, &QAction::triggered, errorParent, std::move(handler));
    window->addAction(action);
    return action;
}

}  // namespace

QPixmap PreviewFindBar::magnifierGlyph() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.setPen(QPen(QColor(90, 60, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 4.95 from the lens centre, inside the rim drawn at radius 4.5 with a
    // 1.6 pen, so the two parts join.
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    return pixmap;
}

PreviewFindBar::PreviewFindBar(PageViewer* viewer, QWidget* window) : QFrame(window), viewer_(viewer) {
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);

    auto* caption = new QLabel(QStringLiteral("Localizar:"), this);
    textBox = new QLineEdit(this);
    textBox->setObjectName(QStringLiteral("FindText"));
    textBox->setClearButtonEnabled(true);
    textBox->setFixedWidth(220);
    previousButton =
        barButton(this, "FindPrevious", QStringLiteral("▲ Anterior"), QStringLiteral("Ocorrência anterior (Shift+F3)"));
    nextButton = barButton(this, "FindNext", QStringLiteral("▼ Próxima"), QStringLiteral("Próxima ocorrência (F3)"));
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("FindCount"));
    countLabel->setMinimumWidth(120);
    matchCase = new QCheckBox(QStringLiteral("Diferenciar maiúsculas e minúsculas"), this);
    matchCase->setObjectName(QStringLiteral("FindMatchCase"));
    matchCase->setFocusPolicy(Qt::NoFocus);
    closeButton = barButton(this, "FindClose", QStringLiteral("✕"), QStringLiteral("Fechar a busca (Esc)"));

    row->addWidget(caption);
    row->addWidget(textBox);
    row->addWidget(previousButton);
    row->addWidget(nextButton);
    row->addSpacing(8);
    row->addWidget(countLabel);
    row->addWidget(matchCase);
    row->addStretch(1);
    row->addWidget(closeButton);

    using platform::ui::connectGuarded;
    connectGuarded(textBox, &QLineEdit::textChanged, window, [this] { search(); });
    connectGuarded(textBox, &QLineEdit::returnPressed, window, [this] { findNext(); });
    connectGuarded(matchCase, &QCheckBox::toggled, window, [this] { search(); });
    connectGuarded(previousButton, &QToolButton::clicked, window, [this] { findPrevious(); });
    connectGuarded(nextButton, &QToolButton::clicked, window, [this] { findNext(); });
    connectGuarded(closeButton, &QToolButton::clicked, window, [this] { dismiss(); });

    windowKey(window, QKeySequence(Qt::CTRL | Qt::Key_F), window, [this] { open(); });
    windowKey(window, QKeySequence(Qt::Key_F3), window, [this] { findNext(); });
    windowKey(window, QKeySequence(Qt::SHIFT | Qt::Key_F3), window, [this] { findPrevious(); });
    // An explicit hide keeps the bar closed when the window shows its children.
    hide();
}

// Qt delivers a matched key to the action as a Shortcut event, which a filter on the action can
// take before it triggers. With the bar hidden the event passes through and the action runs as
// usual.
void PreviewFindBar::takeEscapeFrom(QAction* exitAction) {
    exitAction_ = exitAction;
    exitAction->installEventFilter(this);
}

bool PreviewFindBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the key: choosing the exit item from the menu still leaves the window.
    if (watched == exitAction_ && event->type() == QEvent::Shortcut && isVisible()) {
        dismiss();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void PreviewFindBar::open() {
    if (!isVisible()) {
        QWidget* focused = QApplication::focusWidget();
        // A focus widget inside the bar is not remembered, since dismiss could not usefully return
        // to it.
        focusBeforeOpening_ = focused && !isAncestorOf(focused) ? focused : nullptr;
        turnedTo_ = 0;
        // Must come before the search, because showMatches sends highlights only while the bar is
        // visible.
        show();
        if (viewer_->document().get() != searched_) search();
        else showMatches();
    }
    textBox->setFocus(Qt::ShortcutFocusReason);
    textBox->selectAll();
}

void PreviewFindBar::dismiss() {
    if (!isVisible()) return;
    // Read before hiding, as hide moves the focus elsewhere. The matches are kept, so reopening on
    // the same document only marks them again.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    viewer_->setHighlights({});
    if (hadFocus && focusBeforeOpening_) focusBeforeOpening_->setFocus(Qt::OtherFocusReason);
}

void PreviewFindBar::findNext() { step(+1); }
void PreviewFindBar::findPrevious() { step(-1); }

PreviewFindBar::Place PreviewFindBar::here() const { return {viewer_->absolutePageNo(), viewer_->verticalScrollBar()->value()}; }

void PreviewFindBar::search() {
    viewer_->finishGenerating();  // matches over the whole report
    const auto& doc = viewer_->document();
    searched_ = doc.get();
    // The origin stays put while the view is still on the page a search turned to. If typing moved
    // the user from page 3 to 5, the edited text is searched from page 3 again; after paging to 7
    // by hand, it starts from 7.
    if (turnedTo_ == 0 || viewer_->absolutePageNo() != turnedTo_) origin_ = here();
    matches_ = doc ? findText(*doc, textBox->text(), matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive)
                   : std::vector<platform::reporting::TextMatch>{};
    // The first match from where the user was onwards, so typing does not leap back to the start.
    int first = matches_.empty() ? -1 : 0;
    // Takes matches_ to be in page order. If none lies at or after the origin, index 0 stands and
    // the search wraps round.
    for (size_t i = 0; i < matches_.size(); ++i)
        if (matches_[i].page >= origin_.page) {
            first = int(i);
            break;
        }
    // Nothing was found, so a view moved by an earlier search goes back to where the user started.
    if (first < 0 && origin_.page > 0 && here().page != origin_.page) {
        viewer_->gotoPage(origin_.page);
        viewer_->verticalScrollBar()->setValue(origin_.top);
    }
    select(first);
    turnedTo_ = first < 0 ? 0 : viewer_->absolutePageNo();
}

void PreviewFindBar::step(int direction) {
    if (!isVisible()) {
        open();
        if (textBox->text().isEmpty()) return;
    }
    if (viewer_->document().get() != searched_) {
        // search already selects a match, so stepping further would skip it.
        search();
        return;
    }
    if (matches_.empty()) return;
    const int n = matchCount();
    // Adding n keeps the sum from going negative. With 5 matches, 4 forward gives 10 % 5 = 0 and 0
    // backward gives 4; with no current match, forward yields the first and backward the last.
    select(((current_ < 0 ? (direction > 0 ? -1 : 0) : current_) + direction + n) % n);
    // Typing on from here searches from this match's page.
    turnedTo_ = 0;
}

void PreviewFindBar::select(int index) {
    current_ = index;
    if (index >= 0) {
        const auto& match = matches_[size_t(index)];
        // Aims at the first rectangle of a match that has several, or at the whole box when it
        // lists none.
        viewer_->showArea(match.page, match.wordsMm.empty() ? match.boxMm : match.wordsMm.front());
    }
    showMatches();
}

void PreviewFindBar::showMatches() {
    if (textBox->text().isEmpty()) countLabel->clear();
    else if (matches_.empty()) countLabel->setText(QStringLiteral("Nenhuma ocorrência"));
    else countLabel->setText(QStringLiteral("%1 de %2").arg(current_ + 1).arg(matchCount()));
    std::vector<PageViewer::Highlight> marks;
    if (isVisible()) {
        marks.reserve(matches_.size());
        for (size_t i = 0; i < matches_.size(); ++i)
            for (const QRectF& words : matches_[i].wordsMm) marks.push_back({matches_[i].page, words, int(i) == current_});
    }
    // A hidden bar passes an empty list, which clears the marks.
    viewer_->setHighlights(std::move(marks));
}

}  // namespace screens
