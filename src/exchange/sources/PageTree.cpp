#include "exchange/sources/PageTree.h"

#include <cstring>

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

const GumboAttribute* attribute(const GumboNode* n, const char* name) {
    return gumbo_get_attribute(&n->v.element.attributes, name);
}

// The walks below recurse once per level: a parsed page's tree is never deeper than the bound
// of HtmlParse.h, which keeps them well within any thread's stack.
const GumboNode* findById(const GumboNode* n, const char* id) {
    if (n->type != GUMBO_NODE_ELEMENT) return nullptr;
    if (const GumboAttribute* a = attribute(n, "id"); a && qstricmp(a->value, id) == 0) return n;
    const GumboVector& children = n->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (const GumboNode* f = findById(static_cast<const GumboNode*>(children.data[i]), id)) return f;
    return nullptr;
}

// True when an attribute value in the element or below holds `text`.
bool anyAttributeHolds(const GumboNode* n, const char* text) {
    if (n->type != GUMBO_NODE_ELEMENT) return false;
    const GumboVector& attrs = n->v.element.attributes;
    for (unsigned i = 0; i < attrs.length; ++i)
        if (strstr(static_cast<const GumboAttribute*>(attrs.data[i])->value, text)) return true;
    const GumboVector& children = n->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (anyAttributeHolds(static_cast<const GumboNode*>(children.data[i]), text)) return true;
    return false;
}

const GumboNode* firstLink(const GumboNode* n) {
    if (n->type != GUMBO_NODE_ELEMENT) return nullptr;
    if (n->v.element.tag == GUMBO_TAG_A && attribute(n, "href")) return n;
    const GumboVector& children = n->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (const GumboNode* f = firstLink(static_cast<const GumboNode*>(children.data[i]))) return f;
    return nullptr;
}

}  // namespace

const char* takeName(Take what) {
    switch (what) {
    case Take::Lines: return "lines";
    case Take::MainPicture: return "mainpic";
    }
    return "";
}

bool takeNamed(const char* name, Take* what) {
    for (Take t : {Take::Lines, Take::MainPicture}) {
        if (std::strcmp(name, takeName(t)) != 0) continue;
        *what = t;
        return true;
    }
    return false;
}

QStringList textLinesOf(const ParsedPage& page) {
    Writer w;
    w.node(page.document(), false, false);
    w.flush();
    return w.lines;
}

QString mainPictureOf(const ParsedPage& page) {
    const GumboNode* main = findById(page.root(), "mainpic");
    // The first ten lines of the page (lines 0 to 9) are never read for the picture.
    if (!main || main->v.element.start_pos.line < 11 || anyAttributeHolds(main, "book-default-medium.gif")) return {};
    const GumboNode* link = firstLink(main);
    return link ? QString::fromUtf8(attribute(link, "href")->value) : QString();
}

QByteArray take(const ParsedPage& page, Take what) {
    switch (what) {
    case Take::Lines: return textLinesOf(page).join(QLatin1Char('\n')).toUtf8();
    case Take::MainPicture: return mainPictureOf(page).toUtf8();
    }
    return {};
}

}  // namespace html
