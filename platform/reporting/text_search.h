#pragma once
// Finding a text in a laid-out document: every page, every text element, on
// the resolved texts the pages already hold, so nothing is laid out again.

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

    bool operator==(const TextMatch&) const = default;
};

// Elements whose text contains `needle`, in page order and then drawing order.
// A line break inside an element reads as a space. An empty needle finds nothing.
std::vector<TextMatch> findText(const Document& doc, const QString& needle, Qt::CaseSensitivity cs);

}  // namespace platform::reporting
