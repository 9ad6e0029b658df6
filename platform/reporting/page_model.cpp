/*
 * Turns text primitives back into strings and compares pages and documents by value. A primitive
 * holds only a range into its page's lines, so texts and findText both go through textOf, and a
 * primitive must be used with the page it came from.
 */
#include "platform/reporting/page_model.h"

namespace platform::reporting {

QString Page::textOf(const Primitive& p) const {
    QString out;
    for (uint32_t i = 0; i < p.lineCount; ++i) {
        if (i) out.append(QLatin1Char('\n'));
        out.append(lines[p.firstLine + i].text);
    }
    return out;
}

std::vector<QString> Page::texts() const {
    std::vector<QString> out;
    for (const auto& p : items)
        if (p.kind == Primitive::Text) out.push_back(textOf(p));
    return out;
}

const Primitive* Page::findText(const QString& text) const {
    for (const auto& p : items)
        if (p.kind == Primitive::Text && textOf(p) == text) return &p;
    return nullptr;
}

bool operator==(const Page& a, const Page& b) {
    // Pages sharing one table match without a look inside it; otherwise both tables must exist and
    // match in content.
    const bool fontsEqual = a.fonts == b.fonts || (a.fonts && b.fonts && *a.fonts == *b.fonts);
    return a.widthMm == b.widthMm && a.heightMm == b.heightMm && fontsEqual && a.items == b.items && a.lines == b.lines;
}

bool operator==(const Document& a, const Document& b) {
    return a.widthMm == b.widthMm && a.heightMm == b.heightMm && *a.fonts == *b.fonts && a.pages == b.pages &&
           a.cancelled == b.cancelled;
}

}  // namespace platform::reporting
