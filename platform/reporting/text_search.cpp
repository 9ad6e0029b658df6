/*
 * Finds a text in the laid-out pages and tells where it stands. findText folds the needle once,
 * then joins and folds the lines of each text element and looks for the needle there. The
 * positions noted by searchFolded lead from the folded text back to the joined one, and WordBoxes
 * measures parts of lines to turn that range into boxes.
 */
#include "platform/reporting/text_search.h"

#include "platform/reporting/text_measure.h"

#include <memory>

namespace platform::reporting {

namespace {

// Only canonical decompositions count. A ligature such as "ﬁ" has a compatibility one and stays
// whole, as its first letter alone would lose the rest.
QChar withoutAccent(QChar c) {
    if (c.unicode() < 0x80 || c.decompositionTag() != QChar::Canonical) return c;
    // The first character of a canonical decomposition is the plain letter.
    return c.decomposition().at(0);
}

// The element's lines read as one text, a space at each break; `starts`
// receives where each line begins in it.
QString joinedText(const Page& page, const Primitive& p, std::vector<int>& starts) {
    QString joined;
    for (uint32_t i = 0; i < p.lineCount; ++i) {
        if (i) joined.append(QLatin1Char(' '));
        // Noted before the line is appended: lines "ab" and "cd" give "ab cd" with starts 0 and 3.
        starts.push_back(int(joined.size()));
        joined.append(page.lines[p.firstLine + i].text);
    }
    return joined;
}

// Where the characters [begin, end) of the joined text stand on the page, a box per line.
class WordBoxes {
public:
    explicit WordBoxes(const Document& doc) : doc_(doc) {}

    // Cuts the range to each line. For "b c" in "ab cd", begin 1 and end 4 give 1 to 2 on the
    // first line and 3 to 4 on the second; the joining blank belongs to neither.
    std::vector<QRectF> boxes(const Page& page, const Primitive& p, const std::vector<int>& starts, int begin, int end) {
        if (p.font >= doc_.fonts->fonts.size()) return {QRectF(p.x, p.y, p.w, p.h)};
        // Made at the first match, since it builds a record for each font, and kept for later
        // ones.
        if (!measurer_) measurer_ = std::make_unique<TextMeasurer>(doc_.fonts);
        const DocumentFont& font = doc_.fonts->fonts[p.font];
        std::vector<QRectF> out;
        for (uint32_t l = 0; l < p.lineCount; ++l) {
            const TextLine& line = page.lines[p.firstLine + l];
            const int lineBegin = starts[l], lineEnd = lineBegin + int(line.text.size());
            const int from = std::max(begin, lineBegin), to = std::min(end, lineEnd);
            if (from >= to) continue;
            double x = p.x;
            if (p.align == Align::Right) x = p.x + p.w - line.widthMm;
            else if (p.align == Align::Centre) x = p.x + (p.w - line.widthMm) / 2.0;
            // The match starts after the width of what precedes it on the line.
            const double left = x + measurer_->widthMm(p.font, line.text.left(from - lineBegin));
            const double width = measurer_->widthMm(p.font, line.text.mid(from - lineBegin, to - from));
            out.emplace_back(left, p.y + l * font.lineSpacingMm, width, font.lineSpacingMm);
        }
        return out;
    }

private:
    const Document& doc_;
    std::unique_ptr<TextMeasurer> measurer_;
};

}  // namespace

QString searchFolded(const QString& text, Qt::CaseSensitivity cs, std::vector<int>* from) {
    QString out;
    out.reserve(text.size());
    if (from) from->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.category() == QChar::Mark_NonSpacing) continue;
        const QChar plain = withoutAccent(c);
        // One character goes out for each one kept, so `out` and `from` stay in step.
        out.append(cs == Qt::CaseInsensitive ? plain.toLower() : plain);
        if (from) from->push_back(int(i));
    }
    return out;
}

std::vector<TextMatch> findText(const Document& doc, const QString& needle, Qt::CaseSensitivity cs) {
    std::vector<TextMatch> matches;
    const QString wanted = searchFolded(needle, cs);
    // Also stops a needle made only of combining accents. An empty text would be found at 0, and
    // the end index below would fall to -1.
    if (wanted.isEmpty()) return matches;
    WordBoxes words(doc);
    std::vector<int> starts, from;
    for (size_t pageIndex = 0; pageIndex < doc.pages.size(); ++pageIndex) {
        const Page& page = doc.pages[pageIndex];
        for (size_t itemIndex = 0; itemIndex < page.items.size(); ++itemIndex) {
            const Primitive& p = page.items[itemIndex];
            if (p.kind != Primitive::Text || p.lineCount == 0) continue;
            starts.clear();
            const QString text = joinedText(page, p, starts);
            const QString folded = searchFolded(text, cs, &from);
            const qsizetype at = folded.indexOf(wanted);
            if (at < 0) continue;
            // `end` is one past the last matched character in the joined text. If that text holds
            // A, C, E, a combining accent and M, `from` is 0, 1, 2, 4, so "acem" gives 0 to 5,
            // accent included.
            const int begin = from[size_t(at)], end = from[size_t(at + wanted.size() - 1)] + 1;
            matches.push_back(
                {int(pageIndex) + 1, int(itemIndex), QRectF(p.x, p.y, p.w, p.h), words.boxes(page, p, starts, begin, end)});
        }
    }
    return matches;
}

}  // namespace platform::reporting
