#include "platform/reporting/text_search.h"

namespace platform::reporting {

namespace {

// Whether the element's lines, read as one text with a space at each break, contain the needle.
bool elementContains(const Page& page, const Primitive& p, const QString& needle, Qt::CaseSensitivity cs) {
    if (p.lineCount == 1) return page.lines[p.firstLine].text.contains(needle, cs);
    QString joined;
    for (uint32_t i = 0; i < p.lineCount; ++i) {
        if (i) joined.append(QLatin1Char(' '));
        joined.append(page.lines[p.firstLine + i].text);
    }
    return joined.contains(needle, cs);
}

}  // namespace

std::vector<TextMatch> findText(const Document& doc, const QString& needle, Qt::CaseSensitivity cs) {
    std::vector<TextMatch> matches;
    if (needle.isEmpty()) return matches;
    for (size_t pageIndex = 0; pageIndex < doc.pages.size(); ++pageIndex) {
        const Page& page = doc.pages[pageIndex];
        for (size_t itemIndex = 0; itemIndex < page.items.size(); ++itemIndex) {
            const Primitive& p = page.items[itemIndex];
            if (p.kind != Primitive::Text || p.lineCount == 0 || !elementContains(page, p, needle, cs)) continue;
            matches.push_back({int(pageIndex) + 1, int(itemIndex), QRectF(p.x, p.y, p.w, p.h)});
        }
    }
    return matches;
}

}  // namespace platform::reporting
