#pragma once
// Finding a text in a laid-out document: every page, every text element, on
// the resolved texts the pages already hold, so nothing is laid out again.
// Accents never count ("acem" finds "ACÉM"), as a Brazilian user types;
// letter case counts only when asked.

#include "platform/reporting/page_model.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace platform::reporting {

// One text element that contains the text looked for.
struct TextMatch {
    int page = 0;  // counted from 1
    int item = 0;  // index into the page's primitives
    QRectF boxMm;  // the element's box on its page
    // The matched text itself on its page, one box for each line it spans
    // (the element's box when its font is unknown).
    std::vector<QRectF> wordsMm;

    bool operator==(const TextMatch&) const = default;
};

// Elements whose text contains `needle`, in page order and then drawing order,
// once for each element. A line break inside an element reads as a space. An
// empty needle finds nothing.
std::vector<TextMatch> findText(const Document& doc, const QString& needle, Qt::CaseSensitivity cs);

// The text as the search compares it: accents dropped (a letter with an
// accent becomes its plain letter; a lone combining accent goes), lower case
// unless case counts. `from`, when given, receives for each character of the
// result the index of the character of `text` it came from.
QString searchFolded(const QString& text, Qt::CaseSensitivity cs, std::vector<int>* from = nullptr);

}  // namespace platform::reporting
