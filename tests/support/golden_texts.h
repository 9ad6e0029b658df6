#pragma once
// Texts the system fixes, kept in files beside the tests that check them:
// copied from the system's own description, never from the code under test.
// A table has one entry a line, its fields separated by tabs; blank lines
// and lines starting with '#' are left out.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <vector>

namespace testsupport {

// A whole text file, without the one line feed that ends its last line.
inline QString goldenText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

inline std::vector<QStringList> goldenTable(const QString& path) {
    std::vector<QStringList> rows;
    for (const QString& line : goldenText(path).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        rows.push_back(line.split(QLatin1Char('\t')));
    }
    return rows;
}

}  // namespace testsupport
