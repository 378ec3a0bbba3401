/*
 * Turns pages into text lines through the page reader, cuts out the body's HTML, and finds markers
 * in a copy of a text with letters lowered and quotes removed. Folded keeps, for each character of
 * that copy, its position in the original, so every match is reported in original positions.
 * attributeValue then reads a value from such a position.
 */
#include "exchange/sources/HtmlText.h"

#include <algorithm>

#include "exchange/sources/PageReader.h"

namespace html {

std::optional<QStringList> readLines(const QString& page) {
    // A page the reader gives nothing for yields nullopt; empty lines are dropped by the split.
    const std::optional<QByteArray> lines = takeFrom(page.toUtf8(), Take::Lines);
    if (!lines) return std::nullopt;
    return QString::fromUtf8(*lines).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList textLines(const QString& page) { return readLines(page).value_or(QStringList()); }

QString HtmlToText(const QString& page) { return textLines(page).join(QLatin1Char('\n')); }

// Example: for "<body x>hi</body>", the tag ends at 5, the '>' is at 7, "</body" starts at 10, so
// mid(8, 2) gives "hi". Without "</body" the rest of the page is taken.
QString bodyHtml(const QString& page) {
    const Folded f(page);
    const Folded::Match open = f.find(QStringLiteral("<body"));
    if (!open.found()) return page;
    const int start = page.indexOf(QLatin1Char('>'), open.end);
    if (start < 0) return page;
    const Folded::Match close = f.find(QStringLiteral("</body"), start);
    return page.mid(start + 1, close.found() ? close.start - start - 1 : -1);
}

QString fold(const QString& marker) {
    QString out;
    out.reserve(marker.size());
    for (const QChar c : marker)
        if (c != QLatin1Char('"') && c != QLatin1Char('\'')) out += c.toLower();
    return out;
}

Folded::Folded(const QString& text) : original_(text) {
    folded_.reserve(text.size());
    origin_.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) continue;
        folded_ += c.toLower();
        origin_ << i;
    }
}

Folded::Match Folded::find(const QString& marker, int from) const {
    const QString m = fold(marker);
    if (m.isEmpty()) return {};
    // origin_ is ascending, so this is the first kept character at or after `from`, even when
    // `from` falls on a quote.
    const int at = int(std::lower_bound(origin_.begin(), origin_.end(), from) - origin_.begin());
    const int k = int(folded_.indexOf(m, at));
    if (k < 0) return {};
    // Quotes inside the match fall between start and end. For `class="a"` and marker `class=a`,
    // the match is 0 to 8, leaving out the closing quote.
    return {origin_[k], origin_[k + m.size() - 1] + 1};
}

bool Folded::beginsWith(const QString& marker) const {
    const QString m = fold(marker);
    int first = 0;
    while (first < folded_.size() && folded_.at(first).isSpace()) ++first;
    // An empty marker never matches.
    return !m.isEmpty() && QStringView(folded_).mid(first).startsWith(m);
}

QString attributeValue(const QString& text, int from) {
    int i = from;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    // An unclosed quote takes the value to the end of the text.
    if (i < text.size() && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
        const int close = int(text.indexOf(text.at(i), i + 1));
        return text.mid(i + 1, close < 0 ? -1 : close - i - 1).trimmed();
    }
    int end = i;
    while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('>')) ++end;
    QString value = text.mid(i, end - i);
    // For "x/>" the scan stops at '>' and gives "x".
    if (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value;
}

}  // namespace html
