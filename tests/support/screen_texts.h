#pragma once
// A window's captions, hints and lists against a table of the texts the
// system fixes for it, kept beside the test (see golden_texts.h).

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "tests/support/golden_texts.h"

namespace testsupport {

// The texts a window shows, against a table of "object<TAB>property<TAB>text"
// lines. The object is "." for the window itself, or the objectName of one
// of its children (an action or a menu item too). Properties: caption (a
// window's title; a button's, label's, menu item's or group's text), hint
// (the tool tip), shortcut (a menu item's, as "Ctrl+P"; Enter and Esc as
// the system words them), items (a list's entries, joined by '|').
inline void expectScreenTexts(QObject* root, const QString& table) {
    const std::vector<QStringList> rows = goldenTable(table);
    EXPECT_FALSE(rows.empty()) << table.toStdString();
    for (const QStringList& row : rows) {
        if (row.size() != 3) {
            ADD_FAILURE() << "not object, property and text: " << row.join('|').toStdString();
            continue;
        }
        const QString &name = row[0], &property = row[1], &expected = row[2];
        SCOPED_TRACE((name + QLatin1Char(' ') + property).toStdString());
        QObject* object = name == QLatin1String(".") ? root : root->findChild<QObject*>(name);
        if (!object) {
            ADD_FAILURE() << "no " << name.toStdString();
            continue;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        auto* action = qobject_cast<QAction*>(object);
        QString shown;
        if (property == QLatin1String("caption")) {
            if (action) shown = action->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(object)) shown = b->text();
            else if (auto* l = qobject_cast<QLabel*>(object)) shown = l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(object)) shown = g->title();
            else if (widget && widget->isWindow()) shown = widget->windowTitle();
            else ADD_FAILURE() << name.toStdString() << " has no caption";
        } else if (property == QLatin1String("hint")) {
            shown = action ? action->toolTip() : widget ? widget->toolTip() : QString();
        } else if (property == QLatin1String("shortcut")) {
            if (action) shown = action->shortcut().toString(QKeySequence::PortableText);
            shown.replace(QLatin1String("Return"), QLatin1String("Enter"));
            shown.replace(QLatin1String("Escape"), QLatin1String("Esc"));
        } else if (property == QLatin1String("items")) {
            QStringList items;
            if (auto* combo = qobject_cast<QComboBox*>(object))
                for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
            shown = items.join(QLatin1Char('|'));
        } else {
            ADD_FAILURE() << "unknown property " << property.toStdString();
            continue;
        }
        QString wanted = expected;
        if (property == QLatin1String("shortcut")) wanted.replace(QLatin1String("Escape"), QLatin1String("Esc"));
        EXPECT_EQ(shown.toStdString(), wanted.toStdString());
    }
}

}  // namespace testsupport
