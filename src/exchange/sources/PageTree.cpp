/*
 * Turns a parsed page's gumbo tree into what the page reader writes: the body's visible text as
 * lines, or the address of the main picture's link. Writer walks the tree depth first and gathers
 * characters into one pending line, which it pushes to its lines when a block, a br, a line feed
 * inside pre or the end of the walk closes it; runs of blanks become single spaces. The picture
 * walks search from the root for the element with id mainpic, then for its first link. take()
 * picks one of the two by the Take value that takeNamed() reads from the reader's argument.
 */
#include "exchange/sources/PageTree.h"

#include <cstring>
#include <strings.h>

#include "exchange/sources/HtmlParse.h"

namespace html {

namespace {

// The length of the UTF-8 sequence that starts with `lead` (gumbo's text is valid UTF-8).
size_t sequenceLength(unsigned char lead) {
    // Only lead bytes arrive here, because text() steps by whole sequences; for example 0xE4 gives
    // 3 and 0xC2 gives 2.
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Takes the payload bits of each byte: C2 A0 gives (0x02 << 6) | 0x20 = 0xA0, the no-break space
// that isBlank() counts as a blank.
char32_t codePoint(std::string_view c) {
    const auto b = [&c](size_t i) { return char32_t(static_cast<unsigned char>(c[i])); };
    switch (c.size()) {
    case 1: return b(0);
    case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

// Blanks: the separators of Unicode (non-breaking ones too) and the controls that space.
bool isBlank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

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
    std::vector<std::string> lines;

    // `pre` holds for everything below a pre element, and `inTable` holds only for the direct
    // children of a table, tbody, thead, tfoot or tr element, where whitespace nodes are skipped.
    // Comments and other node kinds write nothing.
    void node(const GumboNode* n, bool pre, bool inTable) {
        switch (n->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
            text(n->v.text.text, pre);
            return;
        case GUMBO_NODE_WHITESPACE:
            if (!inTable) text(n->v.text.text, pre);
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
        // The document node has no tag of its own, so it is walked as html, which is neither
        // skipped nor a block.
        const GumboTag tag = n->type == GUMBO_NODE_DOCUMENT ? GUMBO_TAG_HTML : n->v.element.tag;
        // A skipped element returns before its children, so nothing under head, script, style and
        // the like is ever written.
        if (isSkipped(tag)) return;
        if (tag == GUMBO_TAG_BR) {
            flush();
            return;
        }
        const bool block = isBlock(tag);
        const bool cell = tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH;
        // A block starts and ends its own line: "<p>a</p>b" gives the lines "a" and "b".
        if (block) flush();
        // Entering a cell drops any pending blank and marks the cell as empty, so its first
        // character is appended without a space. Leaving it drops the blank again. For example
        // "<td>a </td><td> b</td>" gives "ab".
        if (cell) blank_ = false, cellStart_ = true;
        for (unsigned i = 0; i < children->length; ++i)
            node(static_cast<const GumboNode*>(children->data[i]), pre || tag == GUMBO_TAG_PRE, isTablePart(tag));
        if (cell) blank_ = false, cellStart_ = false;
        if (block) flush();
    }

    // A line holds no blank but " " (every blank is written as one), at neither end.
    void flush() {
        // Trims the pending line and drops it when it holds only spaces: " ab " gives first = 1
        // and last = 2, so "ab" is kept.
        const size_t first = line_.find_first_not_of(' ');
        if (first != std::string::npos) lines.push_back(line_.substr(first, line_.find_last_not_of(' ') + 1 - first));
        line_.clear();
        // The blank and cell marks end with the line, so the next line never starts with a space.
        blank_ = false;
        cellStart_ = false;
    }

private:
    void text(std::string_view t, bool pre) {
        for (size_t at = 0; at < t.size();) {
            const std::string_view c = t.substr(at, sequenceLength(static_cast<unsigned char>(t[at])));
            at += c.size();
            const bool blank = isBlank(codePoint(c));
            // Inside pre a line feed ends the line, and every other blank is written as its own
            // space without folding; outside pre a blank only sets blank_.
            if (pre && c == "\n") {
                flush();
            } else if (blank && !pre) {
                blank_ = true;
            } else {
                // A pending blank becomes one space, and only between characters of the same line:
                // "a \t b" gives "a b".
                if (blank_ && !cellStart_ && !line_.empty()) line_ += ' ';
                blank_ = false;
                cellStart_ = false;
                if (blank) line_ += ' ';
                else line_ += c;
            }
        }
    }

    std::string line_;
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
    // The id is compared without regard to case, and the search runs in document order, so the
    // first match found is returned.
    if (const GumboAttribute* a = attribute(n, "id"); a && strcasecmp(a->value, id) == 0) return n;
    const GumboVector& children = n->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (const GumboNode* f = findById(static_cast<const GumboNode*>(children.data[i]), id)) return f;
    return nullptr;
}

// True when an attribute value in the element or below holds `text`.
bool anyAttributeHolds(const GumboNode* n, const char* text) {
    // Looks for the text as a case-sensitive substring of every attribute value, in the element
    // and all elements below it.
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
    // Checks the element itself before its children, so when `n` is a link with href, `n` is
    // returned.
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

// Tries each Take value in turn, so any name that takeName() gives is read back as its value; on
// no match `what` is left unchanged.
bool takeNamed(const char* name, Take* what) {
    for (Take t : {Take::Lines, Take::MainPicture}) {
        if (std::strcmp(name, takeName(t)) != 0) continue;
        *what = t;
        return true;
    }
    return false;
}

std::vector<std::string> textLinesOf(const ParsedPage& page) {
    Writer w;
    // The walk starts at the document node, not the root element, and the closing flush writes a
    // pending line that no block closed.
    w.node(page.document(), false, false);
    w.flush();
    return w.lines;
}

std::string mainPictureOf(const ParsedPage& page) {
    const GumboNode* main = findById(page.root(), "mainpic");
    // The first ten lines of the page (lines 0 to 9) are never read for the picture.
    if (!main || main->v.element.start_pos.line < 11 || anyAttributeHolds(main, "book-default-medium.gif")) return {};
    const GumboNode* link = firstLink(main);
    return link ? attribute(link, "href")->value : std::string();
}

std::string take(const ParsedPage& page, Take what) {
    switch (what) {
    case Take::Lines: {
        std::string text;
        // Lines are joined with one line feed between them and none at the end, so ["a", "b"]
        // gives "a\nb" and a page without text gives "".
        for (const std::string& line : textLinesOf(page)) text += (text.empty() ? "" : "\n") + line;
        return text;
    }
    case Take::MainPicture: return mainPictureOf(page);
    }
    return {};
}

}  // namespace html
