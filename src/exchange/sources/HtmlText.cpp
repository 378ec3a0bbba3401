#include "exchange/sources/HtmlText.h"

#include <algorithm>

#include "exchange/sources/HtmlParse.h"

namespace html {

namespace {

bool isBlank(QChar c) { return c.isSpace() || c == QChar(0xA0); }

bool isBlock(GumboTag t) {
    switch (t) {
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_ASIDE: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BODY: case GUMBO_TAG_CAPTION: case GUMBO_TAG_CENTER: case GUMBO_TAG_DD: case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_FIGURE: case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4:
    case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_HEADER: case GUMBO_TAG_HR: case GUMBO_TAG_LI:
    case GUMBO_TAG_MAIN: case GUMBO_TAG_NAV: case GUMBO_TAG_OL: case GUMBO_TAG_P: case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION: case GUMBO_TAG_TABLE: case GUMBO_TAG_TBODY: case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_THEAD: case GUMBO_TAG_TR: case GUMBO_TAG_UL:
        return true;
    default:
        return false;
    }
}

bool isSkipped(GumboTag t) {
    return t == GUMBO_TAG_HEAD || t == GUMBO_TAG_SCRIPT || t == GUMBO_TAG_STYLE || t == GUMBO_TAG_NOSCRIPT ||
           t == GUMBO_TAG_TEMPLATE || t == GUMBO_TAG_TITLE;
}

// Elements whose blank text children are layout of the source, not text.
bool isTablePart(GumboTag t) {
    return t == GUMBO_TAG_TABLE || t == GUMBO_TAG_TBODY || t == GUMBO_TAG_THEAD || t == GUMBO_TAG_TFOOT ||
           t == GUMBO_TAG_TR;
}

// Walks the tree by recursion, once per level: a parsed page's tree is never deeper than the
// bound of HtmlParse.h.
class Writer {
public:
    QStringList lines;

    void node(const GumboNode* n, bool pre, bool inTable) {
        switch (n->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
            text(QString::fromUtf8(n->v.text.text), pre);
            return;
        case GUMBO_NODE_WHITESPACE:
            if (!inTable) text(QString::fromUtf8(n->v.text.text), pre);
            return;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
        default:
            return;
        }
        const GumboVector* children =
            n->type == GUMBO_NODE_DOCUMENT ? &n->v.document.children : &n->v.element.children;
        const GumboTag tag = n->type == GUMBO_NODE_DOCUMENT ? GUMBO_TAG_HTML : n->v.element.tag;
        if (isSkipped(tag)) return;
        if (tag == GUMBO_TAG_BR) {
            flush();
            return;
        }
        const bool block = isBlock(tag);
        const bool cell = tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH;
        if (block) flush();
        if (cell) blank_ = false, cellStart_ = true;
        for (unsigned i = 0; i < children->length; ++i)
            node(static_cast<const GumboNode*>(children->data[i]), pre || tag == GUMBO_TAG_PRE, isTablePart(tag));
        if (cell) blank_ = false, cellStart_ = false;
        if (block) flush();
    }

    void flush() {
        const QString line = line_.trimmed();
        if (!line.isEmpty()) lines << line;
        line_.clear();
        blank_ = false;
        cellStart_ = false;
    }

private:
    void text(const QString& t, bool pre) {
        for (const QChar c : t) {
            if (pre && c == QLatin1Char('\n')) {
                flush();
            } else if (isBlank(c) && !pre) {
                blank_ = true;
            } else {
                if (blank_ && !cellStart_ && !line_.isEmpty()) line_ += QLatin1Char(' ');
                blank_ = false;
                cellStart_ = false;
                line_ += isBlank(c) ? QChar(QLatin1Char(' ')) : c;
            }
        }
    }

    QString line_;
    bool blank_ = false;      // blanks met since the last character written
    bool cellStart_ = false;  // nothing written yet in the current cell
};

}  // namespace

std::optional<QStringList> readLines(const QString& page) {
    const ParsedPage parsed(page.toUtf8());
    if (!parsed.ok()) return std::nullopt;
    Writer w;
    w.node(parsed.document(), false, false);
    w.flush();
    return w.lines;
}

QStringList textLines(const QString& page) { return readLines(page).value_or(QStringList()); }

QString HtmlToText(const QString& page) { return textLines(page).join(QLatin1Char('\n')); }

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
    const int at = int(std::lower_bound(origin_.begin(), origin_.end(), from) - origin_.begin());
    const int k = int(folded_.indexOf(m, at));
    if (k < 0) return {};
    return {origin_[k], origin_[k + m.size() - 1] + 1};
}

bool Folded::beginsWith(const QString& marker) const {
    const QString m = fold(marker);
    int first = 0;
    while (first < folded_.size() && folded_.at(first).isSpace()) ++first;
    return !m.isEmpty() && QStringView(folded_).mid(first).startsWith(m);
}

QString attributeValue(const QString& text, int from) {
    int i = from;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
        const int close = int(text.indexOf(text.at(i), i + 1));
        return text.mid(i + 1, close < 0 ? -1 : close - i - 1).trimmed();
    }
    int end = i;
    while (end < text.size() && !text.at(end).isSpace() && text.at(end) != QLatin1Char('>')) ++end;
    QString value = text.mid(i, end - i);
    if (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value;
}

}  // namespace html
